/*
 * Tests loadFirmwareFile, which walks candidate paths in order and stops at the first that exists.
 * It also tests firmwareFolders and firmwareCandidates, which build that order. A missing
 * candidate is skipped. A candidate that exists but is not a regular file, or is larger than
 * kMaxHexFileSize, ends the search as Invalid with its path and a problem text. The user's folder
 * leads the list only when XDG_CONFIG_HOME or HOME supplies one.
 */
#include "firmware_file.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

#include "hex_records.h"
#include "test_support.h"

namespace usbloader {
namespace {

using testing::TempDir;
using testing::writeFile;

// first.hex does not exist and is skipped; third.hex is never parsed, since second.hex loads.
TEST(FirmwareFile, TakesTheFirstCandidateThatOpens) {
    TempDir dir;
    writeFile(dir / "second.hex", testing::hexRecord(0, 0x20, {0xDD}) + "\n" + testing::kEndRecord);
    writeFile(dir / "third.hex", "not read");
    const std::filesystem::path candidates[] = {dir / "first.hex", dir / "second.hex", dir / "third.hex"};
    const FirmwareFile file = loadFirmwareFile(candidates);
    EXPECT_EQ(file.status, FirmwareFileStatus::Loaded);
    EXPECT_EQ(file.path, dir / "second.hex");
    ASSERT_EQ(file.image.records.size(), 1u);
    EXPECT_EQ(file.image.records[0].address, 0x20);

    // A list with only missing paths gives Missing.
    const std::filesystem::path none[] = {dir / "first.hex"};
    EXPECT_EQ(loadFirmwareFile(none).status, FirmwareFileStatus::Missing);
}

TEST(FirmwareFile, RefusesWhatCannotBeReadOrIsTooLarge) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.hex");
    // One byte past kMaxHexFileSize, all newlines, so the size check refuses it before any
    // parsing.
    writeFile(dir / "large.hex", std::string(kMaxHexFileSize + 1, '\n'));
    // A pipe no one writes would block the open, a device never ends.
    ASSERT_EQ(::mkfifo((dir / "pipe.hex").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.hex");
    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* problem;
    };
    const std::vector<Case> cases{
        {"a folder", dir / "folder.hex", "不是普通文件"},
        {"a pipe", dir / "pipe.hex", "不是普通文件"},
        {"an endless device", dir / "zero.hex", "不是普通文件"},
        {"over 1 MiB", dir / "large.hex", "大于 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // never.hex comes after the refused path and is not reached, so file.path stays the
        // refused one.
        const std::filesystem::path candidates[] = {c.path, dir / "never.hex"};
        const FirmwareFile file = loadFirmwareFile(candidates);
        EXPECT_EQ(file.status, FirmwareFileStatus::Invalid);
        EXPECT_EQ(file.path, c.path);
        EXPECT_NE(file.problem.find(c.problem), std::string::npos) << file.problem;
    }
}

TEST(FirmwareFile, FoldersAreTheUsersTheAdministratorsTheSuitesAndItsOwn) {
    const std::filesystem::path own = "/opt/kestrel/bin";
    // The middle folder is own joined with the relative path "../share/kestrel-suite/firmware" and
    // normalised: /opt/kestrel/bin gives /opt/kestrel/share/kestrel-suite/firmware.
    const std::filesystem::path shared[] = {"/etc/kestrel-suite", "/opt/kestrel/share/kestrel-suite/firmware", own};
    struct Case {
        const char* name;
        const char* configHome;
        const char* home;
        std::optional<std::filesystem::path> user;
    };
    // A set XDG_CONFIG_HOME wins. When it is empty, HOME plus .config is used. A relative
    // XDG_CONFIG_HOME with an empty HOME gives no user folder at all.
    const std::vector<Case> cases{
        {"XDG_CONFIG_HOME", "/cfg", "/home/u", "/cfg/kestrelworksA"},
        {"HOME", "", "/home/u", "/home/u/.config/kestrelworksA"},
        {"neither", "relative", "", std::nullopt},
    };
    testing::ScopedEnv env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.set("XDG_CONFIG_HOME", c.configHome);
        env.set("HOME", c.home);
        std::vector<std::filesystem::path> expected;
        if (c.user) expected.push_back(*c.user);
        expected.insert(expected.end(), std::begin(shared), std::end(shared));
        const auto folders = firmwareFolders(own, "../share/kestrel-suite/firmware");
        EXPECT_EQ(folders, expected);
        // Each folder becomes folder/bulkloop.hex, in the same order.
        EXPECT_EQ(firmwareCandidates(folders).front(), expected.front() / "bulkloop.hex");
    }
}

}  // namespace
}  // namespace usbloader
