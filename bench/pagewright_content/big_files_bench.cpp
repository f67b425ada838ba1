// Big reports and long file lists, each measured in a child process of its
// own (its peak resident memory is its own), with 640 x 480 camera files of
// 1.85 MB as the camera writes them. Each figure is reported beside the
// figure it should stay within (the counters ending in "_aim"):
// - a report of 50, 200 and 500 images, one a page, each a camera file of
//   its own (distinct pictures, as a camera writes them): the open as the
//   user waits for it, in a fresh process (the program started, its main
//   window painted, nothing opened before): from the program's open of a
//   report file (CDI_RptApp::OpenReport, as File > Open, the recent files, a
//   drop and the command line open one) to the end of the first paint of the
//   report's view in the main window, five times, each in a new process, median with the
//   fastest and slowest beside it (200 images: 1 s; beside it the time this
//   machine takes to fill as much new memory as the open holds), the
//   longest turn of the event loop meanwhile and until the first page's
//   pictures, made aside, are drawn (that time too, "pictures_drawn_s"; the
//   most processor time of one turn beside it, "longest_turn_cpu_s"),
//   the memory the report holds once open per image (1.15 times its camera
//   file, whose size is beside it; the first page's pictures and the
//   program's own count in it), and what the images say they hold
//   ("images_held_MiB", CDrawIR::HeldBytes) beside their camera files' bytes
//   ("camera_files_MiB"). The
//   program's open at once (the archive read on the window's thread, as it
//   opens a small report: "at_once_") and its open of a large report (read
//   on a thread of its own while the window answers, "aside_") run in turn,
//   in one run;
// - the same reports opened and saved, printed to PDF at 1200 dpi, exported
//   to .docx: the peak (aims: 300 MiB for 50, 1 GiB for 200, 1.5 GiB for
//   500 images), the memory resident after the open and what the images
//   hold after the open and after the step (beside their camera files'
//   bytes), and the step's time (200 images: 3 s each for the print and the
//   .docx);
// - the same reports saved and closed, and printed into a PDF file and
//   exported to .docx, in the program's window, as the user meets them: the
//   longest turn of the event loop during each (16 ms);
// - the batch command's reports and pictures over 200 distinct such files
//   in the program's window: the longest turn of the event loop during each
//   (16 ms);
// - a new report from the new-report wizard over 200 distinct such files,
//   each with its photo, in the program's window: the longest turn of the
//   event loop from the wizard's end to the report shown (16 ms);
// - a time profile over a list of 600 distinct such files: the time to open
//   the list (0.5 s), the peak resident memory once its curves are collected
//   (200 MiB above the program's before the list) and the time of a
//   collection of its curves over the 600 files (1 s).
// Each time has its processor time beside it ("_cpu_s"): on a busy machine
// the wall time includes the waits for a processor. A step that works on
// threads beside the program's also gives the program thread's own
// ("step_main_thread_cpu_s"), which bounds it on an idle machine.
//   build/release/bench/pagewright_content/bench_big_files
// (BIG_FILES_FOLDER=folder keeps the reports there.)
#include "content/chart_objects.h"
#include "content/table_objects.h"
#include "content/text_objects.h"
#include "content/draw_time_profile.h"
#include "document/docx_export.h"
#include "document/draw_view.h"
#include "document/page_render.h"
#include "document/rpt_doc.h"
#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"
#include "main_frame.h"
#include "print/qt_print_service.h"
#include "print_service.h"
#include "resource_ids.h"
#include "rpt_app.h"
#include "rpt_view.h"
#include "split_frame.h"
#include "wizard_dialogs.h"
#include "wizard_file.h"
#include "wizard_state.h"
#include "layout_file.h"

#include "platform/after_first_paint.h"
#include "platform/freed_memory.h"
#include "skin/dialog_base.h"
#include "skin/message_box.h"

#include "bench_fixture.h"
#include "chart_bench_items.h"
#include "child_measure.h"
#include "image_report.h"
#include "spread.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPdfWriter>
#include <QPrinter>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const DrawClassRegistry& Registry()
{
    static const DrawClassRegistry registry = bench::BasicRegistryWith({&CDrawIR::Register, &RegisterChartObjects});
    return registry;
}

void EnsureApp() { bench::EnsureApplication("bench_big_files"); }

// The program folder's palettes, as the program has them: the pictures and
// their colour bars are drawn and printed in them.
class BigFilesEnvironment : public bench::PaletteEnvironment {
public:
    BigFilesEnvironment()
        : PaletteEnvironment(QStringLiteral(BIG_FILES_DATA))
    {
    }
};

