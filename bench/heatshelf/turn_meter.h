// The longest turns of the window's event loop while something runs: a
// precise 1 ms timer beats as long as the loop turns. longestMs is the
// longest gap between two beats (wall clock: how long a click or a repaint
// waits), longestCpuMs the most processor time the window's thread spent
// between two beats (the same measure without the waits of a busy machine).
// The figures are kept over every Start ... Stop.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

#include <time.h>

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

    void TurnEnds()
    {
        longestMs = std::max(longestMs, double(m_beat.nsecsElapsed()) / 1e6);
        const double cpu = ThreadCpuMs();
        longestCpuMs = std::max(longestCpuMs, cpu - m_lastCpu);
        m_lastCpu = cpu;
        m_beat.start();
    }

    QElapsedTimer m_beat;
    double m_lastCpu = 0;
    QTimer m_heartbeat;
};

} // namespace bench
