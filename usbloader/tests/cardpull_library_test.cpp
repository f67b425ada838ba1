// libcardpull.so as the report designer loads it.
#include <algorithm>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "cardpull_attempt.h"
#include "test_path.h"
#include "test_support.h"

namespace {

// Each (text, caption) pair that the loaded library hands to cardpull_message_hook, in call order.
std::vector<std::pair<std::string, std::string>> hookCalls;

}  // namespace

// The host's message hook, exported from this executable.
extern "C" __attribute__((visibility("default"))) void cardpull_message_hook(const char* text,
                                                                             const char* caption) {
    hookCalls.emplace_back(text, caption);
}

namespace usbloader {
namespace {

using testing::TempDir;

// Runs nm -D --defined-only on the library and collects each symbol name; if popen fails the
// pointer is null and the list comes back empty.
std::vector<std::string> definedDynamicSymbols(const std::string& library) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        ::popen(("nm -D --defined-only '" + library + "'").c_str(), "r"), ::pclose);
    std::vector<std::string> names;
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        // Absolute symbols (type A) are skipped, and %255s keeps a name within the buffer.
        char type = 0;
        char name[256];
        // "<address> <type> <name>"
        if (std::sscanf(line, "%*s %c %255s", &type, name) == 2 && type != 'A') names.emplace_back(name);
    }
    return names;
}

// Compares the sorted list whole, so any extra or missing exported symbol fails the test.
TEST(CardpullLibrary, ExportsItsInterfaceOnly) {
    std::vector<std::string> names =
        definedDynamicSymbols(suite::test::testPath(USBLOADER_CARDPULL));
    std::sort(names.begin(), names.end());
    // CMydll::CMydll() (both constructor symbols), CMydll::operator=, fnMydll, nMydll.
    EXPECT_EQ(names, (std::vector<std::string>{"_ZN6CMydllC1Ev", "_ZN6CMydllC2Ev",
                                               "_ZN6CMydllaSERKS_", "fnMydll", "nMydll"}));
}

// An empty ezusb-ids file makes the device list empty, and the working directory holds no
// bulkloop.hex. fnMydll must still return 42 with nothing on standard error and no hook call, so
// these cases stay silent inside the library.
TEST(CardpullLibrary, ReturnsFortyTwoQuietlyWithoutACardReader) {
    TempDir dir;
    std::filesystem::create_directories(dir / "kestrelworksA");
    testing::writeFile(dir / "kestrelworksA/ezusb-ids", "");  // no device can match
    testing::ScopedEnv env;
    env.set("XDG_CONFIG_HOME", dir.path().string());
    env.set("XDG_RUNTIME_DIR", dir.path().string());
    const auto previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());  // and no firmware file here

    void* library =
        ::dlopen(suite::test::testPath(USBLOADER_CARDPULL).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // The cast fixes fnMydll as taking no arguments and returning int.
    const auto fnMydll = reinterpret_cast<int (*)()>(::dlsym(library, "fnMydll"));
    ASSERT_NE(fnMydll, nullptr);
    hookCalls.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fnMydll(), 42);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(hookCalls.empty());
    // A return of 0 means dlclose succeeded.
    EXPECT_EQ(::dlclose(library), 0);
    std::filesystem::current_path(previousFolder);
}

// This executable exports cardpull_message_hook, so the sink passes text and caption to it as they
// are, padding included, and writes nothing to standard error.
TEST(CardpullLibrary, MessagesReachTheHostHook) {
    hookCalls.clear();
    ::testing::internal::CaptureStderr();
    hostMessageSink()(kFirmwareMissingMessage);
    hostMessageSink()(kDeviceOpenMessage);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(hookCalls,
              (std::vector<std::pair<std::string, std::string>>{
                  {"    USB设备所需的HEX文件不存在！        ", "usb文件位置错误"},
                  {"CF卡设备打开失败！", "usb打开错误"}}));
}

}  // namespace
}  // namespace usbloader
