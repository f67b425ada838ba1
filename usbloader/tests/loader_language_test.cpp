// The loader speaks to its users in Chinese, as the suite's programs do:
// its help, every line it writes to standard error, and every reason those
// lines give. Each line is checked whole, written out here as the user
// reads it.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <set>

#include "camlink_server.h"
#include "cardpull_attempt.h"
#include "device_ids.h"
#include "fake_transport.h"
#include "firmware_download.h"
#include "firmware_file.h"
#include "hex_image.h"
#include "hex_records.h"
#include "regular_file.h"
#include "test_path.h"
#include "test_support.h"

namespace usbloader {
namespace {

using namespace std::chrono_literals;
using testing::hexRecord;
using testing::kEndRecord;
using testing::kTwoByteFirmware;
using testing::readFile;
using testing::spawnProgram;
using testing::TempDir;
using testing::writeFile;

// Words of ASCII letters (three or more) in text that are not names the
// user types or reads as they are (program, switches, signals, variables,
// the firmware file, units) and do not stand in a path.
std::vector<std::string> englishWords(const std::string& text) {
    static const std::set<std::string> names{"camlink", "cardpull", "RegServer", "UnregServer", "help",
                                             "SIGTERM", "SIGINT",   "XDG_DATA_HOME", "HOME", "bulkloop",
                                             "hex",     "HEX",      "MiB", "KiB",       "vvvv", "pppp", "usb",
                                             "USB"};
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '/') {  // a path runs to the next blank or full-width sign
            while (i < text.size() && text[i] != ' ' && static_cast<unsigned char>(text[i]) < 0x80) ++i;
            continue;
        }
        if (!std::isalpha(c) && c != '_') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
            ++end;
        }
        const std::string word = text.substr(i, end - i);
        const bool hexNumber = i >= 1 && text[i - 1] == '0' && word[0] == 'x';
        if (word.size() >= 3 && !hexNumber && names.count(word) == 0) words.push_back(word);
        i = end;
    }
    return words;
}

bool hasChinese(const std::string& text) {
    // Every CJK ideograph is three bytes in UTF-8 with a lead byte 0xE4-0xE9.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xE4 && byte <= 0xE9) return true;
    }
    return false;
}

// Every reason the loader's tables can give, for every code there is.
TEST(LoaderLanguage, EveryReasonIsChinese) {
    std::vector<std::string> texts;
    for (int code = static_cast<int>(HexError::Empty); code <= static_cast<int>(HexError::NoData); ++code) {
        texts.emplace_back(hexErrorText(static_cast<HexError>(code)));
    }
    for (const DownloadStatus status : {DownloadStatus::Loaded, DownloadStatus::HoldFailed,
                                        DownloadStatus::RecordFailed, DownloadStatus::ReleaseFailed}) {
        texts.push_back(downloadFailure(2, {status, 4, 0x1234}));
    }
    TempDir dir;
    writeFile(dir / "large", std::string(2048, '\n'));
    std::filesystem::create_directory(dir / "folder");
    for (const auto& [path, limit] : std::vector<std::pair<std::filesystem::path, std::size_t>>{
             {dir / "large", 1000}, {dir / "large", 1024}, {dir / "folder", 1000}}) {
        std::string text;
        std::string problem;
        EXPECT_EQ(readRegularFile(path, limit, text, problem), FileRead::Refused) << path;
        texts.push_back(problem);
    }
    const IdListParse ids = parseIdList("04b4\n");
    texts.insert(texts.end(), ids.problems.begin(), ids.problems.end());
    for (const auto& text : texts) {
        EXPECT_TRUE(hasChinese(text)) << text;
        EXPECT_EQ(englishWords(text), std::vector<std::string>{}) << text;
    }
}

