// Time profile: collecting the curves over a picture folder of 100 files of
// 320 x 240 with five analyses (a point, two lines, two areas), a repaint
// when nothing changed, and the workbook of 20 curves x 1000 samples.
//   build/release/bench/pagewright_content/bench_pagewright_time_profile
#include "content/chart_objects.h"
#include "content/draw_time_profile.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

#include "bench_fixture.h"
#include "chart_bench_items.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

void EnsureApp() { bench::EnsureApplication("bench_pagewright_time_profile"); }

const DrawClassRegistry& Registry()
{
    static const DrawClassRegistry registry = bench::BasicRegistryWith({&CDrawIR::Register, &RegisterChartObjects});
    return registry;
}

// Page for the time-profile benchmarks. It holds 100 copies of one camera file in a temporary
// folder, an image that has them open with five analyses on it, and a time-profile chart with
// every curve shown.
struct TimePage {
    DocumentEnvironment env;
    CDI_RptDoc doc{&env, &Registry()};
    DrawView view;
    QTemporaryDir folder;
    CDrawIR* image = nullptr;
    CDrawTimeProfile* chart = nullptr;

    TimePage()
    {
        EnsureApp();
        doc.SetView(&view);
        QStringList files;
        for (int i = 0; i < 100; ++i) {
            // The copies are named frame000.vni to frame099.vni, their numbers padded to three
            // digits.
            const QString path = folder.filePath(QStringLiteral("frame%1.vni").arg(i, 3, 10, QLatin1Char('0')));
            QFile::copy(QStringLiteral(CONTENT_BENCH_FIXTURES "/k4_320.vni"), path);
            files << path;
        }
        auto ir = std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4100, -3100));
        ir->SetNumber(1);
        image = static_cast<CDrawIR*>(doc.AddNoUndo(std::move(ir)));
        view.RebuildIRObjects();
        // The first copy is loaded, then the other 99 are opened after it.
        image->LoadIRFile(files[0]);
        image->OpenFiles(files.mid(1), true);
        image->ClearAnalyses();
        // The five analyses are a point at the centre (160, 120), two lines, and two areas.
        image->AddAnalysis(bench::AnalysisItem(1, 1, {160, 120, 160, 120}));
        image->AddAnalysis(bench::AnalysisItem(2, 1, {0, 40, 319, 40}));
        image->AddAnalysis(bench::AnalysisItem(2, 2, {10, 10, 300, 230}));
        image->AddAnalysis(bench::AnalysisItem(3, 1, {20, 20, 150, 120}));
        image->AddAnalysis(bench::AnalysisItem(4, 2, {160, 100, 300, 230}));
        // The analyses are recomputed before the chart is added.
        image->RecomputeAll();
        chart = static_cast<CDrawTimeProfile*>(
            doc.AddNoUndo(std::make_unique<CDrawTimeProfile>(&view, DocRect(100, -3300, 7100, -6300))));
        for (auto& curve : chart->m_curves)
            curve.shown = 1;
    }
    // view is destroyed before doc, so the document is detached from it first.
    ~TimePage() { doc.SetView(nullptr); }

    // Paints the chart with the same window mapping as the chart benchmarks: its origin at the
    // chart's normalized left and bottom.
    void Paint()
    {
        static QImage target(800, 400, QImage::Format_RGB32);
        QPainter painter(&target);
        PageMapping mapping = PageMapping::ForZoom(1.0);
        const DocRect r = chart->position.Normalized();
        mapping.windowOrigin = QPoint(r.left, r.bottom);
        PageDC dc(painter, mapping);
        chart->Draw(dc);
    }
};

void BM_TimeProfileCollectHundredFiles(benchmark::State& state)
{
    TimePage page;
    for (auto _ : state)
        page.chart->CollectCurves();
    // The counters report the time points and curve count from the last collection.
    state.counters["files"] = page.chart->TimePoints();
    state.counters["curves"] = page.chart->m_nCurveCount;
}
BENCHMARK(BM_TimeProfileCollectHundredFiles)->Unit(benchmark::kMillisecond);

void BM_TimeProfileRepaintUnchanged(benchmark::State& state)
{
    TimePage page;
    // This first, untimed paint collects the curves. The loop then times repaints that should find
    // nothing to collect; the check after the loop fails the case if one left the chart needing
    // collection again.
    page.Paint();
    for (auto _ : state)
        page.Paint();
    if (page.chart->NeedsCollecting())
        state.SkipWithError("a repaint collected");
}
BENCHMARK(BM_TimeProfileRepaintUnchanged)->Unit(benchmark::kMillisecond);

void BM_TimeProfileWorkbookTwentyByThousand(benchmark::State& state)
{
    EnsureApp();
    DocumentEnvironment env;
    CDI_RptDoc doc{&env, &Registry()};
    // A standalone chart, never added to the document, filled directly with curves.
    CDrawTimeProfile chart;
    for (int c = 0; c < CDrawTimeProfile::kCurves; ++c) {
        std::vector<float> samples(1000);
        for (int t = 0; t < 1000; ++t)
            samples[std::size_t(t)] = float(20.0 + 10.0 * std::sin(t * 0.01 + c) + 0.001 * t);
        // Each curve name is its two-digit number, starting at 01, followed by a fixed suffix.
        chart.SetCurve(c, QString::asprintf("%02d线最高", c + 1), std::move(samples));
        chart.m_curves[std::size_t(c)].shown = 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TimeProfile.xlsx"));
    for (auto _ : state) {
        // Each iteration writes to the same path, replacing the previous workbook.
        if (!chart.WriteWorkbook(path, nullptr))
            state.SkipWithError("the workbook was not written");
    }
}
BENCHMARK(BM_TimeProfileWorkbookTwentyByThousand)->Unit(benchmark::kMillisecond);

} // namespace
