// camlink: the background loader of the card reader's firmware.
#include <cstdio>
#include <cstring>
#include <memory>

#include "camlink_server.h"
#include "device_ids.h"
#include "firmware_file.h"
#include "libusb_transport.h"

int main(int argc, char** argv) {
    using namespace usbloader;
    CamlinkSetup setup;
    setup.program = runningProgramPath();
    // USBLOADER_PROGRAM_TO_DATA: the installed suite's firmware folder as seen
    // from the program's folder.
    setup.firmwareFolders = firmwareFolders(setup.program.parent_path(), USBLOADER_PROGRAM_TO_DATA);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        // The suite's programs speak Chinese, whatever the desktop's language.
        std::printf("用法：camlink                 把 %s 写入读卡器：每秒试一次，\n"
                    "                              直到收到 SIGTERM 或 SIGINT\n"
                    "      camlink -RegServer      写入注册记录后退出\n"
                    "      camlink -UnregServer    删除注册记录后退出\n"
                    "      camlink --help          显示这段说明\n"
                    "\n"
                    "%s 从下列文件夹中第一个有这个文件的文件夹读取：\n",
                    kFirmwareFileName, kFirmwareFileName);
        for (const auto& folder : setup.firmwareFolders) std::printf("  %s\n", folder.c_str());
        return 0;
    }
    setup.makeTransport = [] { return std::make_unique<LibusbTransport>(loadEzusbIds("camlink")); };
    return camlinkMain(argc, argv, setup);
}
