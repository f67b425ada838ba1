// The batch command of the application: the dialog chain, then report or
// picture generation.
#include "batch_command.h"

#include "batch_aside.h"
#include "batch_dialogs.h"
#include "batch_run.h"
#include "resource_ids.h"
#include "rpt_app.h"
#include "app_environment.h"
#include "main_frame.h"
#include "string_table.h"
#include "wait_cursor.h"

#include "document/draw_class.h"
#include "platform/dialog_folder.h"
#include "skin/message_box.h"

namespace {

BatchDialogRunner& Runner()
{
    static BatchDialogRunner runner;
    return runner;
}

int Run(CDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.DoModal(); }

void ShowSummary(const BatchOutcome& outcome, int total)
{
    const QString finished = outcome.stopped ? LoadStringRes(res::IDS_BATCH_STOPPED).arg(outcome.written).arg(total)
                                             : LoadStringRes(res::IDS_BATCH_DONE);
    AfxMessageBox(BatchSummary(finished, outcome, LoadStringRes(res::IDS_BATCH_NOT_LOADED),
                               LoadStringRes(res::IDS_BATCH_NOT_SAVED), LoadStringRes(res::IDS_BATCH_SHARED_NAMES)));
}

// Runs a batch's work beside the window (RunBatchAside), its notice over
// the main window.
std::optional<BatchOutcome> RunBatch(CDI_RptApp& app, int files, const BatchWork& work)
{
    BatchNotice notice;
    notice.parent = app.GetMainFrame();
    notice.caption = LoadStringRes(res::IDR_MAINFRAME);
    notice.label = LoadStringRes(res::IDS_BATCH_PROGRESS);
    notice.cancel = LoadStringRes(res::IDS_CANCEL_OPEN);
    // Busy: the notice's Cancel is still at hand.
    const WaitCursor wait(Qt::BusyCursor);
    return RunBatchAside(app.GetDocumentEnvironment(), files, notice, work);
}

} // namespace

void SetBatchDialogRunner(BatchDialogRunner runner) { Runner() = std::move(runner); }

void CDI_RptApp::OnBatch()
{
    m_batchType = 0;
    for (;;) { // outer: the kind of output, with a fresh list
        m_batchFiles.clear();
        // The output goes where the user can write: the remembered folder
        // only when it still takes files.
        m_batchFolder = platform::ProposedFolder(m_savePath, platform::FolderUse::Write);
        CBatchTypeDlg typeDlg;
        typeDlg.m_type = m_batchType;
        if (Run(typeDlg) != CDialog::kIdOk)
            return;
        m_batchType = typeDlg.m_type;

        CBatchSettingDlg settingDlg;
        CBatchPicSetDlg pictureDlg;
        CTemplatePathDlg templateDlg;
        settingDlg.m_folder = m_batchFolder;
        bool back = false;
        while (!back) { // inner: files and folder, then the last dialog
            settingDlg.m_files = &m_batchFiles;
            if (Run(settingDlg) != CDialog::kIdOk)
                return;
            if (settingDlg.m_next == 0) {
                back = true;
                continue;
            }
            m_batchFolder = settingDlg.m_folder;
            if (m_batchType == 1) {
                if (Run(pictureDlg) != CDialog::kIdOk)
                    return;
                if (pictureDlg.m_next == 0)
                    continue;
                BatchPictures(m_batchFolder, pictureDlg.m_barChoice == 0, pictureDlg.m_palette);
                return;
            }
            if (Run(templateDlg) != CDialog::kIdOk)
                return;
            if (templateDlg.m_next == 0)
                continue;
            BatchReports(templateDlg.m_path, m_batchFolder);
            return;
        }
    }
}

void CDI_RptApp::BatchReports(const QString& templatePath, const QString& folder)
{
    // The measurements carried over are the application's once the run ends.
    IRAnalysisArray scratch;
    const std::optional<BatchOutcome> outcome =
        RunBatch(*this, int(m_batchFiles.size()), [&](DocumentEnvironment& env, const BatchProgress& progress) {
            return RunBatchReports(env, DrawClassRegistry::Standard(), templatePath, m_batchFiles, folder, scratch,
                                   progress);
        });
    if (!outcome) // the program is ending
        return;
    if (outcome->error.isEmpty())
        m_irAnalyses = scratch;
    if (outcome->error == QLatin1String("cannot-open"))
        AfxMessageBox(res::IDS_BATCH_TEMPLATE_UNREADABLE, MB_ICONEXCLAMATION);
    else if (!outcome->error.isEmpty())
        AfxMessageBox(res::IDS_BATCH_TEMPLATE_NO_IMAGE, MB_ICONEXCLAMATION);
    else
        ShowSummary(*outcome, int(m_batchFiles.size()));
}

void CDI_RptApp::BatchPictures(const QString& folder, bool colourBar, int palette)
{
    const std::optional<BatchOutcome> outcome =
        RunBatch(*this, int(m_batchFiles.size()), [&](DocumentEnvironment& env, const BatchProgress& progress) {
            return RunBatchPictures(env, DrawClassRegistry::Standard(), m_batchFiles, folder, colourBar, palette,
                                    progress);
        });
    if (outcome) // else the program is ending
        ShowSummary(*outcome, int(m_batchFiles.size()));
}
