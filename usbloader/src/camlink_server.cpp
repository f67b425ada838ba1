#include "camlink_server.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "firmware_download.h"
#include "firmware_file.h"
#include "loader_lock.h"
#include "system_error_text.h"
#include "user_paths.h"

namespace usbloader {
namespace {

constexpr const char* kAppId = "{25CA62A0-AA2C-4297-AA85-7FFA19A22C9D}";
constexpr const char* kTypeLibId = "{A220C720-C376-49E1-826D-414D25FAD591}";
constexpr const char* kRecordName = "Camlink.appid";

bool equalsIgnoringCase(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) && ::strncasecmp(a.data(), b, a.size()) == 0;
}

void report(const std::string& line) { std::fprintf(stderr, "camlink: %s\n", line.c_str()); }

// Waits until `deadline` or a blocked SIGINT/SIGTERM; true when one came.
bool waitForStop(const sigset_t& stopSignals, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto wait = std::max(left, std::chrono::nanoseconds::zero());
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                         static_cast<long>(wait.count() % 1000000000)};
        const int signal = ::sigtimedwait(&stopSignals, nullptr, &timeout);
        if (signal >= 0) return true;
        if (errno == EAGAIN) return false;
        // EINTR: another signal; wait on until the deadline.
    }
}

// Writes text into a file made anew at path (never one that is there); 0,
// or the errno value of what failed.
int writeNewFile(const std::filesystem::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int cause = 0;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            cause = n < 0 ? errno : ENOSPC;  // a write that takes nothing: no room
            break;
        }
        done += static_cast<size_t>(n);
    }
    // On the disk before the rename puts it in place: a power loss after
    // the rename must not find an empty record where the last one stood.
    if (cause == 0 && ::fsync(fd) != 0) cause = errno;
    if (::close(fd) != 0 && cause == 0) cause = errno;
    return cause;
}

// The rename itself made lasting.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The record is written as "<record>.new" and renamed over the record: a
// registration killed between the two leaves the record as it was, and
// the next registration or the unregistration removes what it left.
std::filesystem::path temporaryRecord(const std::filesystem::path& record) { return record.string() + ".new"; }

int runServer(const CamlinkSetup& setup, const sigset_t& stopSignals) {
    const std::unique_ptr<Transport> transport = setup.makeTransport();
    const std::filesystem::path lockPath = defaultLockPath();
    CamlinkAttempt last;
    bool missingReported = false;
    auto next = std::chrono::steady_clock::now() + kCamlinkPeriod;
    while (!waitForStop(stopSignals, next)) {
        CamlinkAttempt attempt = attemptCamlinkDownload(*transport, setup.firmwareFolders, lockPath);
        // Problems are logged once, not every second while they last; a
        // missing file once until a file turns up.
        if (attempt.outcome == CamlinkOutcome::NoFile) {
            if (!missingReported) report(attempt.detail);
            missingReported = true;
        } else if (attempt.outcome != CamlinkOutcome::Busy && attempt.outcome != CamlinkOutcome::NoDevice) {
            missingReported = false;
        }
        const bool problem = attempt.outcome == CamlinkOutcome::BadFile ||
                             attempt.outcome == CamlinkOutcome::DownloadFailed;
        if (problem && (attempt.outcome != last.outcome || attempt.detail != last.detail)) {
            report(attempt.detail);
        }
        last = std::move(attempt);
        // Attempts never pile up: a late one moves the next a whole period on.
        next += kCamlinkPeriod;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now + kCamlinkPeriod;
    }
    return 0;
}

}  // namespace

ServerSwitch findServerSwitch(std::string_view commandLine) {
    for (auto pos = commandLine.find_first_of("-/"); pos != std::string_view::npos;
         pos = commandLine.find_first_of("-/", pos + 1)) {
        const std::string_view rest = commandLine.substr(pos + 1);
        if (equalsIgnoringCase(rest, "UnregServer")) return ServerSwitch::Unregister;
        if (equalsIgnoringCase(rest, "RegServer")) return ServerSwitch::Register;
    }
    return ServerSwitch::None;
}

