/*
 * Runs a save dialog for infrared files and adds missing file extensions.
 */
#include "irimage/ir_file_prompt.h"


#include "document/document_environment.h"
#include "platform/dialog_folder.h"
#include "skin/file_filters.h"
#include "skin/file_type_names.h"

#include <QFileDialog>
#include <QFileInfo>

// Returns an empty string on cancel or when nothing is selected, and leaves the save path and
// *filterIndex unchanged. Otherwise it stores the chosen folder as the save path and sets
// *filterIndex to the 1-based chosen filter; a filter that is not found gives 1.
QString PromptIRSaveFile(DocumentEnvironment& env, const QString& proposed, const QString& filter, int* filterIndex)
{
    QFileDialog dialog;
    skin::NameFileTypesByName(dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = skin::FileDialogFilters(filter);
    dialog.setNameFilters(filters);
    // The folder last written to, with the proposed name.
    dialog.setDirectory(platform::ProposedFolder(env.GetSavePath(), platform::FolderUse::Write));
    dialog.selectFile(proposed);
    if (!env.RunDialog(dialog) || dialog.selectedFiles().isEmpty())
        return {};
    env.SetSavePath(platform::FolderOf(dialog.selectedFiles().front()));
    if (filterIndex != nullptr)
        *filterIndex = static_cast<int>(std::max<qsizetype>(filters.indexOf(dialog.selectedNameFilter()), 0)) + 1;
    return dialog.selectedFiles().front();
}

// Appends ".extension" unless the suffix already matches, in any case when anyCase is set, else
// exactly or in upper case. With "jpg" and anyCase false, "a.JPG" is kept but "a.Jpg" becomes
// "a.Jpg.jpg".
QString WithExtension(const QString& path, const QString& extension, bool anyCase)
{
    const QString suffix = QFileInfo(path).suffix();
    const bool has = anyCase ? suffix.compare(extension, Qt::CaseInsensitive) == 0
                             : (suffix == extension || suffix == extension.toUpper());
    return has ? path : path + QLatin1Char('.') + extension;
}
