#include "skin/file_type_names.h"

#include "skin/file_dialog_listed_show.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace skin {

namespace {

// As QFileDialog's static functions: a dialog over start's folder (start
// itself when it is one), with start's file selected, the first path chosen.
QString askForFile(QFileDialog::AcceptMode accept, QWidget* parent, const QString& caption, const QString& start,
                   const QString& filter, QFileDialog::Options options)
{
    const QFileInfo info(start);
    const bool folderGiven = start.isEmpty() || info.isDir();
    QFileDialog dialog(parent, caption, folderGiven ? start : info.absolutePath(), filter);
    NameFileTypesByName(dialog);
    dialog.setOptions(options);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(accept == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!folderGiven)
        dialog.selectFile(info.fileName());
    if (ExecFileDialog(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// The type of a plain file by its name: no byte of it is read.
QMimeType typeByName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

QString OwnFileTypeName(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".vni"), Qt::CaseInsensitive))
        return QStringLiteral("红外图像文件");
    if (fileName.endsWith(QLatin1String(".vnv"), Qt::CaseInsensitive))
        return QStringLiteral("红外图像序列");
    // A report and a template share one format and one type, as the
    // designer's filter names them.
    if (fileName.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive) ||
        fileName.endsWith(QLatin1String(".rpm"), Qt::CaseInsensitive))
        return QStringLiteral("红外报表文件");
    return {};
}

QString FileTypeNames::type(const QFileInfo& info) const
{
    // Folders, drives, links to nowhere: Qt names them without reading.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    if (QString own = OwnFileTypeName(info.fileName()); !own.isEmpty())
        return own;
    const QMimeType mime = typeByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

QIcon FileTypeNames::icon(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::icon(info);
    // The theme's icon of the type the name gives (Qt would look the type
    // up by the file's bytes), else the style's file icon: also for the
    // suite's own files and for names that give no type (not the theme's
    // "unknown" mark).
    // Made once: the style's icon is built anew at each call, for each of
    // the hundreds of files a card folder lists.
    std::call_once(m_fileIconMade, [this] { m_fileIcon = QFileIconProvider::icon(QAbstractFileIconProvider::File); });
    const QIcon& file = m_fileIcon;
    if (!OwnFileTypeName(info.fileName()).isEmpty())
        return file;
    const QMimeType mime = typeByName(info);
    if (mime.isDefault())
        return file;
    // Looked up in the theme once per type: the dialog asks for every file
    // of a folder on the window's thread as the folder is listed.
    const std::lock_guard lock(m_iconsMutex);
    if (const auto known = m_typeIcons.constFind(mime.name()); known != m_typeIcons.constEnd())
        return *known;
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = file;
    m_typeIcons.insert(mime.name(), icon);
    return icon;
}

void NameFileTypesByName(QFileDialog& dialog)
{
    // One for the application: a dialog keeps a pointer to it.
    static FileTypeNames names;
    if (dialog.iconProvider() != &names)
        dialog.setIconProvider(&names);
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                        QFileDialog::Options options)
{
    return askForFile(QFileDialog::AcceptOpen, parent, caption, start, filter, options);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                        QFileDialog::Options options)
{
    return askForFile(QFileDialog::AcceptSave, parent, caption, start, filter, options);
}

} // namespace skin
