#include "platform/dialog_folder.h"

#include "platform/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// A folder the dialog can start in: there, for Write writable, and named
// in characters (a file dialog cannot enter a folder whose name is not
// UTF-8; the nearest folder above it serves instead).
bool Serves(const QString& folder, platform::FolderUse use)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || platform::IsForeignFileName(folder))
        return false;
    return platform::FolderExists(folder) &&
           (use == platform::FolderUse::Read || ::access(platform::EncodeFileName(folder).constData(), W_OK) == 0);
}

// A folder, or the folder of a file (a remembered file may have gone).
QString FolderOfRemembered(const QString& path, platform::FolderUse use)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    const QString clean = QDir::cleanPath(path);
    QString folder = clean;
    if (!platform::FolderExists(clean)) {
        const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
        folder = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
        if (!platform::FolderExists(folder))
            return {};
    }
    folder = platform::NameableFolder(folder);
    return Serves(folder, use) ? folder : QString();
}

} // namespace

namespace platform {

QString DocumentsFolder(FolderUse use)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (Serves(documents, use))
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

QString ProposedFolder(const QString& lastUsed, FolderUse use, const QString& fallback)
{
    if (const QString folder = FolderOfRemembered(lastUsed, use); !folder.isEmpty())
        return folder;
    if (Serves(fallback, use))
        return QDir::cleanPath(fallback);
    return DocumentsFolder(use);
}

QString ProposedPath(const QString& lastUsed, const QString& fileName, FolderUse use)
{
    return QDir(ProposedFolder(lastUsed, use)).filePath(fileName);
}

QString FolderOf(const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return {};
    return QFileInfo(chosenFile).absolutePath();
}

} // namespace platform
