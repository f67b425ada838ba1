// The longest turns of the window's event loop while something runs: a
// precise 1 ms timer beats as long as the loop turns. longestMs is the
// longest gap between two beats (wall clock: how long a click or a repaint
// waits), longestCpuMs the most processor time the window's thread spent
// between two beats (the same measure without the waits of a busy machine).
// The figures are kept over every Start ... Stop. With BENCH_TURN_TRACE set
// in the environment, each long turn and, at Stop, the longest so far are
// named on standard error with their thread and monotonic clock's times, for a profiler's
// record of the same run (perf record -k CLOCK_MONOTONIC; perf script
// --tid ... --time from,to).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace bench {

class TurnMeter {
public:
    TurnMeter()
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { TurnEnds(); });
    }

    // Call from inside the event loop, when the measured work begins.
    void Start()
    {
        m_beat.start();
        m_lastCpu = ThreadCpuMs();
        m_heartbeat.start();
    }

    // Counts the turn that finished the work and stops beating.
    void Stop()
    {
        TurnEnds();
        m_heartbeat.stop();
        if (m_trace)
            std::fprintf(
                stderr,
                "longest turn: %.1f ms, tid %ld, from %.6f to %.6f; most processor: %.1f ms, from %.6f to %.6f\n",
                longestMs, long(::syscall(SYS_gettid)), m_longestFrom, m_longestTo, longestCpuMs, m_busiestFrom,
                m_busiestTo);
    }

    double longestMs = 0;
    double longestCpuMs = 0;

private:
    // The processor time the calling thread has used, in milliseconds.
    static double ThreadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    static double MonotonicSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

    void TurnEnds()
    {
        const double ms = double(m_beat.nsecsElapsed()) / 1e6;
        if (ms > longestMs) {
            longestMs = ms;
            m_longestTo = MonotonicSeconds();
            m_longestFrom = m_longestTo - ms / 1e3;
        }
        const double cpu = ThreadCpuMs();
        if (m_trace && (ms > 8 || cpu - m_lastCpu > 4))
            std::fprintf(stderr, "  turn %.1f ms (processor %.1f ms), tid %ld, from %.6f\n", ms, cpu - m_lastCpu,
                         long(::syscall(SYS_gettid)), MonotonicSeconds() - ms / 1e3);
        if (cpu - m_lastCpu > longestCpuMs) {
            longestCpuMs = cpu - m_lastCpu;
            m_busiestTo = MonotonicSeconds();
            m_busiestFrom = m_busiestTo - ms / 1e3;
        }
        m_lastCpu = cpu;
        m_beat.start();
    }

    QElapsedTimer m_beat;
    double m_lastCpu = 0;
    double m_longestFrom = 0;
    double m_longestTo = 0;
    const bool m_trace = std::getenv("BENCH_TURN_TRACE") != nullptr;
    double m_busiestFrom = 0;
    double m_busiestTo = 0;
    QTimer m_heartbeat;
};

} // namespace bench
