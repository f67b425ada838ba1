// Work a window does not need for its first look (a list filled, a library
// called) runs once the widget's first paint is over: posted from that
// paint, it runs when the event loop next turns. A widget destroyed before
// it is painted takes the work with it.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace platform {

class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* widget, std::function<void()> work) : QObject(widget), m_work(std::move(work))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(m_work));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
};

// Runs work on widget's thread once its first paint has been handled.
inline void RunAfterFirstPaint(QWidget* widget, std::function<void()> work)
{
    new AfterFirstPaint(widget, std::move(work));
}

} // namespace platform
