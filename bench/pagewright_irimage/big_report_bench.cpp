// Big reports: saving, printing to PDF and exporting to .docx a report of 1
// to 200 pages with one 640 x 480 infrared image each. The aims for 50 pages
// are a save in at most 1.5 s and a peak resident memory of at most 300 MiB;
// for 200 pages a print and a .docx in at most 3 s each (the counter
// aim_ms_per_page, 15 ms, beside ms_per_page), with the cost growing linearly
// with the pages (ms_per_page stays flat). The camera file is as big as the
// camera writes it: 1.85 MB with its photo. Each case runs in a child
// process of its own (one case's memory never shows in the next): the
// report is made there, the operation runs three times, and the case
// reports the median time with the fastest and slowest beside it.
#include "bench_registry.h"
#include "child_measure.h"

#include "irimage/draw_ir.h"

#include "document/docx_export.h"
#include "document/page_render.h"
#include "document/rpt_doc.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>

#include <fstream>
#include <memory>
#include <string>

namespace {

class BigReportEnvironment : public DocumentEnvironment {
public:
    QString ProgramFolder() const override { return QStringLiteral(IRIMAGE_BENCH_DATA); }
    int PaletteCount() const override { return 10; }
};

// A memory figure of /proc/self/status in MiB: "VmHWM:" the peak resident
// memory since the last ResetPeakMemory, "VmRSS:" the resident memory now.
double StatusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return 0;
}

void ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// A report of pages pages, each holding one 640 x 480 image filling most of
// the page.
std::unique_ptr<CDI_RptDoc> BigReport(BigReportEnvironment& env, int pages)
{
    auto doc = std::make_unique<CDI_RptDoc>(&env, &BenchRegistry());
    for (int p = 1; p < pages; ++p)
        doc->InsertPage(0, QStringLiteral("Page %1").arg(p + 1));
    for (int p = 0; p < pages; ++p) {
        auto image = std::make_unique<CDrawIR>(nullptr, DocRect(700, -700, 7100, -5500));
        image->page = std::uint32_t(p);
        if (!image->LoadIRFile(QStringLiteral(BIG_REPORT_IMAGE)))
            return nullptr;
        doc->AddNoUndo(std::move(image));
    }
    return doc;
}

using Clock = std::chrono::steady_clock;

// Runs one operation three times on the report of state.range(0) pages
// into the file name in a scratch folder, in a child process of its own,
// and sets the counters: the resident memory with the report open, the
// peak during the runs, the median time per page (the fastest and slowest
// beside it) and the file's size.
constexpr int kRuns = 3;

void RunOnBigReport(benchmark::State& state, const char* name,
                    const std::function<bool(CDI_RptDoc&, const QString&)>& operation)
{
    const int pages = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    const auto measured = bench::MeasureInChild([&](bench::ChildFigures& f) {
        bench::EnsureApplication("bench_pagewright_irimage");
        BigReportEnvironment env;
        const std::unique_ptr<CDI_RptDoc> doc = BigReport(env, pages);
        if (doc == nullptr)
            return false;
        f[1] = StatusMiB("VmRSS:");
        ResetPeakMemory();
        std::array<double, kRuns> ms{};
        for (double& run : ms) {
            const Clock::time_point start = Clock::now();
            if (!operation(*doc, path))
                return false;
            run = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        f[2] = StatusMiB("VmHWM:");
        std::sort(ms.begin(), ms.end());
        f[3] = ms[kRuns / 2];
        f[4] = ms.front();
        f[5] = ms.back();
        f[6] = double(QFileInfo(path).size()) / 1e6;
        return true;
    });
    for (auto _ : state) {
        if (!measured) {
            state.SkipWithError("the report was not made or not written");
            break;
        }
        state.SetIterationTime((*measured)[3] / 1e3);
    }
    if (!measured)
        return;
    const bench::ChildFigures& f = *measured;
    state.counters["doc_MiB"] = f[1];
    state.counters["peak_MiB"] = f[2];
    state.counters["ms_per_page"] = f[3] / pages;
    state.counters["ms_per_page_min"] = f[4] / pages;
    state.counters["ms_per_page_max"] = f[5] / pages;
    state.counters["file_MB"] = f[6];
}

// The print's and the .docx's aim: 200 pages in 3 s.
constexpr double kAimMsPerPage = 3000.0 / 200;

void BM_SaveBigReport(benchmark::State& state)
{
    RunOnBigReport(state, "big.rpt", [](CDI_RptDoc& doc, const QString& path) { return doc.OnSaveDocument(path); });
}
BENCHMARK(BM_SaveBigReport)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Printing to a PDF file at the printer's high resolution (1200 dots per
// inch), as the print command does.
void BM_PrintBigReportToPdf(benchmark::State& state)
{
    RunOnBigReport(state, "big.pdf", [](CDI_RptDoc& doc, const QString& path) {
        QPdfWriter writer(path);
        writer.setResolution(1200);
        return PrintPages(doc, writer, false, nullptr, 0, -1, path);
    });
    state.counters["aim_ms_per_page"] = kAimMsPerPage;
}
BENCHMARK(BM_PrintBigReportToPdf)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The .docx export as the export command makes it: every page's objects,
// then the package written to the file.
void BM_DocxOfBigReport(benchmark::State& state)
{
    RunOnBigReport(state, "big.docx", [](CDI_RptDoc& doc, const QString& path) {
        DocxExport exporter;
        doc.ExportPages(exporter);
        return exporter.SaveAs(path);
    });
    state.counters["aim_ms_per_page"] = kAimMsPerPage;
}
BENCHMARK(BM_DocxOfBigReport)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
