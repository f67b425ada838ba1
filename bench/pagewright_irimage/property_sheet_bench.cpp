// OK of the image's property sheet on a 640 x 480 image with 20 analyses:
// the file's bytes patched, the file shown again, every analysis measured
// again and the picture rendered, as one undo step.
#include "irimage/draw_ir.h"

#include "document/draw_view.h"
#include "document/property_sheet.h"
#include "document/rpt_doc.h"

#include "bench_fixture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Stands in for a user: RunDialog never shows the dialog but presses OK on it, so OnEditProperties
// runs its OK path without waiting.
class SheetBenchEnvironment : public DocumentEnvironment {
public:
    QString ProgramFolder() const override { return QStringLiteral(IRIMAGE_BENCH_DATA); }
    int PaletteCount() const override { return 10; }
    bool RunDialog(QDialog& dialog) override
    {
        // The cast assumes every dialog run through this environment is a PropertySheet.
        auto& sheet = static_cast<PropertySheet&>(dialog);
        sheet.PressButton(PropertySheet::kIdOk);
        return sheet.result() == QDialog::Accepted;
    }
};


void BM_PropertySheetOk640x480With20Analyses(benchmark::State& state)
{
    bench::EnsureApplication("bench_pagewright_irimage");
    SheetBenchEnvironment env;
    // The registry includes CDrawIR, so the document can create image objects of this class by
    // name.
    const DrawClassRegistry registry = bench::BasicRegistryWith({&CDrawIR::Register});
    CDI_RptDoc doc(&env, &registry);
    DrawView view;
    doc.SetView(&view);
    auto* ir = static_cast<CDrawIR*>(doc.AddNoUndo(std::make_unique<CDrawIR>(&view, DocRect(0, 0, 4000, -3000))));
    view.Select(ir);
    if (!ir->LoadIRFile(QStringLiteral(IRIMAGE_BENCH_FIXTURES "/k8_640.vni")))
        state.SkipWithError("open failed");
    for (int i = 0; i < 20; ++i) {
        IRAnalysisItem item;
        item.kind = 1 + i % 4;
        item.number = 1 + i / 4;
        const int x = 20 + 29 * i;
        // Kind 1 gets a zero-size point at row 240, the other kinds a 40-wide box. For example, i
        // = 5 has kind 2 and x = 165, giving {165, 110, 205, 170}.
        item.shape = item.kind == 1 ? IRShape{x, 240, 0, 0} : IRShape{x, 60 + 10 * i, x + 40, 120 + 10 * i};
        item.emissivity = 0.95f;
        item.distance = 2.0f;
        ir->AddAnalysis(item);
    }
    ir->RecomputeAll();
    for (auto _ : state) {
        // Fetched again each turn rather than reused, so the timed call always acts on the object
        // the document holds first at that moment.
        ir = static_cast<CDrawIR*>(doc.GetObjects().front());
        ir->OnEditProperties();
        benchmark::DoNotOptimize(ir->Dib().constData());
    }
    // The view is declared after doc and so is destroyed first; detaching it here keeps doc from
    // holding a pointer to a destroyed view.
    doc.SetView(nullptr);
}
BENCHMARK(BM_PropertySheetOk640x480With20Analyses)->Unit(benchmark::kMillisecond);

} // namespace
