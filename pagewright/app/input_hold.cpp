/*
 * Holds input across the whole application: the constructor installs this object as an event
 * filter on the application and the destructor removes it. Each filtered event is checked in turn:
 * the pause count, then the event type, then whether the receiver is the allowed widget or inside
 * it.
 */
#include "input_hold.h"

#include <QApplication>
#include <QEvent>

InputHold::InputHold() { qApp->installEventFilter(this); }

InputHold::~InputHold() { qApp->removeEventFilter(this); }

bool InputHold::eventFilter(QObject* watched, QEvent* event)
{
    // Pausing is counted, so each Pause(true) needs a matching Pause(false) before filtering
    // resumes.
    if (m_paused > 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    // Close is held too, so no window can be closed meanwhile.
    case QEvent::Close:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr)
        return false;
    if (m_allowed != nullptr && (widget == m_allowed || m_allowed->isAncestorOf(widget)))
        return false;
    // Marked ignored and consumed, so the widget never sees it; for Close this keeps the window
    // open.
    event->ignore();
    return true;
}
