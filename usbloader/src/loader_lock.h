// The advisory lock that keeps two loaders (Camlink, Cardpull) from writing into
// a card reader at the same time. Every attempt, from the device search to the
// release of the processor, runs under it.
#ifndef USBLOADER_LOADER_LOCK_H
#define USBLOADER_LOADER_LOCK_H

#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

namespace usbloader {

// $XDG_RUNTIME_DIR/kestrelworksA-usbloader.lock; without a runtime folder
// (a session without one, a root shell) kestrelworksA-usbloader-<uid>.lock in
// the temporary folder ($TMPDIR, else /tmp, also when $TMPDIR is no
// folder), so that every user has a lock of their own there.
std::filesystem::path defaultLockPath();

// The lock file exists only while somebody holds the lock: the holder
// removes it before letting go, so that no loader leaves a file behind in
// the temporary folder. A loader that was waiting on the removed file finds
// it gone from its folder once it holds it, and starts over on the file
// now at the path.
class LoaderLock {
public:
    // Takes the lock, waiting up to `wait` for another holder to let go. Null
    // when the lock file cannot be made, is not a file of this user's own (one
    // left in a shared folder by somebody else), or the wait ran out.
    static std::unique_ptr<LoaderLock> acquire(const std::filesystem::path& path,
                                               std::chrono::milliseconds wait);
    // Removes the lock file and lets go.
    ~LoaderLock();
    LoaderLock(const LoaderLock&) = delete;
    LoaderLock& operator=(const LoaderLock&) = delete;

private:
    LoaderLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::filesystem::path path_;
};

}  // namespace usbloader

#endif
