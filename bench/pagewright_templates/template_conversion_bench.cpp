// Template conversion in a started program (no window shown):
// - layout: the layout file of a template of 10 pages and 500 objects (the
//   chooser waits on it when a template is new or was saved again);
// - new report: a report built from the new-report wizard for 20 camera
//   files of 640 x 480 with a photo, each page with its image, picture and
//   texts (the window is closed between runs, outside the timing).
#include "rpt_app.h"
#include "main_frame.h"
#include "rpt_view.h"
#include "split_frame.h"
#include "wizard_file.h"
#include "wizard_state.h"
#include "layout_file.h"

#include "content/draw_field.h"
#include "content/draw_text.h"
#include "content/chart_objects.h"
#include "content/table_objects.h"
#include "content/text_objects.h"
#include "document/draw_photo.h"
#include "document/draw_rect.h"
#include "document/draw_view.h"
#include "document/rpt_doc.h"
#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"

#include "program_fixture.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Every class is registered in the standard registry before Start, so the started program can
// create those objects from files.
struct Program : bench::TemplatesProgram {
    Program() : TemplatesProgram("bench_pagewright_template_conversion")
    {
        CDrawIR::Register(DrawClassRegistry::Standard());
        RegisterTextObjects(DrawClassRegistry::Standard());
        RegisterTableObjects(DrawClassRegistry::Standard());
        RegisterChartObjects(DrawClassRegistry::Standard());
        CDraw3DMap::Register(DrawClassRegistry::Standard());
        Start();
    }
};

// A function-local static: the program is built and started once, on first use, and then shared by
// both benchmarks.
Program& TheProgram()
{
    static Program program;
    return program;
}

// 10 pages of 50 objects: 20 texts, 10 rectangles, 5 images, 5 photos,
// 5 fields and 5 logos.
QString BigTemplate(const QString& folder)
{
    CDI_RptDoc doc;
    DrawView view;
    doc.SetView(&view);
    for (int page = 0; page < 10; ++page) {
        // The document starts with one page, and pages 2 to 10 are inserted at index 0 for a total
        // of 10.
        if (page > 0)
            doc.InsertPage(0, QStringLiteral("P%1").arg(page + 1));
        for (int k = 0; k < 50; ++k) {
            // Ten columns by five rows per page: column k % 10, row k / 10. For example, k = 23 is
            // column 3, row 2, giving DocRect(550, -1900, 690, -2700).
            const DocRect r(100 + 150 * (k % 10), -100 - 900 * (k / 10), 240 + 150 * (k % 10), -900 - 900 * (k / 10));
            std::unique_ptr<CDrawObj> o;
            if (k < 20) {
                auto text = std::make_unique<CDrawText>(&view, r);
                text->SetPlainText(&view, QStringLiteral("检测文本 %1-%2").arg(page).arg(k), k % 3, nullptr);
                o = std::move(text);
            } else if (k < 30) {
                o = std::make_unique<CDrawRect>(&view, r);
            } else if (k < 35) {
                auto image = std::make_unique<CDrawIR>(&view, r);
                // Image numbers run 1 to 5 on page 0, 6 to 10 on page 1, and so on up to 50, one
                // for each image.
                image->SetNumber(page * 5 + k - 29);
                o = std::move(image);
            } else if (k < 40) {
                auto photo = std::make_unique<CDrawPhoto>(&view, r);
                // k = 35 to 39 gives the same numbers as the page's five images (k = 30 to 34), so
                // each photo points at an image on its own page.
                photo->SetLinkedIRNumber(page * 5 + k - 34);
                o = std::move(photo);
            } else if (k < 45) {
                o = std::make_unique<CDrawField>(&view, r);
            } else {
                o = std::make_unique<CDrawLogo>(&view, r);
            }
            doc.AddNoUndo(std::move(o));
        }
    }
    const QString path = folder + QStringLiteral("/big.rpm");
    doc.SaveToPath(path);
    // Detached before return because view, declared after doc, is destroyed first.
    doc.SetView(nullptr);
    return path;
}

void BM_LayoutOf500Objects(benchmark::State& state)
{
    Program& program = TheProgram();
    const QString path = BigTemplate(program.root.path());
    const QString ini = LayoutFilePath(path);
    for (auto _ : state) {
        QFile::remove(ini); // the chooser empties the file first
        program.app->ConvertReportTemplate(path, QString(), 0);
    }
}
// Real time is used, so time the call spends outside the benchmark thread's own processor time is
// counted.
BENCHMARK(BM_LayoutOf500Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NewReportOf20Images(benchmark::State& state)
{
    Program& program = TheProgram();
    WizardState& s = TheWizardState();
    s.Reset();
    s.strWizardReportName = QStringLiteral("Bench");
    s.strWizardReportTitle = QStringLiteral("红外检测报告");
    s.nWizardImageCount = 20;
    const QString source = QStringLiteral(TEMPLATES_BENCH_FIXTURES "/k8_640.vni");
    for (int i = 0; i < 20; ++i) {
        // Zero-padded to four digits: i = 7 gives IR0007.VNI, and the 20 names run IR0000.VNI to
        // IR0019.VNI.
        const QString file = program.root.filePath(QStringLiteral("IR%1.VNI").arg(i, 4, 10, QLatin1Char('0')));
        QFile::copy(source, file);
        WizardState::Set(s.astrWizardIRPaths, i, file);
        WizardState::Set(s.astrWizardPageTitles, i, QStringLiteral("回路 %1").arg(i + 1));
    }
    const QString folder = program.app->GetAppDirectory();
    // The wizard file holds the settings filled in above; it is written once, before the loop,
    // into the program's folder.
    WriteWizardFile(WizardFilePath(folder), s, kNewReportWizard, LayoutFile());
    const QString newTemp = folder + QStringLiteral("/template/NewTemp.rpt");
    QMdiArea* mdi = program.app->GetMainFrame()->GetMdiClient();
    for (auto _ : state) {
        program.app->ConvertReportTemplate(newTemp, s.strWizardReportName, 2);
        // Closing the windows below is paused out of the timing, so only the conversion is
        // measured.
        state.PauseTiming();
        // The new report is unsaved work: closed without the question.
        for (QMdiSubWindow* window : mdi->subWindowList()) {
            // Windows that are not a CSplitFrame, or whose active view is not a CDI_RptView, are
            // skipped and closed as they are.
            auto* frame = qobject_cast<CSplitFrame*>(window);
            auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
            if (view != nullptr)
                view->GetDocument()->SetModifiedFlag(false);
        }
        mdi->closeAllSubWindows();
        // Lets the closes be handled before the next conversion opens a new window.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewReportOf20Images)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
