#include "platform/run_folder.h"

#include "platform/file_names.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kRandomLength = 6; // as mkdtemp makes them
// A maker whose lock file a sweeper took meanwhile tries a new folder; a
// few times at most.
constexpr int kMakeAttempts = 8;
// Longer than making a folder and its lock file can take.
constexpr std::time_t kMakingSeconds = 60;

bool IsAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int LockWaitingForSweeper(int fd)
{
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Whether fd (open, locked) is still the lock file named in its folder:
// a sweeper unlinks it, last, before it lets go of it.
bool StillLinked(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Everything in folder but its lock file, without following links.
void RemoveContentsBesideLock(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != RunFolder::kLockName)
                names.push_back(name);
        }
        ::closedir(dir);
    }
    for (const std::string& name : names) {
        std::error_code ignored;
        std::filesystem::remove_all(folder + '/' + name, ignored);
    }
}

// A dead run's folder at path, checked and removed: false (nothing touched)
// unless it is one (see the header).
bool RemoveIfDead(const std::string& path)
{
    const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat st {};
    const bool ours = ::fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    const int lock = ours ? ::openat(dir, RunFolder::kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    ::close(dir);
    if (lock < 0)
        return false;
    bool removed = false;
    struct stat lockStat {};
    if (::fstat(lock, &lockStat) == 0 && S_ISREG(lockStat.st_mode) && lockStat.st_uid == ::geteuid() &&
        ::flock(lock, LOCK_EX | LOCK_NB) == 0 && StillLinked(lock)) {
        // Held from here to the end: a maker that opened this lock file
        // waits, then finds it gone and makes another folder.
        RemoveContentsBesideLock(path);
        ::unlink((path + '/' + RunFolder::kLockName).c_str());
        removed = ::rmdir(path.c_str()) == 0;
    }
    ::close(lock);
    return removed;
}

// A hidden folder no run is making any more: a folder of this user's not
// changed for longer than a making takes. One being made is left alone even
// while its lock is still free (its maker has not taken it yet).
bool MadeLongAgo(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           std::time(nullptr) - st.st_mtime >= kMakingSeconds;
}

} // namespace

bool IsRunFolderName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + 1 + kRandomLength || name.compare(0, prefix.size(), prefix) != 0 ||
        name[prefix.size()] != '-')
        return false;
    for (std::size_t i = prefix.size() + 1; i < name.size(); ++i) {
        if (!IsAsciiLetterOrDigit(name[i]))
            return false;
    }
    return true;
}

RunFolder::RunFolder(const QString& prefix)
    : RunFolder(EncodeFileName(QDir::tempPath()).toStdString(), EncodeFileName(prefix).toStdString())
{
}

RunFolder::RunFolder(const std::string& parent, const std::string& prefix) { make(parent, prefix); }

void RunFolder::make(const std::string& parent, const std::string& prefix)
{
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        // Made under a hidden name, its lock taken, then put under its own
        // name: a kill at any moment leaves either no folder of the run's
        // name or one whose lock dies with the run.
        std::string staging = parent + "/." + prefix + '-' + std::string(kRandomLength, 'X');
        // mkdtemp makes the folder with mode 0700.
        if (::mkdtemp(staging.data()) == nullptr)
            return;
        const std::string name = parent + '/' + staging.substr(parent.size() + 2);
        const int fd =
            ::open((staging + '/' + kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            ::rmdir(staging.c_str());
            if (errno == ENOENT)
                continue; // a sweep took the hidden folder before its lock was in
            return;
        }
        if (LockWaitingForSweeper(fd) == 0 && StillLinked(fd) &&
            ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            m_path = name;
            m_lock = fd;
            return;
        }
        // The name is taken, or a sweep took the folder before the lock was
        // ours.
        ::close(fd);
        ::unlink((staging + '/' + kLockName).c_str());
        ::rmdir(staging.c_str());
    }
}

RunFolder::~RunFolder()
{
    if (m_lock < 0)
        return;
    // Emptied while the lock is held: a sweep meanwhile leaves it alone.
    RemoveContentsBesideLock(m_path);
    ::unlink((m_path + '/' + kLockName).c_str());
    ::rmdir(m_path.c_str());
    ::close(m_lock);
}

QString RunFolder::path() const { return DecodeFileName(m_path); }

QString RunFolder::filePath(const QString& name) const
{
    return m_path.empty() ? QString() : path() + QLatin1Char('/') + name;
}

int SweepDeadRunFolders(const std::string& parent, const std::string& prefix)
{
    std::vector<std::string> candidates;
    std::vector<std::string> staging;
    if (DIR* dir = ::opendir(parent.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (IsRunFolderName(entry->d_name, prefix))
                candidates.push_back(parent + '/' + entry->d_name);
            else if (entry->d_name[0] == '.' && IsRunFolderName(entry->d_name + 1, prefix))
                staging.push_back(parent + '/' + entry->d_name);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const std::string& path : candidates)
        removed += RemoveIfDead(path) ? 1 : 0;
    // A hidden folder is a run's only while it is being made: once older
    // than any making takes, with a free lock it is a dead run's, and
    // without one (killed before its lock was in) it is empty (rmdir removes
    // nothing else).
    for (const std::string& path : staging)
        removed += MadeLongAgo(path) && (RemoveIfDead(path) || ::rmdir(path.c_str()) == 0) ? 1 : 0;
    return removed;
}

int SweepDeadRunFolders(const QString& prefix)
{
    return SweepDeadRunFolders(EncodeFileName(QDir::tempPath()).toStdString(), EncodeFileName(prefix).toStdString());
}

} // namespace platform