std::string joinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        line += argv[i];
    }
    return line;
}

std::optional<std::filesystem::path> registrationRecordPath() {
    if (auto folder = userDataFolder()) return *folder / kRecordName;
    return std::nullopt;
}

int registerServer(const std::filesystem::path& program) {
    const auto path = registrationRecordPath();
    if (!path) {
        report("无法注册：XDG_DATA_HOME 和 HOME 都没有设置");
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(path->parent_path(), error);
    const std::filesystem::path temporary = temporaryRecord(*path);
    {
        std::ostringstream text;
        text << "[Camlink]\n"
             << "AppID=" << kAppId << "\n"
             << "Name=Camlink\n"
             << "Program=" << program.string() << "\n"
             << "TypeLib=" << kTypeLibId << "\n"
             << "TypeLibVersion=1.0\n"
             << "TypeLibHelp=Camlink 1.0 Type Library\n";
        // A new file: whatever an earlier run left under that name (or
        // anything else put there, a pipe would hold the write) goes first.
        std::filesystem::remove(temporary, error);
        if (const int cause = writeNewFile(temporary, text.str()); cause != 0) {
            report("无法写入 " + temporary.string() + "：" + systemErrorText(cause));
            std::filesystem::remove(temporary, error);
            return 1;
        }
    }
    std::filesystem::rename(temporary, *path, error);
    if (error) {
        report("无法写入 " + path->string() + "：" + systemErrorText(error.value()));
        std::filesystem::remove(temporary, error);
        return 1;
    }
    syncFolder(path->parent_path());
    return 0;
}

int unregisterServer() {
    const auto path = registrationRecordPath();
    if (!path) return 0;  // nowhere to be registered
    std::error_code error;
    std::filesystem::remove(temporaryRecord(*path), error);
    std::filesystem::remove(*path, error);
    if (error) {
        report("无法删除 " + path->string() + "：" + systemErrorText(error.value()));
        return 1;
    }
    return 0;
}

CamlinkAttempt attemptCamlinkDownload(Transport& transport,
                                      std::span<const std::filesystem::path> firmwareFolders,
                                      const std::filesystem::path& lockPath) {
    const auto lock = LoaderLock::acquire(lockPath, std::chrono::milliseconds::zero());
    if (!lock) return {CamlinkOutcome::Busy, {}};

    const int device = findEzusbDevice(transport);
    if (device < 0) return {CamlinkOutcome::NoDevice, {}};

    const FirmwareFile file = loadFirmwareFile(firmwareCandidates(firmwareFolders));
    if (file.status == FirmwareFileStatus::Missing) {
        return {CamlinkOutcome::NoFile, firmwareMissing(firmwareFolders)};
    }
    if (file.status == FirmwareFileStatus::Invalid) return {CamlinkOutcome::BadFile, firmwareRefusal(file)};

    DeviceCloser closer(transport);
    if (!transport.open(device)) return {CamlinkOutcome::OpenFailed, {}};
    const DownloadResult result = downloadHexImage(transport, file.image);
    if (result.status != DownloadStatus::Loaded) {
        return {CamlinkOutcome::DownloadFailed, downloadFailure(device, result)};
    }
    return {CamlinkOutcome::Loaded, {}};
}

int camlinkMain(int argc, const char* const* argv, const CamlinkSetup& setup) {
    sigset_t stopSignals;
    ::sigemptyset(&stopSignals);
    ::sigaddset(&stopSignals, SIGINT);
    ::sigaddset(&stopSignals, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    switch (findServerSwitch(joinCommandLine(argc, argv))) {
        case ServerSwitch::Register:
            return registerServer(setup.program);
        case ServerSwitch::Unregister:
            return unregisterServer();
        case ServerSwitch::None:
            break;
    }
    return runServer(setup, stopSignals);
}

std::filesystem::path runningProgramPath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace usbloader
