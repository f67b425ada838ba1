/*
 * Tests the server's switch parsing, a single download attempt against the recording
 * FakeTransport, and the built programs as child processes. Attempt tests compare the outcome and
 * the trace of opens, control transfers and closes. Program tests run camlink in a scratch
 * environment and check the registration record, exit on signals, the timing of attempts, and that
 * a lasting problem or a missing file is logged once.
 */
#include "camlink_server.h"
#include "test_path.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "hex_records.h"
#include "loader_lock.h"
#include "test_support.h"

namespace usbloader {
namespace {

using namespace std::chrono_literals;
using testing::controlLine;
using testing::FakeTransport;
using testing::hexRecord;
using testing::kEndRecord;
using testing::kTwoByteFirmware;
using testing::readFile;
using testing::spawnProgram;
using testing::TempDir;
using testing::writeFile;
using Lines = std::vector<std::string>;

// A switch matches in any case after '-' or '/' only when it is the whole rest of the line; a
// trailing space, an extra argument or a missing mark gives None.
TEST(Camlink, FindsASwitchOnlyWhenItIsTheWholeRestOfTheLine) {
    struct Case {
        const char* line;
        ServerSwitch expected;
    };
    const std::vector<Case> cases{
        {"/usr/bin/camlink -RegServer", ServerSwitch::Register},
        {"/usr/bin/camlink /regserver", ServerSwitch::Register},
        {"/usr/bin/camlink -REGSERVER", ServerSwitch::Register},
        {"/usr/bin/camlink /unregserver", ServerSwitch::Unregister},
        {"/usr/bin/camlink -UnregServer", ServerSwitch::Unregister},
        {"/opt/cam-link/camlink -RegServer", ServerSwitch::Register},  // '-' in the path
        {"/usr/bin/camlink -RegServer -x", ServerSwitch::None},
        {"/usr/bin/camlink -RegServer ", ServerSwitch::None},
        {"/usr/bin/camlink RegServer", ServerSwitch::None},
        {"/usr/bin/camlink -Reg", ServerSwitch::None},
        {"/usr/bin/camlink", ServerSwitch::None},
        {"", ServerSwitch::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findServerSwitch(c.line), c.expected) << c.line;
    }
    // The arguments are joined with single spaces and no quoting.
    const char* argv[] = {"/usr/bin/camlink", "-RegServer", "-x"};
    EXPECT_EQ(joinCommandLine(3, argv), "/usr/bin/camlink -RegServer -x");
}

TEST(Camlink, AttemptStopsQuietlyWhenSomethingIsMissing) {
    struct Case {
        const char* name;
        int opens;  // the device at number 1: how often it opens; 0: none
        std::optional<std::string> firmware;
        CamlinkOutcome outcome;
        Lines trace;  // after the search
    };
    const int always = FakeTransport::kAlways;
    // The expected download: the two firmware bytes are written to 0x0100 between a write of 1 and
    // a write of 0 to 0xE600, all inside one open and close of the device.
    const Lines download{"open 1",
                         controlLine(0xE600, {1}),
                         controlLine(0x0100, {0x12, 0x34}),
                         controlLine(0xE600, {0}),
                         "close 1"};
    const std::vector<Case> cases{
        {"no device", 0, kTwoByteFirmware, CamlinkOutcome::NoDevice, {}},
        {"no file", always, std::nullopt, CamlinkOutcome::NoFile, {}},
        {"damaged file", always, ":02010000123400\n" + kEndRecord, CamlinkOutcome::BadFile, {}},
        {"device does not open again", 1, kTwoByteFirmware, CamlinkOutcome::OpenFailed, {"open 1 fail"}},
        {"download", always, kTwoByteFirmware, CamlinkOutcome::Loaded, download},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.firmware) writeFile(dir / "bulkloop.hex", *c.firmware);
        FakeTransport fake;
        if (c.opens != 0) fake.addDevice(1, c.opens);
        const std::filesystem::path folders[] = {dir.path()};
        const CamlinkAttempt attempt = attemptCamlinkDownload(fake, folders, dir / "loader.lock");
        EXPECT_EQ(attempt.outcome, c.outcome);
        // The search tries number 0, which fails, then opens and closes number 1; the rest of the
        // trace belongs to the download.
        const Lines search = c.opens == 0 ? Lines{} : Lines{"open 0 fail", "open 1", "close 1"};
        Lines trace = fake.trace();
        if (c.opens == 0) {
            // Without an answering device, the search alone leaves 32 lines and the attempt adds
            // none.
            EXPECT_EQ(trace.size(), 32u);
            continue;
        }
        ASSERT_GE(trace.size(), search.size());
        EXPECT_EQ(Lines(trace.begin(), trace.begin() + 3), search);
        EXPECT_EQ(Lines(trace.begin() + 3, trace.end()), c.trace);
    }
}

TEST(Camlink, AttemptGivesWayToAnotherLoader) {
    TempDir dir;
    writeFile(dir / "bulkloop.hex", kTwoByteFirmware);
    FakeTransport fake;
    fake.addDevice(0);
    // The same lock path is already held, so the attempt reports Busy and its empty trace shows
    // the search itself never ran.
    const auto other = LoaderLock::acquire(dir / "loader.lock", 0ms);
    ASSERT_NE(other, nullptr);
    const std::filesystem::path folders[] = {dir.path()};
    EXPECT_EQ(attemptCamlinkDownload(fake, folders, dir / "loader.lock").outcome, CamlinkOutcome::Busy);
    EXPECT_EQ(fake.trace(), Lines{});
}

TEST(Camlink, AttemptReadsTheFirstFolderThatHoldsTheFile) {
    TempDir dir;
    for (const char* folder : {"user", "admin", "data"}) std::filesystem::create_directory(dir / folder);
    writeFile(dir / "admin/bulkloop.hex", kTwoByteFirmware);
    // A different firmware lies in a later folder; finding the write of 0x12, 0x34 at 0x0100
    // proves the first folder that holds the file was read.
    writeFile(dir / "data/bulkloop.hex", hexRecord(0, 0x0200, {0x56}) + "\n" + kEndRecord + "\n");
    FakeTransport fake;
    fake.addDevice(0);
    const std::filesystem::path folders[] = {dir / "user", dir / "admin", dir / "data"};
    EXPECT_EQ(attemptCamlinkDownload(fake, folders, dir / "loader.lock").outcome, CamlinkOutcome::Loaded);
    const Lines trace = fake.trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), controlLine(0x0100, {0x12, 0x34})), trace.end());

    // Once no folder holds the file, the detail lists every folder in search order.
    std::filesystem::remove(dir / "admin/bulkloop.hex");
    std::filesystem::remove(dir / "data/bulkloop.hex");
    const CamlinkAttempt missing = attemptCamlinkDownload(fake, folders, dir / "loader.lock");
    EXPECT_EQ(missing.outcome, CamlinkOutcome::NoFile);
    EXPECT_EQ(missing.detail, "找不到 bulkloop.hex，找过这些文件夹：" + (dir / "user").string() + "、" +
                                  (dir / "admin").string() + "、" + (dir / "data").string());
}

