/*
 * Turns the optional per-user id file into the list of USB ids the loaders search for.
 * loadEzusbIds finds the file through deviceIdFilePath, reads it with readRegularFile and parses
 * it with parseIdList, which applies trim and parseHex16 to each line. Every way the file can be
 * unavailable falls back to defaultEzusbIds.
 */
#include "device_ids.h"

#include <charconv>
#include <cstdio>
#include "regular_file.h"
#include "user_paths.h"

namespace usbloader {
namespace {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<std::uint16_t> parseHex16(std::string_view text) {
    // Only bare hex of one to four digits is accepted, so the result always fits 16 bits: "04b4"
    // gives 0x04B4, while "4b4 " stops at the space and "10000" has five digits, and both give
    // nullopt.
    if (text.empty() || text.size() > 4) return std::nullopt;
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::vector<UsbId> defaultEzusbIds() {
    return {
        {0x04B4, 0x8613},  // FX2 / FX2LP without firmware
    };
}

IdListParse parseIdList(std::string_view text) {
    IdListParse result;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // The count is taken before blank and comment lines are skipped, so reported numbers match
        // the file's own lines, starting at 1.
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // The comment is cut first and trim also drops '\r', so "04b4:8613  # x\r" becomes
        // "04b4:8613".
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto colon = line.find(':');
        const auto vendor = parseHex16(line.substr(0, colon));
        const auto product =
            colon == std::string_view::npos ? std::nullopt : parseHex16(line.substr(colon + 1));
        if (!vendor || !product) {
            result.problems.push_back("第 " + std::to_string(lineNumber) + " 行不是“vvvv:pppp”格式的设备号：" +
                                      std::string(line));
            continue;
        }
        result.ids.push_back({*vendor, *product});
    }
    return result;
}

std::optional<std::filesystem::path> deviceIdFilePath() {
    if (auto folder = userConfigFolder()) return *folder / kDeviceIdFileName;
    return std::nullopt;
}

std::vector<UsbId> loadEzusbIds(const char* program) {
    const auto path = deviceIdFilePath();
    if (!path) return defaultEzusbIds();
    std::string text;
    std::string problem;
    switch (readRegularFile(*path, kMaxDeviceIdFileSize, text, problem)) {
    case FileRead::Missing:
        return defaultEzusbIds();
    case FileRead::Refused:
        // A pipe, device or folder in its place, or no list: the built-in
        // one, and a word of why.
        std::fprintf(stderr, "%s: %s：%s，改用内置的设备列表\n", program, path->c_str(), problem.c_str());
        return defaultEzusbIds();
    case FileRead::Read:
        break;
    }
    // A file that parses to no ids returns an empty list rather than the built-in one. Refused
    // lines are reported and skipped, and the other lines still count.
    IdListParse parsed = parseIdList(text);
    for (const auto& problem : parsed.problems) {
        std::fprintf(stderr, "%s: %s：%s，这一行不用\n", program, path->c_str(), problem.c_str());
    }
    return std::move(parsed.ids);
}

}  // namespace usbloader
