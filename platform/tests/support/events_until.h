// Runs the window thread's events until a condition holds: for work done on
// another thread whose result comes back as an event (a dialog's preview,
// a picture). No sleeping: each turn waits for the next event.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace suite::test {

// True once done() holds; false after timeoutMs without it.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait now and then, so that the time limit holds.
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace suite::test
