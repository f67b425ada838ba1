// The folder tree in the main window (offscreen, with the real image
// view): choosing and opening a folder of many subfolders, from the click
// until the branch shows them. max_turn_ms is the longest the window's
// event loop went without turning (the longest gap between the beats of a
// 1 ms timer); max_turn_cpu_ms the most processor time the window's thread
// spent between two beats. range(0): 0 a folder of 2,000 subfolders (every
// tenth with one of its own), made here; 1 /usr/share/doc. The folders'
// entries are in the system's cache after the first run. Also the browser
// on a slow memory card (BM_SlowCardLongestTurn), and the Open dialog
// over 650 camera files (BM_OpenDialogLongestTurn).
#include "current_folder.h"
#include "heatshelf_app.h"
#include "heatshelf_view.h"
#include "resource_ids.h"
#include "left_view.h"
#include "shell_tree_ctrl.h"

#include "name_order_proxy.h"

#include "skin/file_filters.h"
#include "skin/file_type_names.h"
#include "skin/message_box.h"

#include "bench_application.h"
#include "shown_browser.h"
#include "turn_meter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>


namespace {

using bench::StartShownBrowser;

void BM_ChooseFolderOfManySubfoldersLongestTurn(benchmark::State& state)
{
    bench::EnsureApplication("bench_heatshelf_tree");
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK_ANSWER; });
    QTemporaryDir dir;
    QString folder = QStringLiteral("/usr/share/doc");
    if (state.range(0) == 0) {
        folder = dir.filePath(QStringLiteral("many"));
        for (int i = 0; i < 2000; ++i) {
            const QString name = QStringLiteral("folder%1").arg(i, 4, 10, QLatin1Char('0'));
            QDir().mkpath(QDir(folder).filePath(i % 10 == 0 ? name + QStringLiteral("/inner") : name));
        }
    }
    if (!QFileInfo(folder).isDir()) {
        state.SkipWithError("no such folder");
        return;
    }
    const std::unique_ptr<heatshelf::CHeatshelfApp> shelf = StartShownBrowser(dir);
    if (!shelf) {
        state.SkipWithError("start-up failed");
        return;
    }
    heatshelf::CMainFrame* frame = shelf->MainFrame();
    heatshelf::CShellTreeCtrl* tree = frame->GetLeftView()->Tree();
    const auto idle = [tree] {
        for (int i = 0; i < 5 || tree->IsReading(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    bench::TurnMeter turns;
    int children = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // From the folder's parent, the folder not yet read.
        tree->SetRoots({QDir::homePath(), QStringLiteral("/")});
        tree->FillRoot();
        idle();
        tree->FollowFolder(QFileInfo(folder).absolutePath());
        idle();
        const QModelIndex parent = tree->currentIndex();
        tree->expand(parent);
        idle();
        QModelIndex target;
        for (int r = 0; r < tree->model()->rowCount(parent) && !target.isValid(); ++r) {
            if (tree->PathOf(tree->model()->index(r, 0, parent)) == folder)
                target = tree->model()->index(r, 0, parent);
        }
        if (!target.isValid()) {
            state.SkipWithError("the folder is not in the tree");
            return;
        }
        state.ResumeTiming();
        bool chosen = false;
        // The choice as the window gets it: from inside the event loop.
        QTimer::singleShot(0, frame, [&] {
            turns.Start();
            tree->setCurrentIndex(target);
            tree->expand(target);
            chosen = true;
        });
        while (!chosen || tree->IsReading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The turns that lay the branch out and paint it.
        for (int i = 0; i < 3; ++i) {
            frame->repaint();
            QApplication::processEvents();
        }
        turns.Stop();
        children = tree->model()->rowCount(target);
    }
    state.counters["max_turn_ms"] = turns.longestMs;
    state.counters["max_turn_cpu_ms"] = turns.longestCpuMs;
    state.counters["subfolders"] = children;
    shelf->ExitInstance();
}
BENCHMARK(BM_ChooseFolderOfManySubfoldersLongestTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// With HEATSHELF_BENCH_AWAIT_TRACER set: once the browser has started,
// waits (the window turning) until a tracer has attached to this process,
// then a second more while it attaches to every thread, and once measured
// until it has left (awaitTracerGone). A slow card is then stood in for by
// the tracer delaying every directory read, without slowing the start-up
// or the clean-up:
//   strace -f -e trace=getdents64 -e inject=getdents64:delay_enter=300000 -p PID
bool awaitsTracer() { return !qEnvironmentVariableIsEmpty("HEATSHELF_BENCH_AWAIT_TRACER"); }

bool traced()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLong() != 0;
    return false;
}

void awaitTracer()
{
    if (!awaitsTracer())
        return;
    std::fprintf(stderr, "bench_heatshelf_tree: process %lld waits for a tracer\n",
                 static_cast<long long>(QCoreApplication::applicationPid()));
    while (!traced())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// After the measurement: says the figures and waits for the tracer to
// leave, so that the folders made here are removed at full speed.
void awaitTracerGone(const benchmark::State& state)
{
    if (!awaitsTracer())
        return;
    std::fprintf(stderr, "bench_heatshelf_tree: measured");
    for (const auto& [name, counter] : state.counters)
        std::fprintf(stderr, " %s=%.2f", name.c_str(), double(counter.value));
    std::fprintf(stderr, "; waiting for the tracer to leave\n");
    while (traced())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The browser on a slow memory card: the longest event-loop turn while the
// window's work waits on folder reads. Run it as it is, and with every
// directory read slowed (strace's delay injected after start-up, see
// awaitTracer). range(0): 0 choosing a folder of 650 camera files in the
// single image (its first file shown), 1 a Next step in it, 2 opening a
// branch of 1,000 subfolders until every subfolder has its button (15 s at
// most; names_shown_ms: when its names were all in). The
// camera file copied is $HEATSHELF_BENCH_FILE, else the fixture the tests
// use.
void BM_SlowCardLongestTurn(benchmark::State& state)
{
    bench::EnsureApplication("bench_heatshelf_tree");
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK_ANSWER; });
    QString file = qEnvironmentVariable("HEATSHELF_BENCH_FILE");
    if (file.isEmpty())
        file = QStringLiteral(HEATSHELF_FIXTURE_DIR "/walk/a.VNI");
    if (!QFileInfo(file).isFile()) {
        state.SkipWithError("no camera file to copy");
        return;
    }
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("files"));
    const QString many = dir.filePath(QStringLiteral("many"));
    QDir().mkpath(files);
    for (int i = 0; i < 650; ++i)
        QFile::copy(file, QDir(files).filePath(QStringLiteral("IR%1.VNI").arg(i, 4, 10, QLatin1Char('0'))));
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("folder%1").arg(i, 4, 10, QLatin1Char('0'));
        QDir().mkpath(QDir(many).filePath(i % 10 == 0 ? name + QStringLiteral("/inner") : name));
    }
    const std::unique_ptr<heatshelf::CHeatshelfApp> shelf = StartShownBrowser(dir);
    if (!shelf) {
        state.SkipWithError("start-up failed");
        return;
    }
    heatshelf::CMainFrame* frame = shelf->MainFrame();
    heatshelf::CShellTreeCtrl* tree = frame->GetLeftView()->Tree();
    auto* view = dynamic_cast<heatshelf::CHeatshelfView*>(frame->GetRightView());
    const auto idle = [&] {
        for (int i = 0; i < 5 || tree->IsReading() || view->IsStepping(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    idle();
    tree->SetRoots({dir.path()});
    tree->FillRoot();
    idle();
    awaitTracer();
    const int what = int(state.range(0));
    bench::TurnMeter turns;
    double namesMs = -1;
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItem* branch = nullptr;
        if (what == 1) {
            heatshelf::CurrentFolder() = files;
            view->Step(heatshelf::res::kStepFirst, true);
            idle();
        } else if (what == 2) {
            tree->FillRoot();
            idle();
            QStandardItem* root = tree->Model()->item(0);
            for (int i = 0; i < root->rowCount(); ++i)
                if (root->child(i)->text() == QStringLiteral("many"))
                    branch = root->child(i);
            if (branch == nullptr) {
                state.SkipWithError("no branch");
                return;
            }
        }
        state.ResumeTiming();
        bool asked = false;
        QTimer::singleShot(0, frame, [&] {
            turns.Start();
            if (what == 0) {
                heatshelf::CurrentFolder() = files;
                view->Step(heatshelf::res::kStepFirst, true);
            } else if (what == 1) {
                frame->RunCommand(heatshelf::res::ID_NEXT);
            } else {
                tree->expand(branch->index());
            }
            asked = true;
        });
        // The branch: until every subfolder is checked, or for 15 s at most
        // (on a slow card the checks go on long after the names show).
        QElapsedTimer clock;
        clock.start();
        while (!asked || view->IsStepping() || (tree->IsReading() && clock.elapsed() < 15000)) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (branch != nullptr && namesMs < 0 && branch->rowCount() >= 1000)
                namesMs = double(clock.elapsed());
        }
        for (int i = 0; i < 3; ++i) {
            frame->repaint();
            QApplication::processEvents();
        }
        turns.Stop();
    }
    if (what == 2)
        state.counters["names_shown_ms"] = namesMs;
    state.counters["max_turn_ms"] = turns.longestMs;
    state.counters["max_turn_cpu_ms"] = turns.longestCpuMs;
    awaitTracerGone(state);
    shelf->ExitInstance();
}
BENCHMARK(BM_SlowCardLongestTurn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// One listing of folder by a file dialog made as the browser's Open makes
// it, typing its files by their names (the program's) or as Qt does (by
// reading each file whose name its MIME database does not know): from the
// dialog shown until every file is listed and painted.
struct Listing {
    double ms = 0;
    double maxTurnMs = 0;
    double maxTurnCpuMs = 0;
};

Listing ListInOpenDialog(const QString& folder, int files, bool byName)
{
    static QFileIconProvider qtTypes;
    QFileDialog dialog(nullptr, QString(), folder,
                       skin::FileDialogFilter(QStringLiteral("红外图像文件 (*.vni;*.vnv;*.jpg);;所有文件 (*.*)")));
    if (byName)
        skin::NameFileTypesByName(dialog);
    else
        dialog.setIconProvider(&qtTypes);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new heatshelf::NameOrderProxy(&dialog));
    dialog.proxyModel()->sort(0);
    dialog.resize(900, 600);
    auto* model = dialog.findChild<QFileSystemModel*>();
    Listing out;
    if (model == nullptr)
        return out;
    bench::TurnMeter turns;
    QElapsedTimer clock;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        turns.Start();
        clock.start();
        dialog.show();
        shown = true;
    });
    const QModelIndex root = model->index(folder);
    while (!shown || model->rowCount(root) < files)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 3; ++i) {
        dialog.repaint();
        QApplication::processEvents();
    }
    turns.Stop();
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    out.maxTurnMs = turns.longestMs;
    out.maxTurnCpuMs = turns.longestCpuMs;
    dialog.hide();
    return out;
}

