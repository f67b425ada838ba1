// The browser as a user meets it after start-up, each measurement in a
// fresh process of its own (nothing of a run before it cached: no open
// test, no picture, no MIME database or icon loaded), offscreen, on
// distinct camera files (hard links to those of make_bench_folders.py):
//
// BM_OpenDialogFresh: File > Open over a folder of 650 camera files, the
// browser's first dialog, from the command until every file is listed and
// the list painted once more. open_ms is the command until the dialog is
// shown, list_ms until every file is in its model, max_turn_ms the longest
// event-loop turn while it lists (from the dialog shown), first_turn_ms the
// longest turn from the command until the dialog shows (its construction,
// its folder's listing, its show), first_turn_cpu_ms its processor time;
// again_ the same of the user's next Open
// of the same folder a moment later; settle_turn_ms the longest turn
// while the browser made its dialogs' icons after start-up (the icon
// theme read), which the Open waits for as a user's would. Paired
// and interleaved with Qt's file dialog as Qt makes it, in a process of
// Qt's alone, over the same files named so that Qt types them by their
// names (ref_ counters): what listing them costs without anything of ours.
//
// BM_GridFillFresh: the thumbnail grid of a folder of 600 camera files,
// from the command until every picture is in. listed_ms when every cell is
// there, filled_ms every picture, max_turn_ms the longest event-loop turn
// throughout. Paired and interleaved with the same browser left idle for
// as long (ref_max_turn_ms): how long a turn a busy machine makes of doing
// nothing.
//
// max_turn_cpu_ms beside each: the most processor time the window's thread
// spent between two beats, the same measure without the waits of a busy
// machine. Each figure is the median of five rounds, max_turn_ms_max the
// largest longest turn. Run offscreen:
//   build/release/bench/heatshelf/bench_heatshelf_fill
// or on X, where a window's first paint fills fresh shared memory:
//   BENCH_QPA_PLATFORM=xcb DISPLAY=:1 build/release/bench/heatshelf/bench_heatshelf_fill
#include "current_folder.h"
#include "heatshelf_app.h"
#include "heatshelf_view.h"
#include "resource_ids.h"
#include "thumbnail_grid.h"

#include "skin/file_dialog_icons.h"
#include "skin/message_box.h"

#include "bench_application.h"
#include "shown_browser.h"
#include "child_measure.h"
#include "spread.h"
#include "turn_meter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRounds = 5;

// A folder of count hard links (else copies) to the benchmark's distinct
// camera files, named IR0000 ... with the given extension; empty when the
// benchmark folders are missing.
bool LinkCameraFiles(const QString& to, int count, const QString& extension)
{
    const QDir source(QStringLiteral(HEATSHELF_BENCH_DIR "/folder1000"));
    QDir().mkpath(to);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("IR%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString from = source.filePath(name + QStringLiteral(".VNI"));
        const QString target = QDir(to).filePath(name + extension);
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(from, target))
            return false;
    }
    return true;
}

// The browser shown, its start-up settled: what it does soon after (the
// file dialogs' icons made) done, as when a user reaches for a menu. The
// longest turn meanwhile and its processor time in settled, when given.
std::unique_ptr<heatshelf::CHeatshelfApp> StartSettledBrowser(const QTemporaryDir& dir,
                                                              std::pair<double, double>* settled = nullptr)
{
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK_ANSWER; });
    auto shelf = bench::StartShownBrowser(dir);
    if (!shelf)
        return shelf;
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    bench::TurnMeter turns;
    turns.Start();
    QElapsedTimer waited;
    waited.start();
    while (!skin::FileDialogIconsPrepared() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    turns.Stop();
    if (settled != nullptr)
        *settled = {turns.longestMs, turns.longestCpuMs};
    return shelf;
}

// The figures of a child, kept over the rounds.
struct Figures {
    std::vector<std::vector<double>> rounds;
    void add(const bench::ChildFigures& f, int from, int count)
    {
        rounds.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            rounds[size_t(i)].push_back(f[size_t(from + i)]);
    }
    double median(int i) const { return bench::Median(rounds[size_t(i)]); }
    double max(int i) const { return bench::Quantile(rounds[size_t(i)], 1); }
};

// Each figure of ours and of the reference (ref_), the median of the
// rounds; of the longest turn (figure 2) the largest as well (_max).
void SetCounters(benchmark::State& state, const std::vector<std::string>& names, const Figures& ours,
                 const Figures& reference)
{
    for (int i = 0; i < int(names.size()); ++i) {
        state.counters[names[size_t(i)]] = ours.median(i);
        state.counters["ref_" + names[size_t(i)]] = reference.median(i);
    }
    state.counters["max_turn_ms_max"] = ours.max(2);
    state.counters["ref_max_turn_ms_max"] = reference.max(2);
}

