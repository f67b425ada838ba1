/*
 * Runs a step on the thread that handles this object's events, using one prepared wake event. Post
 * hands that event to the event queue and remakes nothing, so any Posts made before it is
 * delivered cost nothing and lead to one run of the step.
 */
#include "document/window_waker.h"

#include <QCoreApplication>

#include <utility>

WindowWaker::WindowWaker(const std::function<void()>& step)
    : m_step(step)
    , m_wake(NewWake())
{
}

WindowWaker::~WindowWaker()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    delete m_wake;
}

void WindowWaker::Post()
{
    QEvent* wake = nullptr;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // Only the caller that finds the event still here posts it; the others find null.
        wake = std::exchange(m_wake, nullptr);
    }
    if (wake != nullptr)
        QCoreApplication::postEvent(this, wake);
}

bool WindowWaker::event(QEvent* e)
{
    if (e->type() != WakeType())
        return QObject::event(e);
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // The event is remade before the step runs, so a Post made during the step queues a
        // further run.
        if (m_wake == nullptr)
            m_wake = NewWake();
    }
    m_step();
    return true;
}

QEvent::Type WindowWaker::WakeType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
