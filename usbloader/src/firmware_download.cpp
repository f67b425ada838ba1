/*
 * Carries out the controller download over a Transport. It finds a device number that opens, then
 * writes a HexImage record by record between the hold and the release of the CPU control register,
 * and turns the DownloadResult into log text. The pause comes from the caller and is sleepPause by
 * default.
 */
#include "firmware_download.h"

#include <array>
#include <cstdio>
#include <thread>

namespace usbloader {
namespace {

bool writeCpuControl(Transport& transport, std::uint8_t value, const Pause& pause) {
    // The settle time comes before the write, so the hold and the release each wait
    // kCpuControlSettle first.
    pause(kCpuControlSettle);
    const std::array<std::uint8_t, 1> data{value};
    return transport.controlOut(kFirmwareLoadRequest, kCpuControlRegister, 0, data);
}

}  // namespace

void sleepPause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

int findEzusbDevice(Transport& transport) {
    for (int number = 0; number < kDeviceNumbers; ++number) {
        if (transport.open(number)) {
            transport.close();
            return number;
        }
    }
    return -1;
}

DownloadResult downloadHexImage(Transport& transport, const HexImage& image, const Pause& pause) {
    if (!writeCpuControl(transport, 1, pause)) return {DownloadStatus::HoldFailed};
    // Records go out in image order, each to its own address. The index of the first refused
    // record is returned, and the release is never sent after it.
    for (std::size_t i = 0; i < image.records.size(); ++i) {
        const HexRecord& record = image.records[i];
        if (!transport.controlOut(kFirmwareLoadRequest, record.address, 0, record.data)) {
            return {DownloadStatus::RecordFailed, i, record.address};
        }
    }
    if (!writeCpuControl(transport, 0, pause)) return {DownloadStatus::ReleaseFailed};
    return {DownloadStatus::Loaded};
}

std::string describeDownload(const DownloadResult& result) {
    switch (result.status) {
        case DownloadStatus::Loaded:
            return "固件已写入";
        case DownloadStatus::HoldFailed:
            return "控制器不接受复位保持命令，什么也没有写入";
        case DownloadStatus::RecordFailed: {
            char text[160];
            // The index is shown counting from 1: record index 2 at address 0x0100 is reported as
            // number 3 with 0x0100.
            std::snprintf(text, sizeof text, "第 %zu 条记录（地址 0x%04X）未被接受，控制器保持在复位状态",
                          result.record + 1, static_cast<unsigned>(result.address));
            return text;
        }
        case DownloadStatus::ReleaseFailed:
            return "控制器不接受解除复位命令";
    }
    return "未知的写入结果";
}

std::string downloadFailure(int device, const DownloadResult& result) {
    return "读卡器 " + std::to_string(device) + "：" + describeDownload(result);
}

}  // namespace usbloader
