// Start-up measurement for the programs' benchmarks: when the environment
// variable is set, once the window it names has been painted for the first
// time and that paint has been through the event loop, print the wall clock
// ("shown <ns since the epoch>") and end the program. The value "dialog"
// names the first top-level dialog (the window a program shows before its
// main window, e.g. a chooser), any other value the main window (a
// top-level QMainWindow). As the paint begins, the window's place on the
// screen is printed ("window <x> <y> <width> <height>"), so that a watcher
// of the window system can tell the damage the paint makes there. A main
// window quits the program the normal way; a dialog ends it at once (a
// modal dialog would otherwise return into the program's start). A window
// that is not painted within a minute ends the program without the line.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

class StartupProbe : public QObject {
public:
    StartupProbe(QObject* parent, bool dialog) : QObject(parent), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const bool target = m_dialog ? qobject_cast<QDialog*>(widget) != nullptr
                                         : qobject_cast<QMainWindow*>(widget) != nullptr;
            if (target && widget->isWindow()) {
                m_painted = true;
                const QPoint at = widget->mapToGlobal(QPoint(0, 0));
                std::printf("window %d %d %d %d\n", at.x(), at.y(), widget->width(), widget->height());
                std::fflush(stdout);
                // The children are painted and the frame flushed within the
                // same update: the clock is read once it has returned.
                QTimer::singleShot(0, this, [dialog = m_dialog] {
                    timespec now{};
                    clock_gettime(CLOCK_REALTIME, &now);
                    std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    if (dialog) {
                        // What was painted reaches the window system first.
                        QGuiApplication::sync();
                        std::_Exit(0);
                    }
                    QApplication::quit();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_dialog;
    bool m_painted = false;
};

inline void ArmStartupProbe(const char* variable)
{
    if (!qEnvironmentVariableIsSet(variable))
        return;
    qApp->installEventFilter(new StartupProbe(qApp, qgetenv(variable) == "dialog"));
    QTimer::singleShot(60000, qApp, [] { QApplication::exit(1); });
}

} // namespace platform
