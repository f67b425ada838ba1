// Start-up measurement for the programs' benchmarks: when the environment
// variable is set, once the main window (a top-level QMainWindow) has been
// painted for the first time and that paint has reached the window system,
// print the wall clock ("shown <ns since the epoch>") and quit. A window
// that is not painted within a minute ends the program without the line.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace platform {

class StartupProbe : public QObject {
public:
    explicit StartupProbe(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const auto* window = qobject_cast<QMainWindow*>(watched);
            if (window != nullptr && window->isWindow()) {
                m_painted = true;
                // The children are painted and the frame flushed within the
                // same update: the clock is read once it has returned.
                QTimer::singleShot(0, this, [] {
                    timespec now{};
                    clock_gettime(CLOCK_REALTIME, &now);
                    std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    QApplication::quit();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};

inline void ArmStartupProbe(const char* variable)
{
    if (!qEnvironmentVariableIsSet(variable))
        return;
    qApp->installEventFilter(new StartupProbe(qApp));
    QTimer::singleShot(60000, qApp, [] { QApplication::exit(1); });
}

} // namespace platform
