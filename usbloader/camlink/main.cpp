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
        std::printf("usage: camlink                 load %s into the card reader,\n"
                    "                               trying once a second until SIGTERM or SIGINT\n"
                    "       camlink -RegServer      write the registration record, exit\n"
                    "       camlink -UnregServer    remove it, exit\n"
                    "\n"
                    "%s is taken from the first of these folders that holds one:\n",
                    kFirmwareFileName, kFirmwareFileName);
        for (const auto& folder : setup.firmwareFolders) std::printf("  %s\n", folder.c_str());
        return 0;
    }
    setup.makeTransport = [] { return std::make_unique<LibusbTransport>(loadEzusbIds("camlink")); };
    return camlinkMain(argc, argv, setup);
}
