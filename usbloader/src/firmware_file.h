// Finding, reading and checking the firmware file "bulkloop.hex".
#ifndef USBLOADER_FIRMWARE_FILE_H
#define USBLOADER_FIRMWARE_FILE_H

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hex_image.h"

namespace usbloader {

inline constexpr const char* kFirmwareFileName = "bulkloop.hex";

// The administrator's folder for the firmware file.
inline constexpr const char* kAdminFirmwareFolder = "/etc/kestrel-suite";

// The folders the firmware file is looked for in, in this order: the user's
// ($XDG_CONFIG_HOME/kestrelworksA, default ~/.config/kestrelworksA; left out
// when neither is set), the administrator's (/etc/kestrel-suite), the
// installed suite's (<prefix>/share/kestrel-suite/firmware, which is
// `ownFolder`/`ownFolderToData`), and `ownFolder`, the folder of the running
// program or library (a run from the build tree).
std::vector<std::filesystem::path> firmwareFolders(const std::filesystem::path& ownFolder,
                                                   std::string_view ownFolderToData);

// The firmware file's name in each folder.
std::vector<std::filesystem::path> firmwareCandidates(std::span<const std::filesystem::path> folders);

// "A、B、C": the folders for a message.
std::string listFolders(std::span<const std::filesystem::path> folders);

enum class FirmwareFileStatus {
    Loaded,   // read and valid
    Missing,  // no candidate could be opened
    Invalid,  // the first candidate that opened could not be read or is no valid HEX file
};

struct FirmwareFile {
    FirmwareFileStatus status = FirmwareFileStatus::Missing;
    std::filesystem::path path;  // the candidate that opened
    std::string problem;         // with Invalid: what is wrong (Chinese)
    HexImage image;              // with Loaded
};

// Takes the first candidate that exists, reads it when it is a regular file
// of at most kMaxHexFileSize bytes (a pipe or device is refused without
// waiting on it) and parses it. Later candidates are not tried once one
// exists.
FirmwareFile loadFirmwareFile(std::span<const std::filesystem::path> candidates);

// The log line of a file that is Invalid: its path, what is wrong, and that
// nothing was sent.
std::string firmwareRefusal(const FirmwareFile& file);

// The log line of a file that is in none of the folders: where it was looked for.
std::string firmwareMissing(std::span<const std::filesystem::path> folders);

}  // namespace usbloader

#endif
