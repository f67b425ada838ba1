/*
 * Fills a DocumentDialogs table with this module's dialogs and installs it with
 * SetDocumentDialogs. Each chooser builds its dialog on the stack, runs it through the environment
 * it is given, and reads the result only after acceptance, returning nullopt or Cancelled
 * otherwise.
 */
#include "document_ui/register_document_dialogs.h"

#include "document/document_dialogs.h"
#include "document/document_environment.h"
#include "document/draw_photo.h"
#include "document_ui/image_number_dlg.h"
#include "document_ui/summary_pages.h"
#include "document_ui/view_file_dlg.h"
#include "document_ui/word_wait_dlg.h"
#include "skin/file_dialog_listed_show.h"

#include <QApplication>

namespace {

DocumentDialogs::Edit EditSummary(DocumentEnvironment& env, platform::CSummaryInfo& summary, const QString& title)
{
    CSummarySheet sheet(summary, title);
    if (!env.RunDialog(sheet))
        return DocumentDialogs::Edit::Cancelled;
    // Apply compares each of the six texts with the summary and sets only those that differ, so
    // Changed means at least one setter ran.
    return sheet.Apply(summary) ? DocumentDialogs::Edit::Changed : DocumentDialogs::Edit::Unchanged;
}

std::optional<QString> ChoosePicture(DocumentEnvironment& env, const QString& folder)
{
    CViewFileDlg dialog(true, QString(), QString(), QString::fromLatin1(CDrawPhoto::kPictureFilter),
                        QApplication::activeWindow());
    dialog.setDirectory(folder);
    if (!env.RunDialog(dialog))
        return std::nullopt;
    return dialog.GetPathName();
}

std::optional<int> ChooseImageNumber(DocumentEnvironment& env, int number)
{
    CImageNumberDlg dialog(QApplication::activeWindow());
    // m_number is set before the run because it is what DoDataExchange(false) writes into the
    // edit. After acceptance it holds the parsed number, within range.
    dialog.m_number = number;
    if (!env.RunDialog(dialog))
        return std::nullopt;
    return dialog.m_number;
}

std::shared_ptr<void> ShowWordWaitNotice()
{
    // With a window system only. The window's turns while the export runs
    // aside paint it; none runs here, where a window closed or a signal
    // taken would meet the report before the work is marked as running.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    // The shared pointer to void keeps the dialog's own deleter, so the notice stays shown until
    // the caller's last copy goes and the dialog is then deleted.
    auto wait = std::make_shared<CWordWaitDlg>();
    wait->show();
    return wait;
}

} // namespace

void RegisterDocumentDialogs()
{
    DocumentDialogs dialogs;
    // Every modal run of the default environment goes through skin::ExecFileDialog, and only
    // QDialog::Accepted counts as true.
    dialogs.runDialog = [](QDialog& dialog) { return skin::ExecFileDialog(dialog) == QDialog::Accepted; };
    dialogs.editSummary = &EditSummary;
    dialogs.choosePicture = &ChoosePicture;
    dialogs.chooseImageNumber = &ChooseImageNumber;
    dialogs.showWordWaitNotice = &ShowWordWaitNotice;
    SetDocumentDialogs(std::move(dialogs));
}
