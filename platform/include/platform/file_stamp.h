// What tells one version of a file from another without reading it: its
// device, inode, size and modification time (to the nanosecond). A save
// that replaces a file gives it a new inode; another program's write
// changes its size or time.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;

    // The file at path now (symbolic links followed); nullopt when there is
    // none or it cannot be examined.
    static std::optional<FileStamp> Of(const QString& path);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace platform