// The scratch folder of the whole program: the reports are made once, in
// the folder BIG_FILES_FOLDER names when it is set (and kept there, to be
// opened in the program), else in a temporary one.
QDir& Scratch()
{
    static QTemporaryDir temporary;
    static QDir dir(qEnvironmentVariableIsSet("BIG_FILES_FOLDER") ? qEnvironmentVariable("BIG_FILES_FOLDER")
                                                                   : temporary.path());
    return dir;
}

// The camera file's gray frame: where its first row starts (found by the
// grays its generator gives the first pixels of its warm-spot pattern), or
// -1 when it is not found.
qsizetype GrayFrameOffset(const QByteArray& file, int width, int height)
{
    QByteArray row;
    for (int x = 0; x < 6; ++x) {
        const double cx = width * 0.6, cy = height * 0.45;
        const double r2 = std::pow((x - cx) / (width * 0.22), 2) + std::pow((0 - cy) / (height * 0.3), 2);
        const auto gray = std::uint16_t(int(3000 + 6000 * std::exp(-r2) + 400 * std::sin(x * 0.05)));
        row.append(char(gray & 0xFF)).append(char(gray >> 8));
    }
    return file.indexOf(row);
}

// Camera file i of a report: the benchmark's camera file with a warm spot of
// its own (its place and heat follow i), so that no two pictures are alike.
QByteArray DistinctCameraFile(const QByteArray& file, int i)
{
    constexpr int kWidth = 640, kHeight = 480;
    QByteArray out = file;
    const qsizetype at = GrayFrameOffset(file, kWidth, kHeight);
    if (at < 0 || at + qsizetype(kWidth) * kHeight * 2 > file.size())
        return {};
    auto* gray = reinterpret_cast<unsigned char*>(out.data() + at);
    const int cx = 40 + (i * 53) % (kWidth - 80), cy = 40 + (i * 31) % (kHeight - 80);
    const int heat = 500 + (i * 97) % 2500;
    for (int y = cy - 30; y <= cy + 30; ++y) {
        for (int x = cx - 30; x <= cx + 30; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > 900)
                continue;
            unsigned char* p = gray + (std::size_t(y) * kWidth + std::size_t(x)) * 2;
            const int g = std::min(60000, (p[0] | p[1] << 8) + heat);
            p[0] = static_cast<unsigned char>(g & 0xFF);
            p[1] = static_cast<unsigned char>(g >> 8);
        }
    }
    return out;
}

// A report of images images, one a page, each filling most of its page and
// showing a camera file of its own; made once and then reused.
QString ReportOf(int images)
{
    const QString path = Scratch().filePath(QStringLiteral("big%1.rpt").arg(images));
    if (QFileInfo::exists(path))
        return path;
    QFile source(QStringLiteral(BIG_REPORT_IMAGE));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray camera = source.readAll();
    const bool made = bench::WriteImageReport(path, images, QStringLiteral(BIG_FILES_DATA),
                                              [&](int p) { return DistinctCameraFile(camera, p); });
    return made ? path : QString();
}

// The bytes of the report's camera files, and what its images say they
// hold (CDrawIR::HeldBytes: the file, the library's object, the picture), in
// MiB.
struct ImageBytes {
    double cameraFiles = 0;
    double held = 0;
};

ImageBytes ImageBytesOf(const CDI_RptDoc& doc)
{
    ImageBytes bytes;
    for (const CDrawObj* obj : doc.GetObjects()) {
        if (const auto* image = dynamic_cast<const CDrawIR*>(obj)) {
            bytes.cameraFiles += double(image->Image().FileCopy().size()) / (1024.0 * 1024.0);
            bytes.held += double(image->HeldBytes()) / (1024.0 * 1024.0);
        }
    }
    return bytes;
}

// Runs measure in a child for each iteration, which sets figure kTime to
// the time it measured; the last child's figures, or nothing (the run is
// skipped) when a child failed.
constexpr int kTime = bench::kChildFigures - 1;

std::optional<bench::ChildFigures> RunChildren(benchmark::State& state,
                                               const std::function<bool(bench::ChildFigures&)>& measure)
{
    std::optional<bench::ChildFigures> figures;
    for (auto _ : state) {
        figures = bench::MeasureInChild(measure);
        if (!figures) {
            state.SkipWithError("the child failed");
            break;
        }
        state.SetIterationTime((*figures)[kTime]);
    }
    return figures;
}

enum class ReportStep { Save, Print, Docx };

