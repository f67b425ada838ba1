#pragma once

#include <thread>

namespace platform {

// The session bus connected on a thread of its own from the program's start.
// The window's menu bar asks the bus, as it is made, whether the desktop
// shows menus in a bar of its own (and the accessibility bridge asks it
// too): the first ask connects, and where no bus is found it first tries to
// start one, a process of its own, tens of milliseconds that the window's
// thread would otherwise wait before its first paint. The menu bar's ask
// then finds the connection made (or waits for the rest of it); the answer
// is the one it always was. Made right after the application object; the
// thread is joined when this is destroyed, before the application object.
class SessionBusAhead {
public:
    SessionBusAhead();
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead&) = delete;
    SessionBusAhead& operator=(const SessionBusAhead&) = delete;

private:
    std::thread m_connecting;
};

} // namespace platform
