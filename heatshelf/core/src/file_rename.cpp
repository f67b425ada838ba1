/*
 * Renames an entry within one folder without replacing any other entry. Both names must be single
 * plain names and the source must exist. The system's no-replace rename is tried first; on a file
 * system that does not take the flag, the code checks for the new name and then renames. System
 * errors become outcomes through RenameOutcomeOfError, which gives Failed for any error it does
 * not list.
 */
#include "heatshelf/file_rename.h"
#include "platform/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace heatshelf {

// A plain name is one entry and no path: "a/b", "..", "" and a name holding a NUL are all refused,
// so dir.filePath stays one level inside folder.
bool IsPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// An error saying the target is there, or is a folder or not one, reads as a name already taken.
RenameOutcome RenameOutcomeOfError(int error) {
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case ENOTDIR:
        return RenameOutcome::NameExists;
    case EACCES:
    case EPERM:
    case EROFS:
        return RenameOutcome::FolderReadOnly;
    case ENAMETOOLONG:
    case EILSEQ:
        return RenameOutcome::InvalidName;
    case ENOENT:
        return RenameOutcome::SourceGone;
    default:
        return RenameOutcome::Failed;
    }
}

RenameOutcome RenameInFolder(const QString& folder, const QString& oldName, const QString& newName) {
    if (!IsPlainFileName(oldName) || !IsPlainFileName(newName)) return RenameOutcome::InvalidName;
    // The same name counts as taken. Names that differ only in case ("a.ifr", "A.ifr") still go on
    // to a rename.
    if (oldName == newName) return RenameOutcome::NameExists;
    const QDir dir(folder);
    const QByteArray from = platform::EncodeFileName(dir.filePath(oldName));
    const QByteArray to = platform::EncodeFileName(dir.filePath(newName));
    if (!platform::FileNameExists(dir.filePath(oldName))) return RenameOutcome::SourceGone;
    // The system refuses to replace: no file of the new name can be lost,
    // even one made between a check and the rename.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return RenameOutcome::Renamed;
    // EINVAL or ENOSYS means the flag or the call is not supported; any other error is the final
    // answer.
    if (errno != EINVAL && errno != ENOSYS) return RenameOutcomeOfError(errno);
    // A file system without that flag: check, then rename.
    if (platform::FileNameExists(dir.filePath(newName)) || QFileInfo(dir.filePath(newName)).isSymLink())
        return RenameOutcome::NameExists;
    if (std::rename(from.constData(), to.constData()) == 0) return RenameOutcome::Renamed;
    return RenameOutcomeOfError(errno);
}

}  // namespace heatshelf