// The environment of a camlink process in a scratch folder: its records,
// lock and device list stay there, and no real device ever matches.
std::vector<std::string> scratchEnvironment(const TempDir& dir) {
    // A device list holding only a comment, so no real device ever matches.
    std::filesystem::create_directories(dir / "config/kestrelworksA");
    writeFile(dir / "config/kestrelworksA/ezusb-ids", "# no device in tests\n");
    // The runtime folder is the scratch folder itself, so the lock file is made there too.
    return {"XDG_DATA_HOME=" + (dir / "data").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
            "XDG_RUNTIME_DIR=" + dir.path().string()};
}

TEST(CamlinkProgram, RegistersAndUnregistersWithAnyCaseOfSwitch) {
    TempDir dir;
    const auto env = scratchEnvironment(dir);
    const auto record = dir / "data/kestrelworksA/Camlink.appid";
    struct Step {
        std::vector<std::string> args;
        bool registered;
    };
    // Unregistering before any record exists still exits 0, and the switches vary in case and
    // mark.
    const std::vector<Step> steps{
        {{"-UnregServer"}, false},  // not registered yet: nothing to remove
        {{"-RegServer"}, true},   {{"/unregserver"}, false}, {{"/regserver"}, true},
        {{"-REGSERVER"}, true},   {{"-UNREGSERVER"}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.args[0]);
        auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK), step.args, env, false);
        EXPECT_EQ(testing::waitForExit(child, 10s), 0);
        // ASSERT rather than EXPECT, so the record is never read when it is missing.
        ASSERT_EQ(std::filesystem::exists(record), step.registered);
        if (step.registered) {
            const std::string text = readFile(record);
            EXPECT_NE(text.find("AppID={25CA62A0-AA2C-4297-AA85-7FFA19A22C9D}\n"), std::string::npos);
            EXPECT_NE(
                text.find(
                    "Program=" +
                    std::filesystem::canonical(suite::test::testPath(USBLOADER_CAMLINK)).string() +
                    "\n"),
                std::string::npos)
                << text;
        }
    }
}

