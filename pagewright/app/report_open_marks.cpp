#include "report_open_marks.h"
#include "platform/file_names.h"

#include "platform/system_error_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the mark at path without waiting on what stands there (only a
// regular file of this user's is a mark). -1 with errno set otherwise.
int OpenMark(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A shared lock on the mark at path, on the file that is there once the
// lock is held: a holder letting go may remove the mark while this one
// waits for its lock. -1 with errno set when it cannot be taken.
int TakeMark(const QByteArray& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = OpenMark(path, O_RDWR | O_CREAT);
        if (fd < 0)
            return -1;
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_SH)) != 0 && errno == EINTR) {}
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && SameFile(held, named))
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The shared locks one claim holds; letting go removes each mark that no
// other instance holds (an exclusive lock is then free to take).
struct HeldMarks {
    std::vector<std::pair<int, QByteArray>> marks;

    HeldMarks() = default;
    HeldMarks(const HeldMarks&) = delete;
    HeldMarks& operator=(const HeldMarks&) = delete;
    ~HeldMarks()
    {
        for (const auto& [fd, path] : marks) {
            struct stat held {};
            struct stat named {};
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                ::lstat(path.constData(), &named) == 0 && SameFile(held, named))
                ::unlink(path.constData());
            ::close(fd);
        }
    }
};

} // namespace

ReportOpenMarks::ReportOpenMarks(const QString& stateFolder)
    : m_folder(QDir::cleanPath(stateFolder + QStringLiteral("/open")))
{
}

QStringList ReportOpenMarks::MarkPaths(const QString& path) const
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QDir folder(m_folder);
    QStringList marks{folder.filePath(QString::fromLatin1(hash) + QStringLiteral(".lock"))};
    struct stat st {};
    if (::stat(platform::EncodeFileName(path).constData(), &st) == 0)
        marks << folder.filePath(
            QStringLiteral("id-%1-%2.lock").arg(quint64(st.st_dev), 0, 16).arg(quint64(st.st_ino), 0, 16));
    return marks;
}

std::shared_ptr<void> ReportOpenMarks::Claim(const QString& path, QString* problem) const
{
    if (path.isEmpty())
        return nullptr;
    const auto fail = [problem](int error) -> std::shared_ptr<void> {
        if (problem != nullptr)
            *problem = platform::SystemErrorText(error);
        return nullptr;
    };
    if (!QDir().mkpath(m_folder)) {
        // Once more by hand, for the system's cause.
        const int made = ::mkdir(platform::EncodeFileName(m_folder).constData(), 0700);
        return fail(made == 0 || errno == EEXIST ? ENOTDIR : errno);
    }
    auto held = std::make_shared<HeldMarks>();
    for (const QString& markPath : MarkPaths(path)) {
        const QByteArray local = platform::EncodeFileName(markPath);
        const int fd = TakeMark(local);
        if (fd < 0)
            return fail(errno);
        held->marks.emplace_back(fd, local);
        // The report's path, for a person reading the folder.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size == 0) {
            const QByteArray text = QFileInfo(path).absoluteFilePath().toUtf8() + '\n';
            [[maybe_unused]] const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
        }
    }
    return held;
}

bool ReportOpenMarks::IsHeld(const QString& path) const
{
    if (path.isEmpty())
        return false;
    for (const QString& markPath : MarkPaths(path)) {
        const int fd = OpenMark(platform::EncodeFileName(markPath), O_RDONLY);
        if (fd < 0)
            continue; // never marked
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd); // and with it the lock just taken
        if (held)
            return true;
    }
    return false;
}