// The browser's Open dialog over 650 distinct camera files (hard links to
// the first 650 of the benchmark folder, their pages in the system's cache
// after the first listing), from the dialog shown until all are listed:
// max_turn_ms the longest event-loop turn, list_ms the time. Each iteration
// lists with the program's dialog and, paired with it, with Qt's own typing
// (qt_ counters), as the dialog did before. Under a tracer slowing every
// read (see awaitTracer; trace=read,pread64) Qt's typing is left out: it
// reads each file once.
void BM_OpenDialogLongestTurn(benchmark::State& state)
{
    bench::EnsureApplication("bench_heatshelf_tree");
    constexpr int kFiles = 650;
    const QString source = QStringLiteral(HEATSHELF_BENCH_DIR "/folder1000");
    QTemporaryDir dir(QStringLiteral(HEATSHELF_BENCH_DIR "/open-dialog-XXXXXX"));
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("IR%1.VNI").arg(i, 4, 10, QLatin1Char('0'));
        const QByteArray from = QFile::encodeName(QDir(source).filePath(name));
        const QByteArray to = QFile::encodeName(dir.filePath(name));
        if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(QString::fromLocal8Bit(from), dir.filePath(name))) {
            state.SkipWithError("no benchmark folder");
            return;
        }
    }
    awaitTracer();
    const bool withQt = !awaitsTracer();
    Listing ours, qt;
    for (auto _ : state) {
        const Listing a = ListInOpenDialog(dir.path(), kFiles, true);
        ours.ms += a.ms;
        ours.maxTurnMs = std::max(ours.maxTurnMs, a.maxTurnMs);
        ours.maxTurnCpuMs = std::max(ours.maxTurnCpuMs, a.maxTurnCpuMs);
        if (withQt) {
            const Listing b = ListInOpenDialog(dir.path(), kFiles, false);
            qt.ms += b.ms;
            qt.maxTurnMs = std::max(qt.maxTurnMs, b.maxTurnMs);
            qt.maxTurnCpuMs = std::max(qt.maxTurnCpuMs, b.maxTurnCpuMs);
        }
    }
    const double n = double(state.iterations());
    state.counters["list_ms"] = ours.ms / n;
    state.counters["max_turn_ms"] = ours.maxTurnMs;
    state.counters["max_turn_cpu_ms"] = ours.maxTurnCpuMs;
    if (withQt) {
        state.counters["qt_list_ms"] = qt.ms / n;
        state.counters["qt_max_turn_ms"] = qt.maxTurnMs;
        state.counters["qt_max_turn_cpu_ms"] = qt.maxTurnCpuMs;
    }
    awaitTracerGone(state);
}
BENCHMARK(BM_OpenDialogLongestTurn)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
