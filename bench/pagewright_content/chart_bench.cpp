// Charts: a line profile with ten lines across a 640-pixel-wide image and a
// histogram of a whole 640 x 480 area (307,200 samples, 64 bins), drawn
// first (the image just loaded, its temperature table still to build) and
// repeated.
//   build/release/bench/pagewright_content/bench_pagewright_charts
#include "content/chart_objects.h"
#include "content/draw_histogram.h"
#include "content/draw_profile.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

#include "bench_fixture.h"
#include "chart_bench_items.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Built once, on the first call, as a function-local static: the basic registry plus the image
// class and the chart classes. The document keeps a pointer to it, so it outlives every ChartPage.
const DrawClassRegistry& Registry()
{
    static const DrawClassRegistry registry = bench::BasicRegistryWith({&CDrawIR::Register, &RegisterChartObjects});
    return registry;
}

// Page shared by the chart benchmarks: an image with a profile and a histogram placed below it.
// env is declared before doc because doc is constructed with a pointer to it.
struct ChartPage {
    DocumentEnvironment env;
    CDI_RptDoc doc{&env, &Registry()};
    DrawView view;
    CDrawIR* image = nullptr;
    CDrawProfile* profile = nullptr;
    CDrawHistogram* histogram = nullptr;

    ChartPage()
    {
        bench::EnsureApplication("bench_pagewright_charts");
        doc.SetView(&view);
        // Placed 4000 units wide and 3000 tall; y runs negative going down the page, as in the
        // charts' rectangles below.
        auto ir = std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4100, -3100));
        ir->SetNumber(1);
        image = static_cast<CDrawIR*>(doc.AddNoUndo(std::move(ir)));
        // The view's image objects are rebuilt once the image is in the document, before the
        // charts are added.
        view.RebuildIRObjects();
        profile = static_cast<CDrawProfile*>(
            doc.AddNoUndo(std::make_unique<CDrawProfile>(&view, DocRect(100, -3300, 7100, -6300))));
        // Every line is switched on, so the profile draws all ten analysis lines.
        for (auto& line : profile->m_lines)
            line.shown = 1;
        histogram = static_cast<CDrawHistogram*>(
            doc.AddNoUndo(std::make_unique<CDrawHistogram>(&view, DocRect(100, -6500, 5100, -9500))));
        histogram->m_bLineMode = 0;
        histogram->m_nBins = 64;
        // Load is also called here, so the Repeated benchmarks start from a loaded image.
        Load();
    }
    // view is destroyed before doc, so the document is detached from it first.
    ~ChartPage() { doc.SetView(nullptr); }

    // The First benchmarks call this, untimed, before each paint, so that each timed paint follows
    // a fresh load.
    void Load()
    {
        image->LoadIRFile(QStringLiteral(CONTENT_BENCH_FIXTURES "/k8_640.vni"));
        image->ClearAnalyses();
        for (int i = 0; i < 10; ++i)
            image->AddAnalysis(bench::AnalysisItem(2, i + 1, {0, 20 + 44 * i, 639, 20 + 44 * i}));
        // A single area over the whole image: 640 * 480 = 307,200 samples.
        image->AddAnalysis(bench::AnalysisItem(3, 1, {0, 0, 640, 480}));
    }

    // The window origin is set to the object's normalized left and bottom, so the chart draws near
    // the target's corner whatever its place on the page.
    static void Paint(CDrawObj& obj)
    {
        // Static, so every paint reuses one 800 x 400 target that is never cleared.
        static QImage target(800, 400, QImage::Format_RGB32);
        QPainter painter(&target);
        PageMapping mapping = PageMapping::ForZoom(1.0);
        const DocRect r = obj.position.Normalized();
        mapping.windowOrigin = QPoint(r.left, r.bottom);
        PageDC dc(painter, mapping);
        obj.Draw(dc);
    }
};

void BM_ProfileTenLinesFirst(benchmark::State& state)
{
    ChartPage page;
    for (auto _ : state) {
        state.PauseTiming();
        page.Load();
        state.ResumeTiming();
        ChartPage::Paint(*page.profile);
    }
}
BENCHMARK(BM_ProfileTenLinesFirst)->Unit(benchmark::kMillisecond);

void BM_ProfileTenLinesRepeated(benchmark::State& state)
{
    ChartPage page;
    // This first, untimed paint takes on the first-draw work, so the loop times repaints only.
    ChartPage::Paint(*page.profile);
    for (auto _ : state)
        ChartPage::Paint(*page.profile);
}
BENCHMARK(BM_ProfileTenLinesRepeated)->Unit(benchmark::kMillisecond);

void BM_HistogramWholeImageFirst(benchmark::State& state)
{
    ChartPage page;
    for (auto _ : state) {
        state.PauseTiming();
        page.Load();
        state.ResumeTiming();
        ChartPage::Paint(*page.histogram);
    }
    // The histogram's sample count after the last paint.
    state.counters["samples"] = page.histogram->m_nSampleCount;
}
BENCHMARK(BM_HistogramWholeImageFirst)->Unit(benchmark::kMillisecond);

void BM_HistogramWholeImageRepeated(benchmark::State& state)
{
    ChartPage page;
    ChartPage::Paint(*page.histogram);
    for (auto _ : state)
        ChartPage::Paint(*page.histogram);
    state.counters["samples"] = page.histogram->m_nSampleCount;
}
BENCHMARK(BM_HistogramWholeImageRepeated)->Unit(benchmark::kMillisecond);

} // namespace