TEST(CamlinkProgram, RegistrationThatCannotBeWrittenFails) {
    TempDir dir;
    auto env = scratchEnvironment(dir);
    writeFile(dir / "file", "");
    // env[0] is the XDG_DATA_HOME entry; pointing it at a regular file leaves no folder to write
    // into, so the program exits with 1.
    env[0] = "XDG_DATA_HOME=" + (dir / "file").string();
    auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK), {"-RegServer"}, env, false);
    EXPECT_EQ(testing::waitForExit(child, 10s), 1);
}

// What a killed registration left under the record's temporary name, even a
// pipe (which a write would wait on for ever), is replaced: the record is
// written within the time limit. Killed between its write and its rename,
// a registration left the record before it whole; an unregistration takes
// the leftover along with the record.
TEST(CamlinkProgram, RegistrationReplacesWhatStandsAtItsTemporaryName) {
    struct Case {
        const char* name;
        bool pipe;
        const char* action;
    };
    for (const Case& c : {Case{"a pipe", true, "-RegServer"}, Case{"a half-written record", false, "-RegServer"},
                          Case{"a pipe", true, "-UnregServer"},
                          Case{"a half-written record", false, "-UnregServer"}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.action);
        TempDir dir;
        const auto env = scratchEnvironment(dir);
        std::filesystem::create_directories(dir / "data/kestrelworksA");
        const auto record = dir / "data/kestrelworksA/Camlink.appid";
        const auto temporary = dir / "data/kestrelworksA/Camlink.appid.new";
        const std::string earlier = "[Camlink]\nAppID=earlier\n";
        writeFile(record, earlier);
        if (c.pipe) {
            // A FIFO at the temporary name would block a plain write, so passing within the 10 s
            // wait shows the program replaced it.
            ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
        } else {
            writeFile(temporary, "[Camlink]\nAppID=");
        }
        auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK), {c.action}, env, false);
        EXPECT_EQ(testing::waitForExit(child, 10s), 0);
        if (std::string(c.action) == "-RegServer") {
            EXPECT_NE(readFile(record).find("TypeLibHelp="), std::string::npos);
        } else {
            // symlink_status is used so that a leftover FIFO or link still counts as existing.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(record)));
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
    }
}

TEST(CamlinkProgram, RunsUntilSigtermOrSigint) {
    struct Case {
        std::vector<std::string> args;
        int signal;
    };
    // With an extra argument the switch is not the whole rest of the line, so the program runs as
    // a server like the case with no switch.
    const std::vector<Case> cases{{{}, SIGTERM}, {{}, SIGINT}, {{"-RegServer", "-x"}, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no switch" : "-RegServer -x");
        TempDir dir;
        auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK), c.args,
                                  scratchEnvironment(dir), false);
        // Waits until the child is waiting for signals, then checks it is still running 100 ms
        // later, so the exit is caused by the signal.
        ASSERT_TRUE(testing::waitUntilWaitingForSignals(child, 20s));
        ASSERT_TRUE(testing::stillRunningAfter(child, 100ms));
        ::kill(child.pid, c.signal);
        EXPECT_EQ(testing::waitForExit(child, 3s), 0);
        // Running as a server writes no registration record.
        EXPECT_FALSE(std::filesystem::exists(dir / "data/kestrelworksA/Camlink.appid"));
    }
}

// The start times (ms) of the first `count` attempts of a camlink_fake child and
// the trace of the first attempt.
struct Attempts {
    std::vector<long> starts;
    Lines first;
};

// Each trace line is a time in ms, a space and an event; attempts.first keeps the events from the
// first "open 0" until the next one.
Attempts readAttempts(testing::Child& child, std::size_t count) {
    Attempts attempts;
    while (attempts.starts.size() < count) {
        const auto line = testing::readLine(child, 5s);
        // No line within 5 s ends the reading with a failure.
        if (!line) {
            ADD_FAILURE() << "camlink tried " << attempts.starts.size() << " times";
            break;
        }
        const auto space = line->find(' ');
        const std::string event = line->substr(space + 1);
        // Each attempt starts with the search at number 0.
        if (event.rfind("open 0", 0) == 0) attempts.starts.push_back(std::stol(line->substr(0, space)));
        if (attempts.starts.size() == 1) attempts.first.push_back(event);
    }
    return attempts;
}