// Opens the report of state.range(0) images in a child and saves it again,
// prints it or exports it as the export command does.
void RunOnReport(benchmark::State& state, ReportStep step)
{
    const int images = int(state.range(0));
    const QString path = ReportOf(images);
    if (path.isEmpty()) {
        state.SkipWithError("the report was not made");
        return;
    }
    const auto measured = RunChildren(state, [&](bench::ChildFigures& f) {
        EnsureApp();
        BigFilesEnvironment env;
        CDI_RptDoc doc(&env, &Registry());
        const double before = bench::ResidentMiB();
        const double cpu = bench::ProcessorSeconds();
        const Clock::time_point start = Clock::now();
        if (!doc.OnOpenDocument(path))
            return false;
        f[1] = SecondsSince(start);
        f[4] = bench::ProcessorSeconds() - cpu;
        f[2] = bench::ResidentMiB() - before;
        const ImageBytes opened = ImageBytesOf(doc);
        f[7] = opened.cameraFiles;
        f[8] = opened.held;
        const double stepCpu = bench::ProcessorSeconds();
        const double stepThreadCpu = bench::ThreadProcessorSeconds();
        const Clock::time_point stepStart = Clock::now();
        if (step == ReportStep::Save && !doc.OnSaveDocument(Scratch().filePath(QStringLiteral("again.rpt"))))
            return false;
        if (step == ReportStep::Print) {
            const QString pdf = Scratch().filePath(QStringLiteral("big.pdf"));
            QPdfWriter writer(pdf);
            writer.setResolution(1200);
            if (!PrintPages(doc, writer, false, nullptr, 0, -1, pdf))
                return false;
        }
        if (step == ReportStep::Docx) {
            DocxExport exporter;
            doc.ExportPages(exporter);
            if (!exporter.SaveAs(Scratch().filePath(QStringLiteral("big.docx"))))
                return false;
        }
        f[3] = SecondsSince(stepStart);
        f[5] = bench::ProcessorSeconds() - stepCpu;
        f[6] = bench::ThreadProcessorSeconds() - stepThreadCpu;
        f[9] = ImageBytesOf(doc).held;
        f[kTime] = f[3];
        return true;
    });
    if (!measured)
        return;
    const bench::ChildFigures& figures = *measured;
    state.counters["peak_MiB"] = figures[0];
    state.counters["peak_aim_MiB"] = images <= 50 ? 300 : images <= 200 ? 1024 : 1536;
    state.counters["camera_files_MiB"] = figures[7];
    state.counters["resident_after_open_MiB"] = figures[2];
    state.counters["images_held_after_open_MiB"] = figures[8];
    state.counters["images_held_after_step_MiB"] = figures[9];
    state.counters["open_s"] = figures[1];
    state.counters["open_cpu_s"] = figures[4];
    state.counters["step_s"] = figures[3];
    state.counters["step_cpu_s"] = figures[5];
    state.counters["step_main_thread_cpu_s"] = figures[6];
    if (images >= 200 && (step == ReportStep::Print || step == ReportStep::Docx))
        state.counters["step_aim_s"] = 3.0;
}

// The longest turn of the event loop while it lives: the longest gap
// between the ticks of a timer of 2 ms, less the 2 ms; and the most
// processor time the window's thread took between two ticks, which a busy
// machine does not lengthen by its waits for a processor.
class LongestTurn : public QObject {
public:
    LongestTurn()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(2);
    }
    void Tick()
    {
        const Clock::time_point now = Clock::now();
        const double cpu = bench::ThreadProcessorSeconds();
        longest = std::max(longest, std::chrono::duration<double>(now - m_last).count() - 0.002);
        longestCpu = std::max(longestCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }
    double longest = 0;
    double longestCpu = 0;

private:
    QTimer m_timer;
    Clock::time_point m_last = Clock::now();
    double m_lastCpu = bench::ThreadProcessorSeconds();
};

enum class OpenKind { AtOnce, Aside };

