/*
 * Registers one Qt event type on first call and reuses it afterwards.
 */
#include "heatshelf/wake_event.h"

namespace heatshelf {

QEvent::Type WakeEventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace heatshelf