TEST(CamlinkProgram, AttemptsOnceASecond) {
    TempDir dir;
    writeFile(dir / "bulkloop.hex", kTwoByteFirmware);
    auto env = scratchEnvironment(dir);
    env.push_back("CAMLINK_FAKE_DEVICES=2");
    env.push_back("CAMLINK_FAKE_FIRMWARE_FOLDERS=" + dir.path().string());
    auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK_FAKE), {}, env, true);

    const auto [starts, firstAttempt] = readAttempts(child, 2);
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(testing::waitForExit(child, 3s), 0);

    // Timers never fire early; the upper bounds leave room for a busy machine.
    ASSERT_EQ(starts.size(), 2u);
    // The first attempt comes about a second after start, not at once, and the second comes within
    // 2 s of the first.
    EXPECT_GE(starts[0], 1000);
    EXPECT_LE(starts[0], 2000);
    EXPECT_GE(starts[1], 2000);
    EXPECT_LE(starts[1] - starts[0], 2000);
    // Devices 0 and 1 fail, the search opens and closes 2, then the download opens it again.
    EXPECT_EQ(firstAttempt, (Lines{"open 0 fail", "open 1 fail", "open 2", "close 2", "open 2",
                                   controlLine(0xE600, {1}), controlLine(0x0100, {0x12, 0x34}),
                                   controlLine(0xE600, {0}), "close 2"}));
}


TEST(CamlinkProgram, LogsALastingProblemOnce) {
    TempDir dir;
    // The same damaged record as the attempt test, over three attempts.
    writeFile(dir / "bulkloop.hex", ":02010000123400\n" + kEndRecord + "\n");
    auto env = scratchEnvironment(dir);
    env.push_back("CAMLINK_FAKE_DEVICES=0");
    env.push_back("CAMLINK_FAKE_FIRMWARE_FOLDERS=" + dir.path().string());
    auto child =
        spawnProgram(suite::test::testPath(USBLOADER_CAMLINK_FAKE), {}, env, true, dir / "stderr");
    const Attempts attempts = readAttempts(child, 3);
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(testing::waitForExit(child, 3s), 0);
    // Only the search touched device 0; no control transfer was sent.
    EXPECT_EQ(attempts.first, (Lines{"open 0", "close 0"}));  // nothing sent
    EXPECT_EQ(readFile(dir / "stderr"), "camlink: " + (dir / "bulkloop.hex").string() +
                                            "：记录的校验和不对（第 1 行），什么也没有写入读卡器\n");
}

TEST(CamlinkProgram, SaysOnceWhereItLookedForAMissingFile) {
    TempDir dir;
    auto env = scratchEnvironment(dir);
    env.push_back("CAMLINK_FAKE_DEVICES=0");
    env.push_back("CAMLINK_FAKE_FIRMWARE_FOLDERS=" + (dir / "a").string() + ":" + (dir / "b").string());
    auto child =
        spawnProgram(suite::test::testPath(USBLOADER_CAMLINK_FAKE), {}, env, true, dir / "stderr");
    readAttempts(child, 3);
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(testing::waitForExit(child, 3s), 0);
    // One line for three attempts, listing both folders in the given order.
    EXPECT_EQ(readFile(dir / "stderr"), "camlink: 找不到 bulkloop.hex，找过这些文件夹：" + (dir / "a").string() +
                                            "、" + (dir / "b").string() + "\n");
}

TEST(CamlinkProgram, HelpNamesTheFirmwareFolders) {
    TempDir dir;
    auto child = spawnProgram(suite::test::testPath(USBLOADER_CAMLINK), {"--help"},
                              scratchEnvironment(dir), true);
    Lines folders;
    while (const auto line = testing::readLine(child, 5s)) {
        // Lines that start with two spaces and '/' are the help text's folder list.
        if (line->rfind("  /", 0) == 0) folders.push_back(line->substr(2));
    }
    EXPECT_EQ(testing::waitForExit(child, 5s), 0);
    const auto own =
        std::filesystem::canonical(suite::test::testPath(USBLOADER_CAMLINK)).parent_path();
    // Four folders in order: the user's config folder, /etc, the shared firmware folder and the
    // program's own folder.
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0], (dir / "config/kestrelworksA").string());
    EXPECT_EQ(folders[1], "/etc/kestrel-suite");
    EXPECT_TRUE(folders[2].ends_with("/share/kestrel-suite/firmware")) << folders[2];
    EXPECT_EQ(folders[3], own.string());
}

}  // namespace
}  // namespace usbloader