// camlink --help: in Chinese, each switch with its sentence, then the
// folders it looks in.
TEST(LoaderLanguage, CamlinkHelpIsChinese) {
    TempDir dir;
    auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK), {"--help"},
                              {"XDG_CONFIG_HOME=" + (dir / "config").string()}, true);
    std::vector<std::string> lines;
    while (const auto line = testing::readLine(child, 5s)) lines.push_back(*line);
    EXPECT_EQ(testing::waitForExit(child, 5s), 0);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("用法：camlink ", 0), 0u) << lines[0];
    const std::vector<std::pair<const char*, const char*>> switches{
        {"camlink -RegServer", "写入注册记录后退出"},
        {"camlink -UnregServer", "删除注册记录后退出"},
        {"camlink --help", "显示这段说明"},
    };
    for (const auto& entry : switches) {
        const std::string command = entry.first + std::string(" ");
        const auto line = std::find_if(lines.begin(), lines.end(), [&command](const std::string& l) {
            return l.find(command) != std::string::npos;
        });
        ASSERT_NE(line, lines.end()) << command;
        EXPECT_NE(line->find(entry.second), std::string::npos) << *line;
    }
    EXPECT_EQ(lines.back(), "  " + std::filesystem::canonical(suite::test::testPath(USBLOADER_CAMLINK))
                                       .parent_path()
                                       .string());
    for (const auto& line : lines) EXPECT_EQ(englishWords(line), std::vector<std::string>{}) << line;
}

// What camlink writes on standard error while it runs, for each problem it
// meets with its card reader (device 1 of the fake) and firmware file; a
// hostile file is refused with its reason and nothing is sent.
TEST(LoaderLanguage, CamlinkLogLinesAreChinese) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;  // the firmware file in dir/fw, or nothing
        const char* failTransfer;                  // index of the transfer that fails; nullptr: none
        // The whole standard error; "$F" stands for the firmware folder.
        std::string said;
        bool sends;  // anything is sent to the device
    };
    const auto hex = [](std::string text) {
        return [text](const TempDir& dir) { writeFile(dir / "fw/bulkloop.hex", text); };
    };
    const std::string refused = "camlink: $F/bulkloop.hex：";
    const std::string nothingSent = "，什么也没有写入读卡器\n";
    const std::vector<Case> cases{
        {"no file", [](const TempDir&) {}, nullptr, "camlink: 找不到 bulkloop.hex，找过这些文件夹：$F\n", false},
        {"a record cut short", hex(kTwoByteFirmware.substr(0, 12)), nullptr,
         refused + "记录的长度与它的字节数不符（第 1 行）" + nothingSent, false},
        {"a wrong checksum", hex(":020100001234FF\n" + kEndRecord + "\n"), nullptr,
         refused + "记录的校验和不对（第 1 行）" + nothingSent, false},
        {"over 1 MiB", hex(std::string(kMaxHexFileSize + 1, '\n')), nullptr, refused + "大于 1 MiB" + nothingSent,
         false},
        {"a pipe", [](const TempDir& dir) { ::mkfifo((dir / "fw/bulkloop.hex").c_str(), 0600); }, nullptr,
         refused + "不是普通文件" + nothingSent, false},
        {"a folder", [](const TempDir& dir) { std::filesystem::create_directory(dir / "fw/bulkloop.hex"); },
         nullptr, refused + "不是普通文件" + nothingSent, false},
        {"a record refused", hex(kTwoByteFirmware), "1", "camlink: 读卡器 1：第 1 条记录（地址 0x0100）未被接受，控制器保持在复位状态\n",
         true},
        {"the hold refused", hex(kTwoByteFirmware), "0", "camlink: 读卡器 1：控制器不接受复位保持命令，什么也没有写入\n", true},
        {"the release refused", hex(kTwoByteFirmware), "2", "camlink: 读卡器 1：控制器不接受解除复位命令\n", true},
        {"a good file", hex(kTwoByteFirmware), nullptr, "", true},
    };
    // All at once: each needs two of its one-second attempts.
    struct Run {
        std::unique_ptr<TempDir> dir;
        testing::Child child;
    };
    std::vector<Run> runs;
    for (const Case& c : cases) {
        auto folder = std::make_unique<TempDir>();
        const TempDir& dir = *folder;
        std::filesystem::create_directories(dir / "fw");
        std::filesystem::create_directories(dir / "config/kestrelworksA");
        writeFile(dir / "config/kestrelworksA/ezusb-ids", "");
        c.make(dir);
        std::vector<std::string> env{"XDG_DATA_HOME=" + (dir / "data").string(),
                                     "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                     "XDG_RUNTIME_DIR=" + dir.path().string(), "CAMLINK_FAKE_DEVICES=1",
                                     "CAMLINK_FAKE_FIRMWARE_FOLDERS=" + (dir / "fw").string()};
        if (c.failTransfer != nullptr) env.push_back(std::string("CAMLINK_FAKE_FAIL_TRANSFER=") + c.failTransfer);
        auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK_FAKE), {}, env, true, dir / "stderr");
        runs.push_back(Run{std::move(folder), std::move(child)});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Run& run = runs[i];
        SCOPED_TRACE(c.name);
        // Each attempt starts with the search at number 0, which does not
        // answer; the first attempt is over when the third starts (the
        // second then said nothing more).
        bool controls = false;
        int starts = 0;
        while (starts < 3) {
            const auto line = testing::readLine(run.child, 10s);
            ASSERT_TRUE(line) << "camlink started " << starts << " attempts";
            if (line->find(" open 0 fail") != std::string::npos) ++starts;
            if (line->find(" control ") != std::string::npos) controls = true;
        }
        ::kill(run.child.pid, SIGTERM);
        EXPECT_EQ(testing::waitForExit(run.child, 3s), 0);
        std::string said = c.said;
        for (auto at = said.find("$F"); at != std::string::npos; at = said.find("$F")) {
            said.replace(at, 2, (*run.dir / "fw").string());
        }
        EXPECT_EQ(readFile(*run.dir / "stderr"), said);
        EXPECT_EQ(controls, c.sends) << "a refused file sends nothing";
    }
}

