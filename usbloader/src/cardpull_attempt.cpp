/*
 * Runs one firmware download for the library entry under the loaders' lock, reporting through the
 * two callbacks of CardpullSetup, and builds the default message callback. runCardpullAttempt
 * holds the lock throughout, finds a device number with findEzusbDevice, loads the firmware, then
 * opens the device again under a DeviceCloser before downloading. hostMessageSink supplies the
 * showMessage callback: either the host's exported hook or a line on standard error.
 */
#include "cardpull_attempt.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "firmware_file.h"
#include "loader_lock.h"

namespace usbloader {

const CardpullMessage kFirmwareMissingMessage{"    USB设备所需的HEX文件不存在！        ",
                                              "usb文件位置错误"};
const CardpullMessage kDeviceOpenMessage{"CF卡设备打开失败！", "usb打开错误"};

namespace {

using MessageHook = void (*)(const char* text, const char* caption);
constexpr const char* kMessageHookName = "cardpull_message_hook";

}  // namespace

void runCardpullAttempt(Transport& transport, const CardpullSetup& setup) {
    // The lock is held until the function returns, so it covers the search, the second open and
    // the download alike.
    const auto lock = LoaderLock::acquire(setup.lockPath, setup.lockWait);
    if (!lock) {
        setup.log("另一个加载程序正在使用读卡器，这次不写入固件");
        return;
    }

    const int device = findEzusbDevice(transport);
    if (device < 0) return;

    const FirmwareFile firmware = loadFirmwareFile(setup.firmwareCandidates);
    if (firmware.status == FirmwareFileStatus::Missing) setup.showMessage(kFirmwareMissingMessage);
    if (firmware.status == FirmwareFileStatus::Invalid) {
        setup.log(firmwareRefusal(firmware));
    }

    DeviceCloser closer(transport);
    if (!transport.open(device)) {
        setup.showMessage(kDeviceOpenMessage);
        return;
    }
    // A missing or invalid file still gets this far, so the open is tried and its failure shown,
    // but nothing is sent.
    if (firmware.status != FirmwareFileStatus::Loaded) return;
    const DownloadResult result = downloadHexImage(transport, firmware.image, setup.pause);
    if (result.status != DownloadStatus::Loaded) {
        setup.log(downloadFailure(device, result));
    }
}

std::function<void(const CardpullMessage&)> hostMessageSink() {
    // Looked up on every call: the host may be any program that loads us.
    void* symbol = ::dlsym(RTLD_DEFAULT, kMessageHookName);
    if (symbol != nullptr) {
        const auto hook = reinterpret_cast<MessageHook>(symbol);
        return [hook](const CardpullMessage& message) { hook(message.text, message.caption); };
    }
    return [](const CardpullMessage& message) {
        // The padding that centres the text in a message box is dropped here.
        std::string_view text = message.text;
        // Trimming "  ab  ": two leading spaces go, giving "ab  ". Then find_last_not_of gives 1,
        // so 4 - 2 = 2 characters are removed, leaving "ab". An all-space text becomes empty, npos
        // + 1 wraps to 0, and nothing more is removed.
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        text.remove_suffix(text.size() - std::min(text.find_last_not_of(' ') + 1, text.size()));
        std::fprintf(stderr, "cardpull: %s：%.*s\n", message.caption, static_cast<int>(text.size()),
                     text.data());
    };
}

}  // namespace usbloader
