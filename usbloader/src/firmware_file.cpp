/*
 * Locates the firmware file among ordered candidate paths and turns it into a HexImage or a reason
 * for refusing it. firmwareFolders builds the search order and firmwareCandidates adds the file
 * name to each folder. loadFirmwareFile reads the first candidate that exists through
 * readRegularFile and parseHexImage, and firmwareRefusal or firmwareMissing word the outcome for
 * the log.
 */
#include "firmware_file.h"

#include "regular_file.h"
#include "user_paths.h"

namespace usbloader {

std::vector<std::filesystem::path> firmwareFolders(const std::filesystem::path& ownFolder,
                                                   std::string_view ownFolderToData) {
    std::vector<std::filesystem::path> folders;
    if (auto user = userConfigFolder()) folders.push_back(*user);
    folders.emplace_back(kAdminFirmwareFolder);
    // lexically_normal folds the relative part into a plain path without touching the disk:
    // "/usr/lib" with "../share/x" becomes "/usr/share/x".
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
        if (!list.empty()) list += "、";
        list += folder.string();
    }
    return list;
}

FirmwareFile loadFirmwareFile(std::span<const std::filesystem::path> candidates) {
    FirmwareFile file;
    for (const auto& candidate : candidates) {
        std::string text;
        // readRegularFile writes its reason straight into file.problem, and that reason is what a
        // Refused file reports.
        const FileRead read = readRegularFile(candidate, kMaxHexFileSize, text, file.problem);
        if (read == FileRead::Missing) continue;
        file.path = candidate;
        if (read == FileRead::Refused) {
            file.status = FirmwareFileStatus::Invalid;
            return file;
        }
        HexParseResult parsed = parseHexImage(text);
        if (parsed.error != HexError::None) {
            file.status = FirmwareFileStatus::Invalid;
            file.problem = hexErrorText(parsed.error);
            if (parsed.line != 0) file.problem += "（第 " + std::to_string(parsed.line) + " 行）";
            return file;
        }
        file.status = FirmwareFileStatus::Loaded;
        file.image = std::move(parsed.image);
        return file;
    }
    // Reached only when every candidate is missing or the list is empty: the status stays Missing
    // and the path empty.
    return file;
}

std::string firmwareRefusal(const FirmwareFile& file) {
    return file.path.string() + "：" + file.problem + "，什么也没有写入读卡器";
}

std::string firmwareMissing(std::span<const std::filesystem::path> folders) {
    return std::string("找不到 ") + kFirmwareFileName + "，找过这些文件夹：" + listFolders(folders);
}

}  // namespace usbloader
