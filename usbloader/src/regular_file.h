// Reading a small file the loader was given by name (the firmware, the list
// of device ids) so that what stands there cannot hang or exhaust it: only a
// regular file is opened (a pipe would block the open, a device such as
// /dev/zero never ends), and the read stops past a cap that fits the file.
#ifndef USBLOADER_REGULAR_FILE_H
#define USBLOADER_REGULAR_FILE_H

#include <cstddef>
#include <filesystem>
#include <string>

namespace usbloader {

enum class FileRead {
    Missing,  // nothing of that name (or a folder on the way is missing)
    Refused,  // there, but not readable as asked: problem says why
    Read,     // text holds the whole file
};

// The whole file into text when it is a regular file of at most limit
// bytes. Otherwise Missing, or Refused with the reason in problem, in the
// loader's language ("不是普通文件", "大于 64 KiB", "无法读取：...").
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& text,
                         std::string& problem);

}  // namespace usbloader

#endif