// kRounds rounds, each a child measuring ours, then one measuring the
// reference (given ours' figures); count figures of each from figure 1 on.
// False, with the benchmark's error set, when a child failed.
bool Interleave(benchmark::State& state, int count, const std::function<bool(bench::ChildFigures&)>& ours,
                const std::function<bool(const bench::ChildFigures&, bench::ChildFigures&)>& reference,
                Figures& oursOut, Figures& referenceOut)
{
    for (int r = 0; r < kRounds; ++r) {
        const auto a = bench::MeasureInChild(ours);
        if (!a) {
            state.SkipWithError("the measurement failed");
            return false;
        }
        const auto b = bench::MeasureInChild([&](bench::ChildFigures& f) { return reference(*a, f); });
        if (!b) {
            state.SkipWithError("the reference failed");
            return false;
        }
        oursOut.add(*a, 1, count);
        referenceOut.add(*b, 1, count);
    }
    return true;
}

// Lists folder in a file dialog, the browser's own through File > Open or
// Qt's own without the browser, until every one of files is in its model and the list has
// been painted; then cancels it. f[1] the time to the dialog shown, f[2] to
// listed, f[3] the longest turn from the dialog shown on, f[4] its processor
// time, f[5] the longest turn until the dialog showed, f[6] and f[7] the
// longest turn, and its processor time, while the browser settled after
// start-up (its dialogs' icons made); f[8] to f[10] as f[5], f[3] and f[4]
// for a second Open of the same folder; f[11] and f[12] the processor time
// of f[5]'s and f[8]'s turns.
bool ListInDialog(const QString& folder, int files, bool browser, bench::ChildFigures& f)
{
    bench::EnsureApplication("bench_heatshelf_fill");
    QTemporaryDir dir;
    // Qt's dialog keeps its history and last folder in the user's settings:
    // a folder of the child's own, so that no run sees another's (nor the
    // user's).
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    std::unique_ptr<heatshelf::CHeatshelfApp> shelf;
    std::pair<double, double> settled{0, 0};
    if (browser) {
        shelf = StartSettledBrowser(dir, &settled);
        if (!shelf)
            return false;
        heatshelf::CurrentFolder() = folder;
    }
    // One open, from the command until every file is listed and painted
    // once more; false when the files were not all listed.
    struct Open {
        bench::TurnMeter firstTurn;
        bench::TurnMeter turns;
        double shownMs = -1;
        double listedMs = -1;
    };
    auto open = [&](Open& o) {
        QElapsedTimer clock;
        // Watches the dialog from inside its own event loop.
        QTimer watch;
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            if (o.shownMs < 0) {
                o.shownMs = double(clock.nsecsElapsed()) / 1e6;
                o.firstTurn.Stop();
                o.turns.Start();
            }
            auto* model = dialog->findChild<QFileSystemModel*>();
            if (model == nullptr || model->rowCount(model->index(folder)) < files)
                return;
            watch.stop();
            o.listedMs = double(clock.nsecsElapsed()) / 1e6;
            // The next turn paints the whole dialog (as when it is uncovered),
            // the one after ends the measure.
            QTimer::singleShot(0, dialog, [dialog] { dialog->repaint(); });
            QTimer::singleShot(0, dialog, [&o, dialog] {
                o.turns.Stop();
                dialog->reject();
            });
        });
        bool done = false;
        QTimer::singleShot(0, [&] {
            clock.start();
            o.firstTurn.Start();
            watch.start();
            if (browser) {
                shelf->MainFrame()->RunCommand(heatshelf::res::ID_FILE_OPEN);
            } else {
                QFileDialog dialog(nullptr, QString(), folder, QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
                dialog.setFileMode(QFileDialog::ExistingFile);
                dialog.setOption(QFileDialog::DontUseNativeDialog);
                dialog.exec();
            }
            done = true;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return o.listedMs >= 0;
    };
    Open first;
    Open again;
    const bool listed = open(first);
    // A user's next Open, a moment later.
    QElapsedTimer pause;
    pause.start();
    while (listed && pause.elapsed() < 300)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const bool listedAgain = listed && open(again);
    if (shelf)
        shelf->ExitInstance();
    if (!listedAgain)
        return false;
    f[1] = first.shownMs;
    f[2] = first.listedMs;
    f[3] = first.turns.longestMs;
    f[4] = first.turns.longestCpuMs;
    f[5] = first.firstTurn.longestMs;
    f[6] = settled.first;
    f[7] = settled.second;
    f[8] = again.firstTurn.longestMs;
    f[9] = again.turns.longestMs;
    f[10] = again.turns.longestCpuMs;
    f[11] = first.firstTurn.longestCpuMs;
    f[12] = again.firstTurn.longestCpuMs;
    return true;
}

void BM_OpenDialogFresh(benchmark::State& state)
{
    constexpr int kFiles = 650;
    QTemporaryDir dir(QStringLiteral(HEATSHELF_BENCH_DIR "/open-fresh-XXXXXX"));
    const QString camera = dir.filePath(QStringLiteral("camera"));
    const QString named = dir.filePath(QStringLiteral("named"));
    if (!LinkCameraFiles(camera, kFiles, QStringLiteral(".VNI")) ||
        !LinkCameraFiles(named, kFiles, QStringLiteral(".txt"))) {
        state.SkipWithError("no benchmark folder");
        return;
    }
    Figures ours, plain;
    for (auto _ : state) {
        if (!Interleave(
                state, 12, [&](bench::ChildFigures& f) { return ListInDialog(camera, kFiles, true, f); },
                [&](const bench::ChildFigures&, bench::ChildFigures& f) {
                    return ListInDialog(named, kFiles, false, f);
                },
                ours, plain))
            return;
        state.SetIterationTime(ours.median(1) / 1e3);
    }
    SetCounters(state,
                {"open_ms", "list_ms", "max_turn_ms", "max_turn_cpu_ms", "first_turn_ms", "settle_turn_ms",
                 "settle_turn_cpu_ms", "again_first_turn_ms", "again_max_turn_ms", "again_max_turn_cpu_ms",
                 "first_turn_cpu_ms", "again_first_turn_cpu_ms"},
                ours, plain);
}
BENCHMARK(BM_OpenDialogFresh)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The grid of folder from the single image, until every picture is in, or
// (idleForMs > 0) the browser showing the folder's first file left idle for
// that long. f[1] the time to listed, f[2] to filled, f[3] the longest turn,
// f[4] its processor time, f[5] the cells.
bool FillGrid(const QString& folder, double idleForMs, bench::ChildFigures& f)
{
    bench::EnsureApplication("bench_heatshelf_fill");
    QTemporaryDir dir;
    const std::unique_ptr<heatshelf::CHeatshelfApp> shelf = StartSettledBrowser(dir);
    if (!shelf)
        return false;
    heatshelf::CMainFrame* frame = shelf->MainFrame();
    auto* view = dynamic_cast<heatshelf::CHeatshelfView*>(frame->GetRightView());
    if (view == nullptr)
        return false;
    heatshelf::CurrentFolder() = folder;
    view->Step(heatshelf::res::kStepFirst, true);
    while (view->IsStepping())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    bench::TurnMeter turns;
    QElapsedTimer clock;
    double listedMs = -1;
    bool done = false;
    QObject::connect(&view->Grid(), &heatshelf::ThumbnailGrid::gridListed,
                     [&] { listedMs = double(clock.nsecsElapsed()) / 1e6; });
    QObject::connect(&view->Grid(), &heatshelf::ThumbnailGrid::thumbnailsDone, [&] { done = true; });
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, [&] { done = true; });
    QTimer::singleShot(0, frame, [&] {
        clock.start();
        turns.Start();
        if (idleForMs > 0)
            idle.start(int(idleForMs));
        else
            frame->RunCommand(heatshelf::res::ID_THUMBNAILS);
    });
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The turn that paints the last pictures.
    frame->repaint();
    QApplication::processEvents();
    turns.Stop();
    f[1] = listedMs;
    f[2] = double(clock.nsecsElapsed()) / 1e6;
    f[3] = turns.longestMs;
    f[4] = turns.longestCpuMs;
    f[5] = double(view->Grid().Thumbs().size());
    shelf->ExitInstance();
    return true;
}

void BM_GridFillFresh(benchmark::State& state)
{
    constexpr int kFiles = 600;
    QTemporaryDir dir(QStringLiteral(HEATSHELF_BENCH_DIR "/grid-fresh-XXXXXX"));
    if (!LinkCameraFiles(dir.path(), kFiles, QStringLiteral(".VNI"))) {
        state.SkipWithError("no benchmark folder");
        return;
    }
    Figures ours, idle;
    for (auto _ : state) {
        // The reference idles as long as the grid took to fill.
        if (!Interleave(
                state, 5, [&](bench::ChildFigures& f) { return FillGrid(dir.path(), 0, f) && f[5] == kFiles; },
                [&](const bench::ChildFigures& a, bench::ChildFigures& f) { return FillGrid(dir.path(), a[2], f); },
                ours, idle))
            return;
        state.SetIterationTime(ours.median(1) / 1e3);
    }
    SetCounters(state, {"listed_ms", "filled_ms", "max_turn_ms", "max_turn_cpu_ms"}, ours, idle);
}
BENCHMARK(BM_GridFillFresh)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
