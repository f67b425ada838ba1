#include "firmware_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "user_paths.h"

namespace usbloader {
namespace {

// Reads up to `limit` + 1 bytes, so that a longer file shows as too large.
bool readCapped(int fd, std::size_t limit, std::string& text, std::string& problem) {
    text.resize(limit + 1);
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    return true;
}

}  // namespace

std::vector<std::filesystem::path> firmwareFolders(const std::filesystem::path& ownFolder,
                                                   std::string_view ownFolderToData) {
    std::vector<std::filesystem::path> folders;
    if (auto user = userConfigFolder()) folders.push_back(*user);
    folders.emplace_back(kAdminFirmwareFolder);
    folders.push_back((ownFolder / ownFolderToData).lexically_normal());
    folders.push_back(ownFolder);
    return folders;
}

std::vector<std::filesystem::path> firmwareCandidates(std::span<const std::filesystem::path> folders) {
    std::vector<std::filesystem::path> candidates;
    for (const auto& folder : folders) candidates.push_back(folder / kFirmwareFileName);
    return candidates;
}

std::string listFolders(std::span<const std::filesystem::path> folders) {
    std::string list;
    for (const auto& folder : folders) {
        if (!list.empty()) list += ", ";
        list += folder.string();
    }
    return list;
}

FirmwareFile loadFirmwareFile(std::span<const std::filesystem::path> candidates) {
    FirmwareFile file;
    for (const auto& candidate : candidates) {
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        file.path = candidate;
        std::string text;
        const bool read = readCapped(fd, kMaxHexFileSize, text, file.problem);
        ::close(fd);
        if (!read) {
            file.status = FirmwareFileStatus::Invalid;
            return file;
        }
        HexParseResult parsed = parseHexImage(text);
        if (parsed.error != HexError::None) {
            file.status = FirmwareFileStatus::Invalid;
            file.problem = hexErrorText(parsed.error);
            if (parsed.line != 0) file.problem += " (line " + std::to_string(parsed.line) + ")";
            return file;
        }
        file.status = FirmwareFileStatus::Loaded;
        file.image = std::move(parsed.image);
        return file;
    }
    return file;
}

}  // namespace usbloader
