#include "platform/save_file.h"

#include "platform/file_names.h"
#include "platform/save_leftovers.h"
#include "platform/system_error_text.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// What stands at path refused, in the users' words; empty when something
// of a kind allowed (or nothing) stands there.
QString TargetRefusal(const QString& path, bool folderAllowed)
{
    struct stat st {};
    if (::stat(EncodeFileName(path).constData(), &st) != 0 || S_ISREG(st.st_mode) ||
        (folderAllowed && S_ISDIR(st.st_mode)))
        return {};
    return QStringLiteral("“%1”不是普通文件，不能写成文件。").arg(ShownFileName(QFileInfo(path).fileName()));
}

} // namespace

QString WriteTargetRefusal(const QString& path) { return TargetRefusal(path, true); }

QString OutputFileRefusal(const QString& path)
{
    if (QString refusal = TargetRefusal(path, false); !refusal.isEmpty())
        return refusal;
    // The rename at the end needs a folder the user may write in.
    const QString folder = QFileInfo(path).absolutePath();
    if (!FolderExists(folder) || ::access(EncodeFileName(folder).constData(), W_OK) != 0)
        return QStringLiteral("“%1”所在的文件夹不存在或不能写入。").arg(ShownFileName(QFileInfo(path).fileName()));
    return {};
}

SaveFile::SaveFile(const QString& name, Target target) : m_target(name), m_kind(target)
{
    // A link is followed, as an editor follows it: the file it names is
    // replaced and the link stays.
    if (IsForeignFileName(name))
        return; // (Qt cannot follow a link of such a name)
    const QFileInfo link(name);
    if (link.isSymLink())
        m_target = link.symLinkTarget();
}

bool SaveFile::fail(int cause)
{
    setErrorString(SystemErrorText(cause));
    errno = cause;
    return false;
}

bool SaveFile::open(OpenMode flags)
{
    m_cancelled = false;
    m_renameFailed = false;
    if (m_kind == Target::UsersFile) {
        const QString refusal = WriteTargetRefusal(m_target);
        if (!refusal.isEmpty()) {
            setErrorString(refusal);
            errno = 0;
            return false;
        }
    }
    const QByteArray target = EncodeFileName(m_target);
    struct stat st {};
    // A file the user may not write is not replaced behind his back.
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(target.constData(), W_OK) != 0)
        return fail(errno);
    // A name in bytes Qt cannot name (GBK) gives its scratch file the name of
    // its stand-in (SaveTarget); the rename still puts it at the name. A
    // folder so named can hold no file Qt makes: the scratch file is made in
    // the nearest folder above it that Qt can name (the same disk, unless
    // the folder is a disk of its own, which the rename then refuses) and
    // renamed down into place.
    const QString folder = QFileInfo(m_target).absolutePath();
    const QString nameable = NameableFolder(folder);
    const QString scratchFolder = nameable.isEmpty() ? folder : nameable;
    QString scratch = SaveTarget(m_target);
    if (scratchFolder != folder)
        scratch = scratchFolder + QLatin1Char('/') + QFileInfo(scratch).fileName();
    // What a write killed before its end left where its scratch file was
    // goes first.
    RemoveScratchLeftovers(scratchFolder);
    setFileTemplate(ScratchFileTemplate(scratch));
    errno = 0;
    if (!QTemporaryFile::open(flags)) {
        const int cause = errno;
        if (cause != 0)
            return fail(cause);
        return false;
    }
    return true;
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    const auto giveUp = [this](int cause) {
        QTemporaryFile::remove();
        return cause != 0 ? fail(cause) : false;
    };
    errno = 0;
    if (m_cancelled || error() != NoError || !flush())
        return giveUp(errno);
    // On the disk before it replaces anything: a crash after the rename
    // never leaves an empty file under the name.
    if (::fsync(handle()) != 0)
        return giveUp(errno);
    // The scratch file was made private; the new file gets the mode of the
    // file it replaces, else the one any new file of the user gets.
    const QByteArray destination = EncodeFileName(m_target);
    struct stat old {};
    mode_t mode = 0;
    if (::stat(destination.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else if (m_kind == Target::PrivateFile) {
        mode = 0600;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(handle(), mode) != 0)
        return giveUp(errno);
    // Named now, if it had no name yet, under the scratch name.
    const QString scratch = fileName();
    if (scratch.isEmpty())
        return giveUp(EIO);
    if (std::rename(EncodeFileName(scratch).constData(), destination.constData()) != 0) {
        m_renameFailed = true;
        return giveUp(errno);
    }
    setAutoRemove(false);
    close();
    return true;
}

} // namespace platform
