// Time from starting a program's process to the first paint of a window the
// user sees, beside a plain Qt Widgets window (STARTUP_REFERENCE) started the
// same way in the same run; the aim is at most 1.3 times the plain window
// (1.2 times with a report of one image).
// Each round starts the program and the plain window once each, in
// alternating order, so that both meet the same load of the machine; the
// case reports the median of the rounds' ratios (ratio_to_plain) with its
// quartiles, and both medians in milliseconds.
// The windows: the program's main window (STARTUP_PROGRAM prints where it is
// and when its first paint has been through the event loop once the
// variable STARTUP_PROBE is set; a first chooser is answered at once) and,
// where STARTUP_CHOOSER is set, the chooser the program shows first, before
// its main window (the probe's value "dialog"), and, where
// STARTUP_REPORT_IMAGE is set, the main window with a report of that one
// camera file given on the command line (written once into the scratch
// folder, with STARTUP_REPORT_DATA's palettes).
// On the X server of DISPLAY (skipped when it is not set) the time runs to
// the moment the server reports the paint's damage in the window's place
// (the DAMAGE extension), what the window system has received; on the
// offscreen platform to the program's own clock after the paint. The
// programs run with their program, config, cache and temporary folders in a
// scratch directory that the first (uncounted) round seeds and the
// benchmark removes at exit.
#include <benchmark/benchmark.h>

// Qt's headers before the X server's (which define Bool and Status).
#ifdef STARTUP_REPORT_IMAGE
#include "image_report.h"
#endif

#include "scratch_folder.h"
#include "spread.h"
#include "x_damage_watch.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The programs' home, XDG and temporary folders: the working folder under
// TMPDIR, removed with what the programs left in it when the benchmark exits.
std::string scratch()
{
    return bench::ScratchFolder("startup-bench").string();
}

// The window systems the programs start on.
enum Platform { kOffscreen, kX11 };
// The windows timed.
enum Window { kMainWindow, kChooser, kMainWindowWithReport };

// The report the program opens for kMainWindowWithReport: made once, in the
// scratch folder; empty when it cannot be made.
std::string oneImageReport()
{
#ifdef STARTUP_REPORT_IMAGE
    static const std::string path = [] {
        const QString report = QString::fromStdString(scratch() + "/one-image.rpt");
        QFile source(QStringLiteral(STARTUP_REPORT_IMAGE));
        if (!source.open(QIODevice::ReadOnly))
            return std::string();
        const QByteArray camera = source.readAll();
        const bool made = bench::WriteImageReport(report, 1, QStringLiteral(STARTUP_REPORT_DATA),
                                                  [&](int) { return camera; });
        return made ? report.toStdString() : std::string();
    }();
    return path;
#else
    return {};
#endif
}

// The watcher of the X server's damage, made once.
bench::XDamageWatch* DamageWatch()
{
    static std::unique_ptr<bench::XDamageWatch> watch = std::make_unique<bench::XDamageWatch>();
    return watch->Ready() ? watch.get() : nullptr;
}

