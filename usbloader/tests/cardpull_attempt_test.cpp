/*
 * Tests one card-pull attempt against a fake transport. Each test uses Attempt to build a
 * CardpullSetup, with firmware written into temporary "here" and "beside" folders and a lock file
 * beside them. It then checks what reached the message hook, the log hook and the fake's trace of
 * control transfers. The case table crosses device presence with missing, damaged or empty
 * firmware and with candidate order. Separate tests cover a refused transfer, a loader lock
 * already held, and the message sink writing to standard error.
 */
#include "cardpull_attempt.h"

#include <gtest/gtest.h>

#include <optional>

#include "fake_transport.h"
#include "hex_records.h"
#include "loader_lock.h"
#include "test_support.h"

namespace usbloader {
namespace {

using testing::controlLine;
using testing::FakeTransport;
using testing::hexRecord;
using testing::kEndRecord;
using testing::TempDir;
using testing::writeFile;
using Lines = std::vector<std::string>;

// Three data bytes at 0x0010, then the end record, with CRLF line ends; these bytes make up the
// second control line of kLoadsHere.
const std::string kHereHex = hexRecord(0, 0x0010, {0xAA, 0xBB, 0xCC}) + "\r\n" + kEndRecord + "\r\n";
// One byte at another address, 0x0020, so the control trace shows which candidate was loaded.
const std::string kBesideHex = hexRecord(0, 0x0020, {0xDD}) + "\r\n" + kEndRecord + "\r\n";

// Runs one attempt with the firmware candidates "here" (the current folder) and
// "beside" (the library's folder) and collects what the user and the log see.
struct Attempt {
    FakeTransport fake;
    TempDir dir;
    Lines messages;
    Lines log;

    // A nullopt argument leaves that folder empty, so its candidate is missing; both folders are
    // created either way. "here" is listed before "beside", which the "current folder first" case
    // relies on, and the 50 ms lock wait bounds the test that holds the lock.
    void run(const std::optional<std::string>& here, const std::optional<std::string>& beside) {
        std::filesystem::create_directory(dir / "here");
        std::filesystem::create_directory(dir / "beside");
        if (here) writeFile(dir / "here/bulkloop.hex", *here);
        if (beside) writeFile(dir / "beside/bulkloop.hex", *beside);
        CardpullSetup setup;
        setup.firmwareCandidates = {dir / "here/bulkloop.hex", dir / "beside/bulkloop.hex"};
        setup.lockPath = dir / "loader.lock";
        // Only the text of each message is kept, so cases compare texts, not captions.
        setup.showMessage = [this](const CardpullMessage& m) { messages.push_back(m.text); };
        setup.log = [this](const std::string& line) { log.push_back(line); };
        setup.pause = fake.recordingPause();
        setup.lockWait = std::chrono::milliseconds(50);
        runCardpullAttempt(fake, setup);
    }

