// camlink over the recording fake transport, for the process tests. It writes
// the fake's trace to standard output.
//   CAMLINK_FAKE_DEVICES   comma-separated device numbers that answer
//   CAMLINK_FAKE_FIRMWARE_FOLDERS  the folders to look for the firmware file in,
//                                  separated by ':' (default: the current folder)
//   CAMLINK_FAKE_FAIL_TRANSFER     the 0-based index of a control transfer that fails
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "camlink_server.h"
#include "fake_transport.h"

int main(int argc, char** argv) {
    using namespace usbloader;
    const char* devices = std::getenv("CAMLINK_FAKE_DEVICES");
    const char* folders = std::getenv("CAMLINK_FAKE_FIRMWARE_FOLDERS");
    const char* failTransfer = std::getenv("CAMLINK_FAKE_FAIL_TRANSFER");
    CamlinkSetup setup;
    setup.program = runningProgramPath();
    std::istringstream folderList(folders != nullptr ? folders : ".");
    for (std::string folder; std::getline(folderList, folder, ':');) setup.firmwareFolders.emplace_back(folder);
    const std::string failAt = failTransfer != nullptr ? failTransfer : "";
    setup.makeTransport = [list = std::string(devices != nullptr ? devices : ""), failAt] {
        auto fake = std::make_unique<testing::FakeTransport>();
        std::istringstream numbers(list);
        for (std::string number; std::getline(numbers, number, ',');) {
            if (!number.empty()) fake->addDevice(std::stoi(number));
        }
        if (!failAt.empty()) fake->failTransfer(std::stoul(failAt));
        fake->traceTo(stdout);
        return fake;
    };
    return camlinkMain(argc, argv, setup);
}
