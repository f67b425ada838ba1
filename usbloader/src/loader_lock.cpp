#include "loader_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "user_paths.h"

namespace usbloader {
namespace {

constexpr std::chrono::milliseconds kRetryStep{10};

}  // namespace

std::filesystem::path defaultLockPath() {
    if (auto runtime = userRuntimeFolder()) return *runtime / (std::string(kSuiteFolder) + "-usbloader.lock");
    // $TMPDIR naming no folder: /tmp.
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) temporary = "/tmp";
    return temporary / (std::string(kSuiteFolder) + "-usbloader-" + std::to_string(::geteuid()) + ".lock");
}

namespace {

// Whether `path` names the file open as `fd` (not removed, not replaced).
bool namesOpenFile(const std::filesystem::path& path, int fd) {
    struct stat atPath {};
    struct stat open {};
    return ::lstat(path.c_str(), &atPath) == 0 && ::fstat(fd, &open) == 0 && atPath.st_dev == open.st_dev &&
           atPath.st_ino == open.st_ino;
}

}  // namespace

std::unique_ptr<LoaderLock> LoaderLock::acquire(const std::filesystem::path& path,
                                                std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return nullptr;
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
            ::close(fd);
            return nullptr;
        }
        bool locked = false;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                locked = true;
                break;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(kRetryStep);
        }
        if (!locked) {
            ::close(fd);
            return nullptr;
        }
        if (namesOpenFile(path, fd)) return std::unique_ptr<LoaderLock>(new LoaderLock(fd, path));
        // The holder we waited for removed the file as it let go: the lock
        // is that of whatever file the path names now.
        ::close(fd);
    }
}

LoaderLock::~LoaderLock() {
    // Removed while still held: nobody can take the lock of a file that is
    // about to go.
    ::unlink(path_.c_str());
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

}  // namespace usbloader
