// A report made beside the window (the wizard's fill of a template, its new
// report): in a document of its own, which starts with what the window's
// report held and is handed to it when the making ends (RunBatchAside).
#include "rpt_app.h"

#include "app_environment.h"
#include "batch_aside.h"
#include "main_frame.h"
#include "resource_ids.h"
#include "rpt_view.h"
#include "string_table.h"
#include "wait_cursor.h"

#include "document/draw_view.h"
#include "document/rpt_doc.h"

#include <memory>

void CDI_RptApp::MakeReportAside(CDI_RptView& view, int images, const ReportMaking& make)
{
    CDI_RptDoc& report = *view.GetDocument();
    // What the report holds (its template's objects and pages) is the
    // making's start; the window shows the report without it meanwhile.
    CDI_RptDoc start(m_docEnv.get(), &report.Registry());
    DrawView startView;
    start.SetView(&startView);
    start.TakeContentsOf(report);
    DrawView madeView;
    std::unique_ptr<CDI_RptDoc> made;
    // The measurements carried over are the application's once it ends.
    IRAnalysisArray scratch;

    BatchNotice notice;
    notice.parent = m_mainFrame;
    notice.caption = LoadStringRes(res::IDR_MAINFRAME);
    notice.label = LoadStringRes(res::IDS_REPORT_MAKING_PROGRESS);
    notice.cancel = LoadStringRes(res::IDS_CANCEL_OPEN);
    BatchHooks hooks;
    // A recovery copy or the session's end takes the report as far as it
    // is made: it is the user's unsaved work from its first image on.
    hooks.started = [this](const BatchEndNow& endNow) { m_endWorkAside = endNow; };
    hooks.ended = [&] {
        m_endWorkAside = nullptr;
        report.TakeContentsOf(made != nullptr ? *made : start);
        if (made != nullptr)
            made->SetView(nullptr);
        made.reset();
        m_analysisArray = scratch;
        report.SetModifiedFlag(true);
    };
    // Busy: the notice's Cancel is still at hand.
    const WaitCursor wait(Qt::BusyCursor);
    RunBatchAside(
        *m_docEnv, images, notice,
        [&](DocumentEnvironment& env, const BatchProgress& progress) {
            made = std::make_unique<CDI_RptDoc>(&env, &report.Registry());
            made->SetView(&madeView);
            made->TakeContentsOf(start);
            make(madeView, env, scratch, progress);
            return BatchOutcome();
        },
        hooks);
    start.SetView(nullptr);
}
