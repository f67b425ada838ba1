// Watches the X server for the paint a window system receives: every
// damage of the root window (the DAMAGE extension, raw rectangles), with
// the moment this process saw it. The extension's client library is opened
// at run time (only its shared library is installed, no headers): its few
// declarations are made here, as the library defines them.
#pragma once

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace bench {

class XDamageWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Damage {
        int x, y, width, height;
        Clock::time_point seen;
    };

    XDamageWatch()
    {
        m_library = dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
        if (m_library == nullptr)
            return;
        const auto query = reinterpret_cast<QueryExtension>(dlsym(m_library, "XDamageQueryExtension"));
        const auto create = reinterpret_cast<Create>(dlsym(m_library, "XDamageCreate"));
        if (query == nullptr || create == nullptr)
            return;
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            return;
        int errorBase = 0;
        if (!query(m_display, &m_eventBase, &errorBase))
            return;
        constexpr int kReportRawRectangles = 0;
        m_damage = create(m_display, DefaultRootWindow(m_display), kReportRawRectangles);
        XSync(m_display, False);
    }
    ~XDamageWatch()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
        if (m_library != nullptr)
            dlclose(m_library);
    }
    XDamageWatch(const XDamageWatch&) = delete;
    XDamageWatch& operator=(const XDamageWatch&) = delete;

    bool Ready() const { return m_damage != 0; }
    // The descriptor to wait on for events.
    int Descriptor() const { return ConnectionNumber(m_display); }

    // Forgets the damage reported so far, once the screen has settled: the
    // windows of a program that has just ended go with some delay, and the
    // screen repainted where they were is not the next program's paint.
    void Clear()
    {
        for (int settle = 0; settle < 3; ++settle) {
            XSync(m_display, False);
            Read();
            usleep(30000);
        }
        XSync(m_display, False);
        Read();
        m_seen.clear();
    }

    // Takes in the events that have arrived.
    void Read()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_eventBase) // XDamageNotify
                continue;
            const auto& notify = reinterpret_cast<const NotifyEvent&>(event);
            m_seen.push_back({notify.area.x, notify.area.y, notify.area.width, notify.area.height, Clock::now()});
        }
    }

    // The first damage of exactly a window's size (a window's first paint
    // reaches the server whole), else the first that touches its place (a
    // window just mapped may not know its place yet), or nothing.
    const Damage* FirstOfWindow(int x, int y, int width, int height) const
    {
        for (const Damage& d : m_seen) {
            if (d.width == width && d.height == height)
                return &d;
        }
        return FirstWithin(x, y, width, height);
    }

    // The first damage that touches the rectangle, or nothing.
    const Damage* FirstWithin(int x, int y, int width, int height) const
    {
        for (const Damage& d : m_seen) {
            if (d.x < x + width && x < d.x + d.width && d.y < y + height && y < d.y + d.height)
                return &d;
        }
        return nullptr;
    }

private:
    // As the extension's library declares them.
    using DamageId = XID;
    using QueryExtension = Bool (*)(Display*, int*, int*);
    using Create = DamageId (*)(Display*, Drawable, int);
    struct NotifyEvent {
        int type;
        unsigned long serial;
        Bool send_event;
        Display* display;
        Drawable drawable;
        DamageId damage;
        int level;
        Bool more;
        Time timestamp;
        XRectangle area;
        XRectangle geometry;
    };

    void* m_library = nullptr;
    Display* m_display = nullptr;
    int m_eventBase = 0;
    DamageId m_damage = 0;
    std::vector<Damage> m_seen;
};

} // namespace bench
