// Drawing the infrared image object: a 640 x 480 picture with its colour
// bar, three isotherm bands and 20 analyses on a page at zoom 1, and its
// whole-object picture at zoom 2.
#include "bench_registry.h"

#include "irimage/draw_ir.h"

#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"

#include "bench_fixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Members are built in declaration order, so env exists before doc takes its address and is
// destroyed after it. ir points at the object whose unique_ptr was handed to doc, so ir is usable
// only while doc lives.
struct Scene {
    bench::PaletteEnvironment env{QStringLiteral(IRIMAGE_BENCH_DATA)};
    CDI_RptDoc doc{&env, &BenchRegistry()};
    CDrawIR* ir = nullptr;
    Scene()
    {
        ir = static_cast<CDrawIR*>(doc.AddNoUndo(std::make_unique<CDrawIR>()));
        ir->LoadIRFile(QStringLiteral(IRIMAGE_BENCH_FIXTURES "/k8_640.vni"));
        ir->position = DocRect(500, -4300, 7833, -500);
        ir->activeHandle = 2;
        // The three isotherm centres sit at 20%, 50% and 80% of the display range, each 5% of the
        // range wide. For example, a range of 20 to 30 gives centres 22, 25 and 28, each 0.5 wide.
        const float low = ir->DisplayLow();
        const float span = ir->DisplayHigh() - low;
        for (int i = 0; i < 3; ++i)
            ir->m_isotherms[std::size_t(i)] = IRIsotherm{low + span * (0.2f + 0.3f * float(i)), span * 0.05f, 1,
                                                       CDrawIR::kIsoDefaultColors[std::size_t(i)]};
        ir->SetPalette(0);
        // kind and labelMode both cycle 1 to 4, and number goes 1 to 5 in groups of four. Shapes
        // step 28 across and 15 down, so the last one (i = 19) spans x 552 to 612 and y 325 to
        // 385, inside the 640 x 480 picture.
        for (int i = 0; i < 20; ++i) {
            IRAnalysisItem item;
            item.kind = 1 + i % 4;
            const int x = 20 + 28 * i;
            item.shape = {x, 40 + 15 * i, x + 60, 100 + 15 * i};
            item.labelMode = 1 + i % 4;
            item.color = 0xFFFF00;
            item.emissivity = 0.95f;
            item.distance = 2.0f;
            item.number = 1 + i / 4;
            item.SetName(QStringLiteral("A%1").arg(i));
            ir->AddAnalysis(item);
        }
        // Measured once here, before any timing, so the timed loops below measure drawing or
        // rendering only.
        ir->RecomputeAll();
    }
};

void BM_DrawImageWithBarAnd20Analyses(benchmark::State& state)
{
    bench::EnsureApplication("bench_pagewright_irimage_draw");
    Scene scene;
    // Allocated once outside the loop; the fill at the top of each turn resets it, so every
    // iteration draws onto the same white page.
    QImage page(1000, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        page.fill(Qt::white);
        // The painter is created inside the loop so it ends with each turn, before the next fill
        // touches the image.
        QPainter painter(&page);
        PageDC dc(painter, PageMapping::ForZoom(1.0));
        scene.ir->Draw(dc);
    }
}
BENCHMARK(BM_DrawImageWithBarAnd20Analyses)->Unit(benchmark::kMillisecond);

void BM_WholeObjectPictureAtZoom2(benchmark::State& state)
{
    bench::EnsureApplication("bench_pagewright_irimage_draw");
    Scene scene;
    // DoNotOptimize keeps the returned picture from being discarded unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.ir->RenderFrameImage(2.0));
}
BENCHMARK(BM_WholeObjectPictureAtZoom2)->Unit(benchmark::kMillisecond);

} // namespace

// One playback step on 640 x 480 files: the next entry of a 10-file list is
// loaded and rendered, its 20 analyses are measured again, and the object
// is drawn.
void BM_PlaybackStep640x480(benchmark::State& state)
{
    bench::EnsureApplication("bench_pagewright_irimage_draw");
    Scene scene;
    QTemporaryDir folder;
    QStringList paths;
    // Ten copies of one fixture under distinct names give a list to step through; the temporary
    // folder and its copies are removed when folder leaves scope.
    for (int i = 0; i < 10; ++i) {
        paths << folder.filePath(QStringLiteral("IR%1.vni").arg(i));
        QFile::copy(QStringLiteral(IRIMAGE_BENCH_FIXTURES "/k8_640.vni"), paths.back());
    }
    scene.ir->OpenFiles(paths, true);
    QImage page(1000, 800, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        // Pre-increment modulo the count, so with 10 files the turns load 1, 2, …, 9, 0 and then
        // repeat; each turn loads a different entry from the previous one.
        i = (i + 1) % scene.ir->FileCount();
        scene.ir->LoadFileAtIndex(i);
        page.fill(Qt::white);
        QPainter painter(&page);
        PageDC dc(painter, PageMapping::ForZoom(1.0));
        scene.ir->Draw(dc);
    }
}
BENCHMARK(BM_PlaybackStep640x480)->Unit(benchmark::kMillisecond);

// The temperatures of a whole 640 x 480 image at step 1 as a workbook (three
// sheets).
void BM_ExportWorkbook640x480Step1(benchmark::State& state)
{
    bench::EnsureApplication("bench_pagewright_irimage_draw");
    Scene scene;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("IR.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!scene.ir->ExportTemperatures(path, 1, -1, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
}
// Fixed at three iterations, since each turn writes a whole workbook.
BENCHMARK(BM_ExportWorkbook640x480Step1)->Unit(benchmark::kMillisecond)->Iterations(3);
