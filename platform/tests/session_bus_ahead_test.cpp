// The session bus connected on a thread of its own at the start: the window's
// thread then gets that connection, in the state a connection of its own
// would have.
#include "platform/session_bus_ahead.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <gtest/gtest.h>

TEST(SessionBusAhead, TheWindowsThreadGetsTheBusTheThreadConnectedAsItWouldConnectIt)
{
    int argc = 1;
    char name[] = "session_bus_ahead_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    {
        const platform::SessionBusAhead ahead;
        // Asked meanwhile, as the menu bar asks: the one connection.
        EXPECT_EQ(QDBusConnection::sessionBus().name(), QStringLiteral("qt_default_session_bus"));
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    EXPECT_EQ(bus.name(), QStringLiteral("qt_default_session_bus"));
    // A connection of the window's thread's own to the same bus: connected
    // where a bus answers, refused with the same error where none does.
    const QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("own"));
    EXPECT_EQ(bus.isConnected(), own.isConnected());
    EXPECT_EQ(bus.lastError().type(), own.lastError().type());
    QDBusConnection::disconnectFromBus(QStringLiteral("own"));
}
