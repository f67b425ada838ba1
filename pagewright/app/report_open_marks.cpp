#include "report_open_marks.h"
#include "platform/file_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor that holds a shared lock on a mark.
struct HeldMark {
    int fd = -1;
    ~HeldMark()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

ReportOpenMarks::ReportOpenMarks(const QString& stateFolder)
    : m_folder(QDir::cleanPath(stateFolder + QStringLiteral("/open")))
{
}

QString ReportOpenMarks::MarkPath(const QString& path) const
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(m_folder).filePath(QString::fromLatin1(hash) + QStringLiteral(".lock"));
}

std::shared_ptr<void> ReportOpenMarks::Claim(const QString& path) const
{
    if (path.isEmpty() || !QDir().mkpath(m_folder))
        return nullptr;
    auto mark = std::make_shared<HeldMark>();
    const QString markPath = MarkPath(path);
    mark->fd = ::open(platform::EncodeFileName(markPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mark->fd < 0)
        return nullptr;
    // Another instance may be looking (its exclusive lock lasts a moment).
    while (::flock(mark->fd, LOCK_SH) != 0) {
        if (errno != EINTR)
            return nullptr;
    }
    // The report's path, for a person reading the folder.
    struct stat st {};
    if (::fstat(mark->fd, &st) == 0 && st.st_size == 0) {
        const QByteArray text = QFileInfo(path).absoluteFilePath().toUtf8() + '\n';
        [[maybe_unused]] const ssize_t written = ::write(mark->fd, text.constData(), size_t(text.size()));
    }
    return mark;
}

bool ReportOpenMarks::IsHeld(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(platform::EncodeFileName(MarkPath(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // never marked
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // and with it the lock just taken
    return held;
}
