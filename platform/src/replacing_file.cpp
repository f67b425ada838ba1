#include "platform/replacing_file.h"

#include "platform/file_names.h"
#include "platform/system_error_text.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

ReplacingFile::ReplacingFile(const QString& path) : m_path(path)
{
    // A link is followed, as a save follows it: the file it names is
    // replaced and the link stays.
    const QFileInfo link(path);
    if (link.isSymLink())
        m_path = link.symLinkTarget();
    const QByteArray name = EncodeFileName(m_path);
    struct stat st {};
    // A pipe or a device is never replaced by a file (a folder refuses the
    // final rename).
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        m_error = QStringLiteral("“%1”不是普通文件，不能写成文件。").arg(QFileInfo(m_path).fileName());
        return;
    }
    const QFileInfo info(m_path);
    const QString suffix = info.suffix();
    m_scratch.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
                              QStringLiteral("-XXXXXX") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    errno = 0;
    if (!m_scratch.open()) {
        const int cause = errno;
        m_error = cause != 0 ? SystemErrorText(cause) : m_scratch.errorString();
        return;
    }
    m_scratch.close();
    m_open = true;
}

bool ReplacingFile::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    const QByteArray scratch = EncodeFileName(m_scratch.fileName());
    const QByteArray destination = EncodeFileName(m_path);
    // On the disk before it replaces anything: a crash after the rename
    // never leaves an empty file under the name.
    const int fd = ::open(scratch.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        m_error = SystemErrorText(errno);
        if (fd >= 0)
            ::close(fd);
        m_scratch.remove();
        return false;
    }
    ::close(fd);
    // The scratch file was made private; the new file gets the mode of the
    // file it replaces, else the one any new file of the user gets.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(destination.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(scratch.constData(), mode);
    if (std::rename(scratch.constData(), destination.constData()) != 0) {
        m_error = SystemErrorText(errno);
        m_renameFailed = true;
        m_scratch.remove();
        return false;
    }
    m_scratch.setAutoRemove(false);
    return true;
}

} // namespace platform