// The report designer as the user starts it, on an offscreen screen of
// 1920 x 1080: its main window shown maximised and painted, with the new
// report of a start (the chooser answered "empty report") in it. A report
// opens as File > Open, the recent files, a drop and the command line open
// one (CDI_RptApp::OpenReport), in a window of its own in the main window.
class ShownProgram {
public:
    explicit ShownProgram(OpenKind kind)
    {
        static const QByteArray platform = [] {
            const QString config = Scratch().filePath(QStringLiteral("screen.json"));
            QFile file(config);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            return QByteArray("offscreen:configfile=") + QFile::encodeName(config);
        }();
        // As the program's main sets itself up.
        platform::KeepFreedBlocksForReuse();
        bench::EnsureApplication("bench_big_files", platform);
        CDrawIR::Register(DrawClassRegistry::Standard());
        RegisterTextObjects(DrawClassRegistry::Standard());
        RegisterTableObjects(DrawClassRegistry::Standard());
        RegisterChartObjects(DrawClassRegistry::Standard());
        CDraw3DMap::Register(DrawClassRegistry::Standard());
        StartupOptions o;
        o.programFolder = m_root.filePath(QStringLiteral("program"));
        o.configFolder = m_root.filePath(QStringLiteral("config"));
        o.stateFolder = m_root.filePath(QStringLiteral("state"));
        o.spareRecoveryFolders = QStringList();
        o.defaultDataFolder = QStringLiteral(BIG_FILES_DATA);
        o.executableFolder = m_root.filePath(QStringLiteral("bin"));
        o.printablePageMm = [] { return std::nullopt; };
        o.cardpullLibrary.clear();
        o.preloadPrinting = true;
        // The program's own reference: every report read at once.
        if (kind == OpenKind::AtOnce)
            o.readAsideBytes = std::numeric_limits<qint64>::max();
        SetWizardDialogRunner([](CDialog&) { return CDialog::kIdOk; });
        // A message would wait for an answer nobody gives: it fails the run.
        SetMessageBoxHook([](const MessageBoxRequest& box) {
            const QString text = QString(box.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
            std::fprintf(stderr, "bench_big_files: the program said: %s\n", qUtf8Printable(text));
            std::_Exit(3);
            return 0;
        });
        app = std::make_unique<CDI_RptApp>(o);
    }
    ~ShownProgram()
    {
        if (app != nullptr)
            app->ExitInstance();
    }
    ShownProgram(const ShownProgram&) = delete;
    ShownProgram& operator=(const ShownProgram&) = delete;

    // Starts the program and waits for its main window's first paint and the
    // turns after it: true once it is there.
    bool Start()
    {
        if (!app->InitInstance() || app->GetMainFrame() == nullptr)
            return false;
        bool painted = false;
        platform::RunAfterFirstPaint(app->GetMainFrame(), [&painted] { painted = true; });
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(30);
        while (!painted && Clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        return painted;
    }

    std::unique_ptr<CDI_RptApp> app;

private:
    QTemporaryDir m_root;
};

// The first paint of the view of the report at path, wherever it is made:
// its view, and the time of the first turn of the event loop after that
// paint.
class FirstPaintOf : public QObject {
public:
    explicit FirstPaintOf(QString path)
        : m_path(std::move(path))
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaintOf() override { qApp->removeEventFilter(this); }
    FirstPaintOf(const FirstPaintOf&) = delete;
    FirstPaintOf& operator=(const FirstPaintOf&) = delete;
    QPointer<CDI_RptView> view;
    std::optional<Clock::time_point> ended;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || view != nullptr)
            return false;
        auto* shown = qobject_cast<CDI_RptView*>(watched);
        if (shown == nullptr || shown->GetDocument() == nullptr || shown->GetDocument()->GetPathName() != m_path)
            return false;
        view = shown;
        QTimer::singleShot(0, this, [this] { ended = Clock::now(); });
        return false;
    }

private:
    const QString m_path;
};