// The lines of the device list and of a registration that cannot be written.
TEST(LoaderLanguage, DeviceListAndRegistrationLinesAreChinese) {
    TempDir dir;
    testing::ScopedEnv env;
    env.set("XDG_CONFIG_HOME", dir.path().string());
    const std::filesystem::path ids = dir / "kestrelworksA/ezusb-ids";
    std::filesystem::create_directories(ids.parent_path());
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string said;
    };
    const std::vector<Case> cases{
        {"a pipe", [&] { ::mkfifo(ids.c_str(), 0600); }, ids.string() + "：不是普通文件，改用内置的设备列表"},
        {"a folder", [&] { std::filesystem::create_directory(ids); },
         ids.string() + "：不是普通文件，改用内置的设备列表"},
        {"too large", [&] { writeFile(ids, std::string(kMaxDeviceIdFileSize + 1, '#')); },
         ids.string() + "：大于 64 KiB，改用内置的设备列表"},
        {"a line that is no pair", [&] { writeFile(ids, "1234:abcd\n04b4\n"); },
         ids.string() + "：第 2 行不是“vvvv:pppp”格式的设备号：04b4，这一行不用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(ids);
        c.make();
        ::testing::internal::CaptureStderr();
        loadEzusbIds("camlink");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "camlink: " + c.said + "\n");
    }

    // The per-user data folder is a file: the record cannot be written.
    writeFile(dir / "file", "");
    auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK), {"-RegServer"},
                              {"XDG_DATA_HOME=" + (dir / "file").string()}, false, dir / "stderr");
    EXPECT_EQ(testing::waitForExit(child, 10s), 1);
    EXPECT_EQ(readFile(dir / "stderr"),
              "camlink: 无法写入 " + (dir / "file/kestrelworksA/Camlink.appid.new").string() + "：路径中有一项不是文件夹\n");
}

}  // namespace
}  // namespace usbloader
