#include "platform/replacing_file.h"

#include "platform/file_names.h"
#include "platform/save_file.h"
#include "platform/save_leftovers.h"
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
    m_error = WriteTargetRefusal(m_path);
    if (!m_error.isEmpty())
        return;
    const QFileInfo info(m_path);
    // What a writer killed before its end left here goes first.
    RemoveScratchLeftovers(info.absolutePath());
    m_scratch.setFileTemplate(ScratchFileTemplate(m_path));
    errno = 0;
    // Held open until the end: a scratch file no program holds is a
    // leftover.
    if (!m_scratch.open()) {
        const int cause = errno;
        m_error = cause != 0 ? SystemErrorText(cause) : m_scratch.errorString();
        return;
    }
    m_open = true;
}

bool ReplacingFile::write(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    errno = 0;
    m_scratch.seek(m_scratch.size());
    if (m_scratch.write(bytes) == bytes.size() && m_scratch.flush())
        return true;
    const int cause = errno;
    m_error = cause != 0 ? SystemErrorText(cause) : m_scratch.errorString();
    return false;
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
    m_scratch.close();
    return true;
}

} // namespace platform
