// Template conversion: the layout file of a template, and the reports the
// wizard's answers make, beside the window: a template filled
// (template_fill.cpp) or the new report built (new_report_builder.cpp).
#include "rpt_app.h"

#include "app_environment.h"
#include "layout_file.h"
#include "main_frame.h"
#include "new_report_builder.h"
#include "rpt_view.h"
#include "split_frame.h"
#include "template_fill.h"
#include "wait_cursor.h"
#include "wizard_file.h"
#include "wizard_state.h"

#include "document/draw_view.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"
#include "platform/ini_file.h"
#include "platform/settings.h"

void CDI_RptApp::ConvertReportTemplate(const QString& templatePath, const QString& reportName, int mode)
{
    WaitCursor wait;
    const QString layoutPath = LayoutFilePath(templatePath);
    if (mode == 0) {
        WriteTemplateLayout(templatePath);
        return;
    }
    if (mode != 1 && mode != 2) {
        OpenReport(templatePath);
        return;
    }
    // Each image loaded records the picture path; the settings are saved
    // once at the end, not once per image.
    const platform::Settings::SaveBatch settingsBatch(GetSettings());
    CSplitFrame* frame = OpenNewFromTemplate(templatePath);
    auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
    if (view == nullptr)
        return;
    CDI_RptDoc& doc = *view->GetDocument();
    // The report keeps no path: the first save proposes its name. Named
    // before it is made, for a recovery copy taken while it is built.
    doc.SetTitle(reportName);
    frame->setWindowTitle(reportName);
    // Made beside the window: the images of a report grow with the files
    // chosen.
    const WizardFile wizard = WizardFile::Load(WizardFilePath(m_programDir));
    if (mode == 1) {
        const LayoutFile layout = LayoutFile::Load(layoutPath);
        int images = 0;
        int n = 0;
        for (const CDrawObj* object : doc.GetObjects()) {
            if (object->IsKindOf(CDrawIR::kClass) && !wizard.IRPath(++n).isEmpty())
                ++images;
        }
        MakeReportAside(
            *view, images,
            [&](DrawView& made, DocumentEnvironment& env, IRAnalysisArray& scratch, const BatchProgress& progress) {
                FillTemplateFromWizard(made, env, scratch, wizard, layout, progress);
            });
    } else {
        const WizardState& state = TheWizardState();
        MakeReportAside(
            *view, state.nWizardImageCount,
            [&](DrawView& made, DocumentEnvironment& env, IRAnalysisArray& scratch, const BatchProgress& progress) {
                BuildNewReport(made, env, scratch, state, wizard, progress);
            });
    }
    // Its undo history starts here, and it is unsaved work: closing asks.
    doc.SaveUndoSnapshot(CDI_RptDoc::kUndoChange, nullptr, 0);
    doc.SetModifiedFlag(true);
    view->InvalidateAll();
}

void CDI_RptApp::WriteTemplateLayout(const QString& templatePath, bool anew)
{
    // The template in a document of its own, at the default mapping of a
    // view that is never shown.
    CDI_RptDoc doc(m_docEnv.get());
    DrawView view;
    doc.SetView(&view);
    if (doc.OnOpenDocument(templatePath)) {
        platform::IniFile file(LayoutFilePath(templatePath));
        platform::IniDocument ini = anew ? platform::IniDocument() : file.load();
        WriteLayout(doc, view, ini);
        file.save(ini);
    }
    doc.SetModifiedFlag(false);
    doc.SetView(nullptr);
}

CSplitFrame* CDI_RptApp::OpenNewFromTemplate(const QString& templatePath)
{
    if (m_mainFrame == nullptr)
        return nullptr;
    m_startFile = templatePath;
    const bool opened = OpenReport(QString());
    m_startFile.clear();
    if (!opened)
        return nullptr;
    return m_mainFrame->MDIGetActive();
}
