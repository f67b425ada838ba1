/*
 * Tests downloadHexImage, describeDownload and findEzusbDevice against FakeTransport, whose trace
 * lists opens, closes, pauses and control transfers in order. A download writes 1 to 0xE600, sends
 * each record in order, then writes 0 to 0xE600, with a 10 ms pause before the first write and
 * before the last. failTransfer(n) makes the n-th control transfer, counted from 0, fail. This
 * lets each stop point be checked for its status, record index and address. The search tests show
 * which device numbers are tried and which is returned.
 */
#include "firmware_download.h"

#include <gtest/gtest.h>

#include "fake_transport.h"

namespace usbloader {
namespace {

using testing::controlLine;
using testing::FakeTransport;
using Lines = std::vector<std::string>;

// Record index 1, at 0x0080, is the one the failure cases hit.
HexImage threeRecords() {
    return HexImage{{{0x0000, {0x02, 0x00, 0x80}}, {0x0080, {0xE4}}, {0x1000, {0x11, 0x22}}}};
}

TEST(FirmwareDownload, HoldsWritesEveryRecordInOrderThenReleases) {
    FakeTransport fake;
    fake.addDevice(0);
    ASSERT_TRUE(fake.open(0));
    // The device is opened beforehand; downloadHexImage only sends, which is why "open 0" heads
    // the trace.
    const DownloadResult result = downloadHexImage(fake, threeRecords(), fake.recordingPause());
    EXPECT_EQ(result.status, DownloadStatus::Loaded);
    EXPECT_EQ(fake.trace(), (Lines{
                                "open 0",
                                "pause 10ms",
                                controlLine(0xE600, {0x01}),
                                controlLine(0x0000, {0x02, 0x00, 0x80}),
                                controlLine(0x0080, {0xE4}),
                                controlLine(0x1000, {0x11, 0x22}),
                                "pause 10ms",
                                controlLine(0xE600, {0x00}),
                            }));
}

TEST(FirmwareDownload, StopsAtTheFirstRefusedRequest) {
    struct Case {
        const char* name;
        std::size_t failingTransfer;
        DownloadStatus status;
        std::size_t record;
        std::uint16_t address;
        std::size_t transfersTried;
    };
    // Transfer 0 is the hold, 1 to 3 the records, 4 the release. Failing transfer 2 hits record
    // index 1 at 0x0080 after three tries; for hold and release, record and address stay 0.
    const std::vector<Case> cases{
        {"hold", 0, DownloadStatus::HoldFailed, 0, 0, 1},
        {"second record", 2, DownloadStatus::RecordFailed, 1, 0x0080, 3},
        {"release", 4, DownloadStatus::ReleaseFailed, 0, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransport fake;
        fake.addDevice(0);
        fake.failTransfer(c.failingTransfer);
        ASSERT_TRUE(fake.open(0));
        const DownloadResult result = downloadHexImage(fake, threeRecords(), fake.recordingPause());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.record, c.record);
        EXPECT_EQ(result.address, c.address);
        Lines controls;
        for (const auto& line : fake.trace()) {
            if (line.rfind("control", 0) == 0) controls.push_back(line);
        }
        ASSERT_EQ(controls.size(), c.transfersTried);
        // The last transfer tried is always the failed one: nothing is sent after a refusal.
        EXPECT_NE(controls.back().find(" fail"), std::string::npos);
        // Once a record failed the processor is never released.
        if (c.status == DownloadStatus::RecordFailed) {
            // The trace ends on the failed record, with no pause and no release after it.
            EXPECT_EQ(fake.trace().back(), controlLine(0x0080, {0xE4}) + " fail");
        }
    }
}

TEST(FirmwareDownload, DescribesAFailedRecordByNumberAndAddress) {
    // The text counts records from 1, so index 1 is described as record 2, along with its address
    // in hex.
    const std::string text = describeDownload({DownloadStatus::RecordFailed, 1, 0x0080});
    EXPECT_NE(text.find("第 2 条记录"), std::string::npos) << text;
    EXPECT_NE(text.find("0x0080"), std::string::npos) << text;
}

// Number 2 is found, opened and closed again; number 5 is never tried.
TEST(FirmwareDownload, SearchStopsAtTheLowestAnsweringNumber) {
    FakeTransport fake;
    fake.addDevice(2);
    fake.addDevice(5);
    EXPECT_EQ(findEzusbDevice(fake), 2);
    EXPECT_EQ(fake.trace(), (Lines{"open 0 fail", "open 1 fail", "open 2", "close 2"}));
}

// Numbers 0 to 31 are tried and fail, so a device at 32 is out of reach and -1 comes back after 32
// failed opens.
TEST(FirmwareDownload, SearchTriesThirtyTwoNumbers) {
    FakeTransport fake;
    fake.addDevice(32);
    EXPECT_EQ(findEzusbDevice(fake), -1);
    ASSERT_EQ(fake.trace().size(), 32u);
    EXPECT_EQ(fake.trace().back(), "open 31 fail");
}

}  // namespace
}  // namespace usbloader