// One open in a fresh child: f[1] the time to the end of the first paint,
// f[2] to the end of the open, f[3] the processor time to the first paint,
// f[4] the memory held once open per image, f[5] the longest turn of the
// event loop from the open to its end and its first page's pictures drawn
// (f[9] the most processor time of one turn meanwhile), f[6] the time to
// those pictures drawn.
std::optional<bench::ChildFigures> OpenInChild(const QString& path, int images, OpenKind kind)
{
    return bench::MeasureInChild([&](bench::ChildFigures& f) {
        ShownProgram program(kind);
        if (!program.Start())
            return false;
        const QString opened = QFileInfo(path).absoluteFilePath();
        FirstPaintOf paint(opened);
        const double before = bench::ResidentMiB();
        const double cpuBefore = bench::ProcessorSeconds();
        LongestTurn turns;
        // The first page's pictures are all drawn: looked at every turn.
        std::optional<Clock::time_point> picturesDrawn;
        QTimer drawnProbe;
        QObject::connect(&drawnProbe, &QTimer::timeout, [&] {
            if (!picturesDrawn && paint.ended && paint.view != nullptr && !paint.view->PicturesComing())
                picturesDrawn = Clock::now();
        });
        drawnProbe.setTimerType(Qt::PreciseTimer);
        drawnProbe.start(1);
        const Clock::time_point start = Clock::now();
        if (!program.app->OpenReport(opened))
            return false;
        turns.Tick();
        f[2] = SecondsSince(start);
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
        while (!paint.ended && Clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (!paint.ended)
            return false;
        // The first page paints at once with what is ready; its pictures
        // are drawn as they come.
        while (!picturesDrawn && Clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (!picturesDrawn || paint.view == nullptr)
            return false;
        f[6] = std::chrono::duration<double>(*picturesDrawn - start).count();
        f[1] = std::chrono::duration<double>(*paint.ended - start).count();
        f[3] = bench::ProcessorSeconds() - cpuBefore;
        f[4] = (bench::ResidentMiB() - before) / images;
        f[5] = turns.longest;
        f[9] = turns.longestCpu;
        const ImageBytes held = ImageBytesOf(*paint.view->GetDocument());
        f[7] = held.cameraFiles;
        f[8] = held.held;
        return true;
    });
}

// The open of the report of state.range(0) images as the user waits for it,
// at once and aside in turn: each iteration two fresh children (the program
// started and shown, nothing opened before in either), from the open command
// to the end of the first paint of the report's view in the program's main
// window (offscreen: the paint ends in the window's backing store). The
// iteration's time is the aside open's.
void BM_OpenBigReport(benchmark::State& state)
{
    const int images = int(state.range(0));
    const QString path = ReportOf(images);
    if (path.isEmpty()) {
        state.SkipWithError("the report was not made");
        return;
    }
    struct Series {
        std::vector<double> painted, pictures, whole, cpu, held, peak, turn, turnCpu, imagesHeld;
    };
    double cameraFiles = 0;
    Series atOnce, aside;
    for (auto _ : state) {
        for (const OpenKind kind : {OpenKind::AtOnce, OpenKind::Aside}) {
            const auto figures = OpenInChild(path, images, kind);
            if (!figures) {
                state.SkipWithError("the child failed");
                return;
            }
            Series& s = kind == OpenKind::AtOnce ? atOnce : aside;
            s.painted.push_back((*figures)[1]);
            s.pictures.push_back((*figures)[6]);
            s.whole.push_back((*figures)[2]);
            s.cpu.push_back((*figures)[3]);
            s.held.push_back((*figures)[4]);
            s.turn.push_back((*figures)[5]);
            s.turnCpu.push_back((*figures)[9]);
            s.peak.push_back((*figures)[0]);
            s.imagesHeld.push_back((*figures)[8]);
            cameraFiles = (*figures)[7];
            if (kind == OpenKind::Aside)
                state.SetIterationTime((*figures)[1]);
        }
    }
    for (const auto& [prefix, s] : {std::pair{"at_once_", &atOnce}, std::pair{"aside_", &aside}}) {
        const std::string p = prefix;
        state.counters[p + "painted_s"] = bench::Median(s->painted);
        state.counters[p + "painted_min_s"] = bench::Quantile(s->painted, 0);
        state.counters[p + "painted_max_s"] = bench::Quantile(s->painted, 1);
        state.counters[p + "pictures_drawn_s"] = bench::Median(s->pictures);
        state.counters[p + "opened_s"] = bench::Median(s->whole);
        state.counters[p + "painted_cpu_s"] = bench::Median(s->cpu);
        state.counters[p + "longest_turn_s"] = bench::Median(s->turn);
        state.counters[p + "longest_turn_cpu_s"] = bench::Median(s->turnCpu);
        state.counters[p + "held_MiB_per_image"] = bench::Median(s->held);
        state.counters[p + "peak_MiB"] = bench::Median(s->peak);
        state.counters[p + "images_held_MiB"] = bench::Median(s->imagesHeld);
    }
    state.counters["camera_files_MiB"] = cameraFiles;
    if (images >= 200)
        state.counters["painted_aim_s"] = 1.0;
    state.counters["longest_turn_aim_s"] = 0.016;
    const double perImage = bench::Median(aside.held);
    const double cameraMiB = double(QFileInfo(QStringLiteral(BIG_REPORT_IMAGE)).size()) / (1024.0 * 1024.0);
    state.counters["held_aim_MiB_per_image"] = 1.15 * cameraMiB;
    state.counters["camera_file_MiB"] = cameraMiB;
    // The reference of the open: this machine's own time to fill as much
    // new memory as the open holds, the part no reading can save.
    const auto fill = bench::MeasureInChild([&](bench::ChildFigures& f) {
        const Clock::time_point start = Clock::now();
        std::vector<char> memory(std::size_t(perImage * images * 1024 * 1024));
        benchmark::DoNotOptimize(memory.data());
        f[1] = SecondsSince(start);
        return true;
    });
    if (fill)
        state.counters["fill_held_s"] = (*fill)[1];
}
BENCHMARK(BM_OpenBigReport)->Arg(50)->Arg(200)->Arg(500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The program started and shown, the report at path opened in it as the
// user opens one and its first page painted: its view, or null.
CDI_RptView* OpenShown(ShownProgram& program, const QString& path)
{
    if (!program.Start())
        return nullptr;
    const QString opened = QFileInfo(path).absoluteFilePath();
    FirstPaintOf paint(opened);
    if (!program.app->OpenReport(opened))
        return nullptr;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
    while ((!paint.ended || paint.view == nullptr) && Clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    return paint.view;
}

// Runs step in the program's window (false: it failed) while measuring the
// longest turn of the event loop: the step's time, that turn and the most
// processor time of one turn go to f[at], f[at + 1] and f[at + 2].
bool MeasureStep(bench::ChildFigures& f, int at, const std::function<bool()>& step)
{
    LongestTurn turns;
    const Clock::time_point start = Clock::now();
    if (!step())
        return false;
    turns.Tick();
    f[std::size_t(at)] = SecondsSince(start);
    f[std::size_t(at) + 1] = turns.longest;
    f[std::size_t(at) + 2] = turns.longestCpu;
    return true;
}

// The counters of a step measured so: "<name>_s", "<name>_longest_turn_s"
// and "<name>_longest_turn_cpu_s".
void StepCounters(benchmark::State& state, const bench::ChildFigures& f, const std::string& name, int at)
{
    state.counters[name + "_s"] = f[std::size_t(at)];
    state.counters[name + "_longest_turn_s"] = f[std::size_t(at) + 1];
    state.counters[name + "_longest_turn_cpu_s"] = f[std::size_t(at) + 2];
}

// Two steps on the report of state.range(0) images as the user meets them,
// in a fresh child: (prepare run first) the program shown, the report opened
// and its first page painted, then steps measuring its two steps as
// figures 1 and 4. The longest turn of the event loop during each (aim:
// 16 ms), the most processor time of one turn beside it, and each step's
// time, under the names first and second. The iteration's time is the first
// step's.
void TwoStepsInWindow(benchmark::State& state, const char* first, const char* second,
                      const std::function<bool(ShownProgram&, CDI_RptView&, bench::ChildFigures&)>& steps,
                      const std::function<void()>& prepare = {})
{
    const QString path = ReportOf(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the report was not made");
        return;
    }
    const auto measured = RunChildren(state, [&](bench::ChildFigures& f) {
        if (prepare)
            prepare();
        ShownProgram program(OpenKind::Aside);
        CDI_RptView* view = OpenShown(program, path);
        if (view == nullptr || !steps(program, *view, f))
            return false;
        f[kTime] = f[1];
        return true;
    });
    if (!measured)
        return;
    StepCounters(state, *measured, first, 1);
    StepCounters(state, *measured, second, 4);
    state.counters["longest_turn_aim_s"] = 0.016;
}

// The save of the shown report to another file (as Save As writes it) and
// the close of its window (TwoStepsInWindow).
void BM_SaveAndCloseBigReportInWindow(benchmark::State& state)
{
    TwoStepsInWindow(state, "save", "close", [](ShownProgram& program, CDI_RptView& view, bench::ChildFigures& f) {
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
        CDI_RptDoc& doc = *view.GetDocument();
        if (!MeasureStep(f, 1,
                         [&] { return doc.SaveToPath(Scratch().filePath(QStringLiteral("saved-in-window.rpt"))); }))
            return false;
        QPointer<CSplitFrame> frame = program.app->GetMainFrame()->MDIGetActive();
        if (frame == nullptr)
            return false;
        return MeasureStep(f, 4, [&] {
            frame->close();
            // Deleted later, as a closed report's window is: outside the
            // program's own loop, the deletion is asked for here.
            while (frame != nullptr && Clock::now() < limit) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            return frame == nullptr;
        });
    });
}
BENCHMARK(BM_SaveAndCloseBigReportInWindow)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The print of the shown report into a PDF file (the print command, its
// dialog answered with the file) and its export to .docx (the export as the
// command runs it once the file is chosen: the notice shown, the document
// written) (TwoStepsInWindow).
void BM_PrintAndExportBigReportInWindow(benchmark::State& state)
{
    const auto steps = [](ShownProgram& program, CDI_RptView& view, bench::ChildFigures& f) {
        const QString pdf = Scratch().filePath(QStringLiteral("printed-in-window.pdf"));
        QFile::remove(pdf);
        CDI_RptView::SetPrintDialogHook([&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        // Each step until the turns after it are over.
        const auto settled = [] {
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            return true;
        };
        const bool printed = MeasureStep(f, 1, [&] {
            program.app->GetMainFrame()->ExecuteCommand(res::ID_FILE_PRINT);
            return settled();
        });
        CDI_RptView::SetPrintDialogHook({});
        if (!printed || !QFileInfo(pdf).isFile())
            return false;
        const QString docx = Scratch().filePath(QStringLiteral("exported-in-window.docx"));
        return MeasureStep(f, 4, [&] { return view.GetDocument()->ExportPagesToDocx(docx) && settled(); });
    };
    TwoStepsInWindow(state, "print", "docx", steps, [] { UsePrintService(&MakeQtPrintService); });
}
BENCHMARK(BM_PrintAndExportBigReportInWindow)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 200 distinct camera files, as a camera writes them, for the batch runs;
// made once and then reused.
QStringList BatchInputs()
{
    static const QStringList files = [] {
        QStringList made;
        QFile source(QStringLiteral(BIG_REPORT_IMAGE));
        if (!source.open(QIODevice::ReadOnly))
            return made;
        const QByteArray camera = source.readAll();
        QDir().mkpath(Scratch().filePath(QStringLiteral("batch")));
        for (int i = 0; i < 200; ++i) {
            const QString path = Scratch().filePath(QStringLiteral("batch/IR%1.VNI").arg(i, 4, 10, QLatin1Char('0')));
            QFile out(path);
            const QByteArray bytes = DistinctCameraFile(camera, i);
            if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return QStringList();
            made << path;
        }
        return made;
    }();
    return files;
}

// The batch command's two runs over 200 distinct camera files in the
// program's window, as the user meets them once the last dialog is
// answered: a report per file from a template of one image, then a picture
// with its colour bar per file. The longest turn of the event loop during
// each (16 ms), the most processor time of one turn beside it, and each
// run's time ("reports_s", "pictures_s").
void BM_BatchInWindow(benchmark::State& state)
{
    const QStringList files = BatchInputs();
    const QString report = ReportOf(1);
    const QString templ = Scratch().filePath(QStringLiteral("batch-template.rpm"));
    if (files.isEmpty() || report.isEmpty() || (!QFileInfo::exists(templ) && !QFile::copy(report, templ))) {
        state.SkipWithError("the inputs were not made");
        return;
    }
    const auto measured = RunChildren(state, [&](bench::ChildFigures& f) {
        ShownProgram program(OpenKind::Aside);
        if (!program.Start())
            return false;
        // The run's summary is the one message expected.
        int summaries = 0;
        SetMessageBoxHook([&summaries](const MessageBoxRequest& box) {
            if (!box.text.startsWith(QStringLiteral("批处理完成"))) {
                std::fprintf(stderr, "bench_big_files: the program said: %s\n", qUtf8Printable(box.text));
                std::_Exit(3);
            }
            ++summaries;
            return 0;
        });
        QTemporaryDir reports, pictures;
        program.app->m_batchFiles = files;
        const auto run = [&](const std::function<void()>& batch, const QTemporaryDir& out) {
            const int before = summaries;
            batch();
            return summaries == before + 1 && QDir(out.path()).entryList(QDir::Files).size() == files.size();
        };
        if (!MeasureStep(f, 1, [&] { return run([&] { program.app->BatchReports(templ, reports.path()); }, reports); }))
            return false;
        if (!MeasureStep(f, 4,
                         [&] { return run([&] { program.app->BatchPictures(pictures.path(), true, 0); }, pictures); }))
            return false;
        f[kTime] = f[1];
        return true;
    });
    if (!measured)
        return;
    StepCounters(state, *measured, "reports", 1);
    StepCounters(state, *measured, "pictures", 4);
    state.counters["longest_turn_aim_s"] = 0.016;
}
BENCHMARK(BM_BatchInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The new-report wizard's report over the 200 batch files, each on a page
// with its photo and the result table, line profile and histogram, as the
// wizard's end starts it (its build queued after the chooser has closed):
// from there to the report's window, its first page painted. The longest
// turn of the event loop meanwhile (16 ms), the most processor time of one
// turn beside it, and the time ("new_report_s").
void BM_NewReportFromWizardInWindow(benchmark::State& state)
{
    const QStringList files = BatchInputs();
    if (files.isEmpty()) {
        state.SkipWithError("the inputs were not made");
        return;
    }
    const auto measured = RunChildren(state, [&](bench::ChildFigures& f) {
        ShownProgram program(OpenKind::Aside);
        if (!program.Start())
            return false;
        WizardState& s = TheWizardState();
        s.Reset();
        s.strWizardReportName = QStringLiteral("新报告");
        s.strWizardReportTitle = QStringLiteral("红外检测报告");
        s.bWizardAttributeTable = true;
        s.bWizardLineProfile = true;
        s.bWizardHistogram = true;
        s.nWizardImageCount = int(files.size());
        for (int i = 0; i < files.size(); ++i) {
            WizardState::Set(s.astrWizardIRPaths, i, files[i]);
            WizardState::Set(s.astrWizardPageTitles, i, QStringLiteral("回路 %1").arg(i + 1));
        }
        const QString folder = program.app->GetAppDirectory();
        if (!WriteWizardFile(WizardFilePath(folder), s, kNewReportWizard, LayoutFile()))
            return false;
        const QString newTemp = folder + QStringLiteral("/template/NewTemp.rpt");
        QMdiArea* mdi = program.app->GetMainFrame()->GetMdiClient();
        const auto before = mdi->subWindowList().size();
        const bool built = MeasureStep(f, 1, [&] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { program.app->ConvertReportTemplate(newTemp, s.strWizardReportName, 2); },
                Qt::QueuedConnection);
            const Clock::time_point limit = Clock::now() + std::chrono::seconds(120);
            CDI_RptView* view = nullptr;
            while (Clock::now() < limit) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                if (mdi->subWindowList().size() <= before)
                    continue;
                auto* frame = qobject_cast<CSplitFrame*>(mdi->subWindowList().constLast());
                view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
                if (view != nullptr && view->GetDocument()->IsModified() &&
                    int(view->GetIRObjects().size()) == files.size())
                    break;
                view = nullptr;
            }
            if (view == nullptr)
                return false;
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            // Closed without the question: the report is unsaved work.
            view->GetDocument()->SetModifiedFlag(false);
            return true;
        });
        f[kTime] = f[1];
        return built;
    });
    if (!measured)
        return;
    StepCounters(state, *measured, "new_report", 1);
    state.counters["longest_turn_aim_s"] = 0.016;
}
BENCHMARK(BM_NewReportFromWizardInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveBigReport(benchmark::State& state) { RunOnReport(state, ReportStep::Save); }
BENCHMARK(BM_SaveBigReport)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrintBigReport(benchmark::State& state) { RunOnReport(state, ReportStep::Print); }
BENCHMARK(BM_PrintBigReport)->Arg(50)->Arg(200)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DocxOfBigReport(benchmark::State& state) { RunOnReport(state, ReportStep::Docx); }
BENCHMARK(BM_DocxOfBigReport)->Arg(50)->Arg(200)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A time profile over a list of 600 distinct camera files (copies of one,
// each a file of its own, as a camera's card holds them): the list's open,
// the peak memory once a collection of five analyses' curves has run, and
// the collection's time.
void BM_TimeProfileSixHundredFiles(benchmark::State& state)
{
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < kMaxLoadedFiles; ++i) {
        const QString path = folder.filePath(QStringLiteral("frame%1.vni").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::copy(QStringLiteral(BIG_REPORT_IMAGE), path)) {
            state.SkipWithError("the files were not copied");
            return;
        }
        files << path;
    }
    const auto measured = RunChildren(state, [&](bench::ChildFigures& f) {
        EnsureApp();
        BigFilesEnvironment env;
        CDI_RptDoc doc(&env, &Registry());
        DrawView view;
        doc.SetView(&view);
        auto ir = std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4100, -3100));
        ir->SetNumber(1);
        auto* image = static_cast<CDrawIR*>(doc.AddNoUndo(std::move(ir)));
        view.RebuildIRObjects();
        const double before = bench::ResidentMiB();
        const double cpu = bench::ProcessorSeconds();
        const Clock::time_point start = Clock::now();
        if (!image->LoadIRFile(files[0]) || image->OpenFiles(files.mid(1), true) != 1)
            return false;
        f[1] = SecondsSince(start);
        f[6] = bench::ProcessorSeconds() - cpu;
        f[2] = bench::ResidentMiB() - before;
        image->ClearAnalyses();
        image->AddAnalysis(bench::AnalysisItem(1, 1, {320, 240, 320, 240}));
        image->AddAnalysis(bench::AnalysisItem(2, 1, {0, 80, 639, 80}));
        image->AddAnalysis(bench::AnalysisItem(2, 2, {20, 20, 600, 460}));
        image->AddAnalysis(bench::AnalysisItem(3, 1, {40, 40, 300, 240}));
        image->AddAnalysis(bench::AnalysisItem(4, 2, {320, 200, 600, 460}));
        image->RecomputeAll();
        auto* chart = static_cast<CDrawTimeProfile*>(
            doc.AddNoUndo(std::make_unique<CDrawTimeProfile>(&view, DocRect(100, -3300, 7100, -6300))));
        for (auto& curve : chart->m_curves)
            curve.shown = 1;
        const double collectCpu = bench::ProcessorSeconds();
        const Clock::time_point collect = Clock::now();
        chart->CollectCurves();
        f[3] = SecondsSince(collect);
        f[8] = bench::ProcessorSeconds() - collectCpu;
        f[4] = chart->TimePoints();
        f[5] = bench::PeakResidentMiB() - before;
        f[kTime] = f[1] + f[3];
        doc.SetView(nullptr);
        return true;
    });
    if (!measured)
        return;
    const bench::ChildFigures& figures = *measured;
    state.counters["list_open_s"] = figures[1];
    state.counters["list_open_cpu_s"] = figures[6];
    state.counters["list_open_aim_s"] = 0.5;
    state.counters["resident_after_open_MiB"] = figures[2];
    state.counters["peak_after_collect_MiB"] = figures[5];
    state.counters["peak_aim_MiB"] = 200;
    state.counters["collect_s"] = figures[3];
    state.counters["collect_cpu_s"] = figures[8];
    state.counters["collect_aim_s"] = 1.0;
    state.counters["files"] = figures[4];
}
BENCHMARK(BM_TimeProfileSixHundredFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
