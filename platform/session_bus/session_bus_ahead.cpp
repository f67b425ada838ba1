/*
 * Starts a thread at construction that makes Qt's session bus connection ahead of use, and joins
 * it on destruction.
 */
#include "platform/session_bus_ahead.h"

#include <QDBusConnection>

namespace platform {

SessionBusAhead::SessionBusAhead()
    : m_connecting([] { QDBusConnection::sessionBus(); })
{
}

SessionBusAhead::~SessionBusAhead()
{
    if (m_connecting.joinable())
        m_connecting.join();
}

} // namespace platform
