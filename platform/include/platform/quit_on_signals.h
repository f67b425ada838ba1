// Ends the program's event loops when SIGTERM, SIGINT or SIGHUP arrives, so
// that the program leaves through its normal exit path: the application
// object's exit, the windows' destructors and with them every temporary
// file and folder they hold. The signal handler only writes the signal's
// number into a socket pair; a socket notifier on the program's thread reads
// it and asks the event loops to end, with exit code 128 + the signal's
// number. Signals after the first (a second SIGTERM from `timeout` to the
// process group, an impatient Ctrl-C) ask for the same end and change
// nothing: the program goes on winding down and removing what it made.
// SIGKILL still ends it at once.
//
// One object at a time, made on the program's thread after the application
// object; its destructor puts the previous handlers back, or, once a signal
// has come, leaves the signals ignored for the rest of the exit.
#pragma once

#include <QObject>

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

class QuitOnSignals : public QObject {
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // False when the socket pair could not be made (the signals then keep
    // their default action).
    bool isActive() const { return m_notifier != nullptr; }
    // The signal that ended the loops, 0 while none has.
    int received() const { return m_received; }
    // 128 + that signal, 0 while none has come.
    int exitCode() const { return m_received != 0 ? 128 + m_received : 0; }
    // The program's main event loop, unless a signal came before it could
    // start (while a start-up dialog ran its own loop).
    int exec();
    // Called on the program's thread with the first signal, before the
    // loops are asked to end (while every window is still there): the
    // program keeps the user's unsaved work.
    void setOnSignal(std::function<void(int)> onSignal) { m_onSignal = std::move(onSignal); }

private:
    void onReadable();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_onSignal;
    int m_received = 0;
    bool m_inMainLoop = false;
};

} // namespace platform
