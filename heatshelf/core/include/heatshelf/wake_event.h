// Wakes an object's thread from a thread of its own: an event of no
// content, posted to the object, that it answers by taking what the thread
// left for it under a mutex. The event is made on the object's thread
// beforehand and handed to the posting thread under that mutex, so that
// nothing the posting thread writes crosses through Qt's event queue, whose
// lock (inside Qt, uninstrumented) ThreadSanitizer does not see.
#pragma once

#include <QEvent>

namespace heatshelf {

// The event's type, registered once.
QEvent::Type WakeEventType();

// A new wake-up, to be made on the receiver's thread.
inline QEvent* NewWakeEvent() { return new QEvent(WakeEventType()); }

}  // namespace heatshelf
