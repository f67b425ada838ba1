// A day's pictures printed and exported: a report of 200 or 500 pages, each
// holding one 640 x 480 image of a camera file of its own (1.85 MB with its
// photo, as the camera writes it), printed to a PDF file at the printer's
// resolution and exported to .docx, started from the program's event loop
// as the commands start them. The aims on a quiet 8-core machine: 200
// images printed in at most 1 s and exported in at most 1 s, no turn of the
// event loop over 16 ms meanwhile, and at most 1.5 GiB held at the peak of
// either with 500 images.
//
// Each case runs the operation on every processor and on one thread (the
// reference: the same work, nothing beside it), in turn, each run in a
// process of its own that opens the report and shows its first page first;
// it reports the medians of both: the time, the longest turn of the event
// loop while the operation ran (a timer that fires on every turn notes the
// longest gap), the peak resident memory of the process and the processor
// time, with the machine's load beside them.
#include "bench_registry.h"
#include "child_measure.h"

#include "irimage/draw_ir.h"

#include "document/page_render.h"
#include "document/parallel_work.h"
#include "document/rpt_doc.h"

#include "platform/freed_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

class PrintBenchEnvironment : public DocumentEnvironment {
public:
    QString ProgramFolder() const override { return QStringLiteral(IRIMAGE_BENCH_DATA); }
    int PaletteCount() const override { return 10; }
};

// A report of pages pages, image i of camera file i on page i.
std::unique_ptr<CDI_RptDoc> DistinctImagesReport(PrintBenchEnvironment& env, int pages)
{
    auto doc = std::make_unique<CDI_RptDoc>(&env, &BenchRegistry());
    for (int p = 1; p < pages; ++p)
        doc->InsertPage(0, QStringLiteral("Page %1").arg(p + 1));
    const QDir files(QStringLiteral(PRINT_BENCH_IMAGES));
    for (int p = 0; p < pages; ++p) {
        auto image = std::make_unique<CDrawIR>(nullptr, DocRect(700, -700, 7100, -5500));
        image->page = std::uint32_t(p);
        image->SetNumber(p + 1);
        if (!image->LoadIRFile(files.filePath(QStringLiteral("IR%1.VNI").arg(p, 4, 10, QLatin1Char('0')))))
            return nullptr;
        doc->AddNoUndo(std::move(image));
    }
    return doc;
}

double LoadAverage()
{
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

using Operation = std::function<bool(CDI_RptDoc&, const QString&)>;

enum Figure { kPeak, kMs, kTurnMs, kCpuS, kLoad, kFileMB };

// One run in a child process: the report opened, the operation started
// from the event loop on threads threads.
std::optional<bench::ChildFigures> RunOnce(int pages, int threads, const QString& path, const Operation& operation)
{
    return bench::MeasureInChild([&](bench::ChildFigures& f) {
        // As the program starts.
        platform::KeepFreedBlocksForReuse();
        bench::EnsureApplication("bench_pagewright_irimage");
        PrintBenchEnvironment env;
        const std::unique_ptr<CDI_RptDoc> doc = DistinctImagesReport(env, pages);
        if (doc == nullptr)
            return false;
        // Its first page shown, as the window shows it once opened.
        RenderPageImage(*doc, 0, 1.0);
        SetWorkThreads(threads);
        f[kLoad] = LoadAverage();
        bool done = false;
        bool ok = false;
        double ms = 0;
        double cpu = 0;
        qint64 longestNs = 0;
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestNs = std::max(longestNs, sinceTurn.nsecsElapsed());
            sinceTurn.restart();
        });
        QTimer::singleShot(0, [&] {
            turns.start();
            sinceTurn.start();
            const double cpuBefore = bench::ProcessorSeconds();
            QElapsedTimer clock;
            clock.start();
            ok = operation(*doc, path);
            ms = double(clock.nsecsElapsed()) / 1e6;
            cpu = bench::ProcessorSeconds() - cpuBefore;
            longestNs = std::max(longestNs, sinceTurn.nsecsElapsed());
            turns.stop();
            done = true;
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        if (!done || !ok)
            return false;
        f[kMs] = ms;
        f[kTurnMs] = double(longestNs) / 1e6;
        f[kCpuS] = cpu;
        f[kFileMB] = double(QFileInfo(path).size()) / 1e6;
        return true;
    });
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The reference and every processor in turn, rounds times each.
void RunPaired(benchmark::State& state, const char* name, const Operation& operation)
{
    const int pages = int(state.range(0));
    const int rounds = pages > 200 ? 2 : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    std::vector<bench::ChildFigures> all, one;
    for (int r = 0; r < rounds; ++r) {
        for (const int threads : {1, 0}) {
            const std::optional<bench::ChildFigures> f = RunOnce(pages, threads, path, operation);
            if (!f) {
                state.SkipWithError("the report was not made or not written");
                return;
            }
            (threads == 0 ? all : one).push_back(*f);
        }
    }
    const auto median = [](const std::vector<bench::ChildFigures>& runs, Figure figure) {
        std::vector<double> v;
        for (const bench::ChildFigures& f : runs)
            v.push_back(f[figure]);
        return Median(v);
    };
    for (auto _ : state)
        state.SetIterationTime(median(all, kMs) / 1e3);
    state.counters["ms"] = median(all, kMs);
    state.counters["turn_ms"] = median(all, kTurnMs);
    state.counters["peak_MiB"] = median(all, kPeak);
    state.counters["cpu_s"] = median(all, kCpuS);
    state.counters["ref_ms"] = median(one, kMs);
    state.counters["ref_turn_ms"] = median(one, kTurnMs);
    state.counters["ref_peak_MiB"] = median(one, kPeak);
    state.counters["ref_cpu_s"] = median(one, kCpuS);
    state.counters["load"] = median(all, kLoad);
    state.counters["file_MB"] = median(all, kFileMB);
}

void BM_PrintDistinctImagesToPdf(benchmark::State& state)
{
    RunPaired(state, "report.pdf", [](CDI_RptDoc& doc, const QString& path) {
        QPdfWriter writer(path);
        writer.setResolution(1200);
        return PrintPages(doc, writer, false, nullptr, 0, -1, path);
    });
}
BENCHMARK(BM_PrintDistinctImagesToPdf)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_DocxOfDistinctImages(benchmark::State& state)
{
    RunPaired(state, "report.docx",
              [](CDI_RptDoc& doc, const QString& path) { return doc.ExportPagesToDocx(path); });
}
BENCHMARK(BM_DocxOfDistinctImages)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