    // Keeps trace lines starting with "control" and drops open, close and pause lines, so cases
    // compare only what was sent.
    Lines controls() const {
        Lines lines;
        for (const auto& line : fake.trace()) {
            if (line.rfind("control", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

// A good load as the fake sees it: 1 written to 0xE600, the record's bytes at its address, then 0
// written to 0xE600.
const Lines kLoadsHere{controlLine(0xE600, {1}), controlLine(0x0010, {0xAA, 0xBB, 0xCC}),
                       controlLine(0xE600, {0})};
const Lines kLoadsBeside{controlLine(0xE600, {1}), controlLine(0x0020, {0xDD}), controlLine(0xE600, {0})};

TEST(Cardpull, ShowsItsMessagesOnlyInTheirCases) {
    const std::string missing = kFirmwareMissingMessage.text;
    const std::string openFailed = kDeviceOpenMessage.text;
    struct Case {
        const char* name;
        int opens;  // how often the device at number 3 opens (1: for the search only); 0: none
        std::optional<std::string> here, beside;
        Lines messages;
        Lines controls;
        const char* logged;  // text expected in the one log line, or nullptr for none
    };
    // A device added with kAlways opens every time, so both the search and the later open succeed.
    const int always = FakeTransport::kAlways;
    const std::vector<Case> cases{
        {"no device, no file", 0, std::nullopt, std::nullopt, {}, {}, nullptr},
        {"no device, a file", 0, kHereHex, std::nullopt, {}, {}, nullptr},
        {"no file", always, std::nullopt, std::nullopt, {missing}, {}, nullptr},
        {"device does not open again", 1, kHereHex, std::nullopt, {openFailed}, {}, nullptr},
        {"no file, device does not open again", 1, std::nullopt, std::nullopt, {missing, openFailed}, {},
         nullptr},
        {"file in the current folder", always, kHereHex, std::nullopt, {}, kLoadsHere, nullptr},
        {"file beside the library only", always, std::nullopt, kBesideHex, {}, kLoadsBeside, nullptr},
        {"current folder first", always, kHereHex, kBesideHex, {}, kLoadsHere, nullptr},
        {"damaged file", always, ":03001000AABBCC00\r\n" + kEndRecord, std::nullopt, {}, {}, "校验和不对"},
        {"empty file", always, "", kBesideHex, {}, {}, "文件是空的"},
        {"end record only", always, kEndRecord + "\r\n", std::nullopt, {}, {}, "没有数据"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Attempt attempt;
        // With opens == 1 the device answers the search but refuses the second open. The "no file,
        // device does not open again" case expects the missing-file message before the open-failed
        // one, so a missing file does not stop the open from being tried. With no device, nothing
        // is said even when the file is missing.
        if (c.opens != 0) attempt.fake.addDevice(3, c.opens);
        attempt.run(c.here, c.beside);
        EXPECT_EQ(attempt.messages, c.messages);
        EXPECT_EQ(attempt.controls(), c.controls);
        if (c.logged == nullptr) {
            EXPECT_EQ(attempt.log, Lines{});
        } else {
            // Exactly one log line must exist before [0] is read. In "empty file" the beside
            // candidate is valid yet nothing is sent, so an empty first file is not passed over.
            ASSERT_EQ(attempt.log.size(), 1u);
            EXPECT_NE(attempt.log[0].find(c.logged), std::string::npos) << attempt.log[0];
        }
        // Whatever happened, no device is left open.
        const auto& trace = attempt.fake.trace();
        if (c.opens == always) {
            EXPECT_EQ(trace.back(), "close 3");
        }
    }
}

// failTransfer(1) fails the second control transfer, the record. The trace stops there with no
// release, and the log names the record's address. Device 0 is still closed last.
TEST(Cardpull, ReportsAFailedTransferAndLeavesTheProcessorHeld) {
    Attempt attempt;
    attempt.fake.addDevice(0);
    attempt.fake.failTransfer(1);
    attempt.run(kHereHex, std::nullopt);
    EXPECT_EQ(attempt.messages, Lines{});
    EXPECT_EQ(attempt.controls(),
              (Lines{controlLine(0xE600, {1}), controlLine(0x0010, {0xAA, 0xBB, 0xCC}) + " fail"}));
    ASSERT_EQ(attempt.log.size(), 1u);
    EXPECT_NE(attempt.log[0].find("0x0010"), std::string::npos) << attempt.log[0];
    EXPECT_EQ(attempt.fake.trace().back(), "close 0");
}

TEST(Cardpull, GivesWayToAnotherLoaderAndTouchesNothing) {
    Attempt attempt;
    attempt.fake.addDevice(0);
    // The lock is held through this name for the whole run; the attempt then touches no device at
    // all, not even the search, and logs one line.
    const auto other = LoaderLock::acquire(attempt.dir / "loader.lock", std::chrono::milliseconds(0));
    ASSERT_NE(other, nullptr);
    attempt.run(kHereHex, std::nullopt);
    EXPECT_EQ(attempt.fake.trace(), Lines{});
    ASSERT_EQ(attempt.log.size(), 1u);
    EXPECT_NE(attempt.log[0].find("另一个加载程序正在使用读卡器"), std::string::npos) << attempt.log[0];
}

// Without an exported hook the sink writes "cardpull: ", the caption, a full-width colon and the
// text to standard error. The missing-file text, padded with spaces in the library test, appears
// here without them.
TEST(Cardpull, MessagesGoToStandardErrorWithoutAHostHook) {
    ::testing::internal::CaptureStderr();
    hostMessageSink()(kFirmwareMissingMessage);
    hostMessageSink()(kDeviceOpenMessage);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cardpull: usb文件位置错误：USB设备所需的HEX文件不存在！\n"
              "cardpull: usb打开错误：CF卡设备打开失败！\n");
}

}  // namespace
}  // namespace usbloader