// The program timed: STARTUP_BENCH_PROGRAM, where set, names another build
// of it (a comparison of two builds in one run of the machine's load);
// STARTUP_BENCH_ROUNDS, where set, prints each round's times and ratio on
// standard error.
const char* program()
{
    const char* other = std::getenv("STARTUP_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : STARTUP_PROGRAM;
}

// Runs the program (nullptr) or the plain window once; the nanoseconds from
// spawn to painted, or -1.
long long runOnce(Platform platform, Window window, const char* path = nullptr)
{
    const bool plain = path != nullptr;
    if (path == nullptr)
        path = program();
    bench::XDamageWatch* watch = platform == kX11 ? DamageWatch() : nullptr;
    if (platform == kX11 && watch == nullptr)
        return -1;
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::vector<std::string> env = {platform == kX11 ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen",
                                    std::string(STARTUP_PROBE "=") + (window == kChooser ? "dialog" : "1"),
                                    "XDG_DATA_HOME=" + scratch() + "/data", "XDG_CONFIG_HOME=" + scratch() + "/config",
                                    "XDG_CACHE_HOME=" + scratch() + "/cache", "XDG_RUNTIME_DIR=" + scratch(),
                                    "HOME=" + scratch(), "TMPDIR=" + scratch(), "STARTUP_PROBE_VARIABLE=" STARTUP_PROBE};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "PATH=", 5) == 0 || std::strncmp(*e, "LANG=", 5) == 0 ||
            (platform == kX11 && std::strncmp(*e, "DISPLAY=", 8) == 0))
            env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = path;
    std::string report = window == kMainWindowWithReport && !plain ? oneImageReport() : "";
    char* argv[] = {program.data(), report.empty() ? nullptr : report.data(), nullptr};

    if (watch != nullptr)
        watch->Clear();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const auto started = std::chrono::steady_clock::now();
    const long long start = nowNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    // The program's lines, and meanwhile the server's damage as it comes.
    std::string out;
    for (;;) {
        pollfd wait[2] = {{fds[0], POLLIN, 0}, {watch != nullptr ? watch->Descriptor() : -1, POLLIN, 0}};
        if (poll(wait, 2, 1000) < 0)
            break;
        if (watch != nullptr)
            watch->Read();
        if ((wait[0].revents & (POLLIN | POLLHUP)) != 0) {
            char buf[256];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, std::size_t(n));
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::size_t at = out.find("shown ");
    if (at == std::string::npos)
        return -1;
    if (watch == nullptr)
        return std::atoll(out.c_str() + at + 6) - start;
    const std::size_t place = out.find("window ");
    if (place == std::string::npos)
        return -1;
    std::istringstream in(out.substr(place + 7));
    int x = 0, y = 0, width = 0, height = 0;
    if (!(in >> x >> y >> width >> height))
        return -1;
    watch->Read();
    const bench::XDamageWatch::Damage* painted = watch->FirstOfWindow(x, y, width, height);
    if (painted == nullptr)
        return -1;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(painted->seen - started).count();
}

// Ranges: the platform, the window.
void BM_StartupToFirstPaint(benchmark::State& state)
{
    const auto platform = Platform(state.range(0));
    const auto window = Window(state.range(1));
    if (platform == kX11 && std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display (DISPLAY is not set)");
        return;
    }
    if (platform == kX11 && DamageWatch() == nullptr) {
        state.SkipWithError("the X server reports no damage (no DAMAGE extension or no libXdamage)");
        return;
    }
    if (window == kMainWindowWithReport && oneImageReport().empty()) {
        state.SkipWithError("the report was not made");
        return;
    }
    // Seeds the folders (and the X server's caches) once per case.
    if (runOnce(platform, window) < 0 || runOnce(platform, kMainWindow, STARTUP_REFERENCE) < 0) {
        state.SkipWithError("the program did not report its painted window");
        return;
    }
    std::vector<double> programMs, plainMs, ratios;
    for (auto _ : state) {
        const bool plainFirst = programMs.size() % 2 != 0;
        long long plain = plainFirst ? runOnce(platform, kMainWindow, STARTUP_REFERENCE) : 0;
        const long long ns = runOnce(platform, window);
        if (!plainFirst)
            plain = runOnce(platform, kMainWindow, STARTUP_REFERENCE);
        if (ns < 0 || plain < 0) {
            state.SkipWithError("the program did not report its painted window");
            return;
        }
        programMs.push_back(double(ns) * 1e-6);
        plainMs.push_back(double(plain) * 1e-6);
        ratios.push_back(double(ns) / double(plain));
        // Each round, for pooling the rounds of several runs.
        if (std::getenv("STARTUP_BENCH_ROUNDS") != nullptr)
            std::fprintf(stderr, "round %.3f %.3f %.4f\n", programMs.back(), plainMs.back(), ratios.back());
        state.SetIterationTime(double(ns) * 1e-9);
    }
    state.counters["ms"] = bench::Median(programMs);
    state.counters["plain_ms"] = bench::Median(plainMs);
    state.counters["ratio_to_plain"] = bench::Median(ratios);
    state.counters["ratio_q1"] = bench::Quantile(ratios, 0.25);
    state.counters["ratio_q3"] = bench::Quantile(ratios, 0.75);
    state.counters["target_ratio"] = window == kMainWindowWithReport ? 1.2 : 1.3;
}

void StartupCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"x11", "window"});
    for (int platform : {kOffscreen, kX11}) {
#ifdef STARTUP_CHOOSER
        b->Args({platform, kChooser});
#endif
        b->Args({platform, kMainWindow});
#ifdef STARTUP_REPORT_IMAGE
        b->Args({platform, kMainWindowWithReport});
#endif
    }
}
BENCHMARK(BM_StartupToFirstPaint)
    ->Apply(StartupCases)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace
