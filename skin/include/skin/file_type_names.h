// What Qt's own file dialogs show of a file in their type column and as its
// icon, from its name alone. Qt asks the MIME database, which reads the
// first bytes of every file whose name it does not know (the camera's files,
// wherever their types are not installed: run from the build tree, a
// report file, a file without an extension) on the window's thread, file
// after file as the list fills: on a slow card the dialog did not answer
// for minutes, at every Open. Here the suite's files (camera files,
// reports) are named by their extensions, any other file by the type its
// name gives, and no file is opened.
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QString>

#include <mutex>

namespace skin {

class FileTypeNames : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override;
    QIcon icon(const QFileInfo& info) const override;
    using QFileIconProvider::icon;

private:
    mutable std::once_flag m_fileIconMade;
    mutable QIcon m_fileIcon;
    // The theme's icon of each type asked for, by the type's name.
    mutable std::mutex m_iconsMutex;
    mutable QHash<QString, QIcon> m_typeIcons;
};

// The suite's own type name for a file name, in any case: 红外图像文件 for
// a still image, 红外图像序列 for a sequence, 红外报表文件 for a report or a
// report template (a MIME database names none of them, or .rpm as another
// program's package); empty for any other name.
QString OwnFileTypeName(const QString& fileName);

// Gives the dialog the application's provider. Called before the dialog
// lists a folder or selects a file (at its construction): what it lists
// before is typed by Qt.
void NameFileTypesByName(QFileDialog& dialog);

// QFileDialog::getOpenFileName and getSaveFileName with the types named by
// name from the start: Qt's own select the file start names (an existing
// report, a proposed name) before any provider can be given, and read it.
// start: a folder, or a file in one.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                        QFileDialog::Options options = {});
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                        QFileDialog::Options options = {});

} // namespace skin
