// Wakes the window's thread from another thread: an event of no content,
// made on the window's thread beforehand and handed over under a lock, so
// that nothing the other thread writes crosses through Qt's event queue
// (whose lock, inside Qt, a thread checker does not see). The window's
// thread answers it by running step; one wake-up stands for all posted
// before it is answered.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <mutex>

class WindowWaker : public QObject {
public:
    // Made on the window's thread; step must outlive the waker.
    explicit WindowWaker(const std::function<void()>& step);
    ~WindowWaker() override;
    WindowWaker(const WindowWaker&) = delete;
    WindowWaker& operator=(const WindowWaker&) = delete;

    // Any thread's call.
    void Post();

protected:
    bool event(QEvent* e) override;

private:
    static QEvent::Type WakeType();
    static QEvent* NewWake() { return new QEvent(WakeType()); }

    const std::function<void()>& m_step;
    std::mutex m_lock;
    QEvent* m_wake = nullptr;
};
