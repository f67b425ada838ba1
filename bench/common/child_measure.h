// Runs a measurement in a child process of its own, so that its peak
// resident memory (getrusage's maximum resident set) is its own alone: the
// benchmark program stays small, starts no application object itself and
// reads each child's figures through a pipe.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace bench {

inline constexpr int kChildFigures = 16;
using ChildFigures = std::array<double, kChildFigures>;

// The peak resident memory of this process so far, in MiB.
inline double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

// The processor time (user and system) getrusage gives for who, in seconds.
inline double ProcessorSecondsOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time this process has used so far (all threads), in
// seconds: on a busy machine, what a step costs apart from the time it
// waited for a processor.
inline double ProcessorSeconds() { return ProcessorSecondsOf(RUSAGE_SELF); }

// The processor time the calling thread has used so far, in seconds: of a
// step whose other threads work beside it, what bounds its time on an idle
// machine.
inline double ThreadProcessorSeconds() { return ProcessorSecondsOf(RUSAGE_THREAD); }

// The resident memory of this process now, in MiB ("VmRSS:").
inline double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Runs measure in a forked child; its figures, with the child's peak
// resident memory in MiB as figure 0, or nothing when the child failed
// (measure returned false, crashed or wrote nothing).
inline std::optional<ChildFigures> MeasureInChild(const std::function<bool(ChildFigures&)>& measure)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        close(fds[0]);
        ChildFigures figures{};
        const bool ok = measure(figures);
        figures[0] = PeakResidentMiB();
        if (ok && write(fds[1], figures.data(), sizeof figures) != ssize_t(sizeof figures))
            _exit(2);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    ChildFigures figures{};
    const ssize_t got = read(fds[0], figures.data(), sizeof figures);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != ssize_t(sizeof figures) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return figures;
}

} // namespace bench
