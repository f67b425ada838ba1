/*
 * Keeps one process-wide record of drawn objects, newest first, with the bytes each one's drawing
 * holds, and lets go of the oldest once the total passes a bound. Drawn records objects, but only
 * on the application's thread. Forget takes an object out, and each ShownDrawingsHold pauses
 * trimming while it lives. All state sits behind one mutex, and DropDrawingPreparation runs only
 * after that mutex is released.
 */
#include "document/shown_drawings.h"

#include "document/draw_obj.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Shown {
    CDrawObj* obj = nullptr;
    std::size_t bytes = 0;
};

struct Drawings {
    std::mutex lock;
    std::list<Shown> recent; // most recently drawn first
    std::size_t held = 0;
    std::size_t bound = shown_drawings::kDefaultBound;
    int holds = 0;
};

Drawings& State()
{
    static Drawings drawings;
    return drawings;
}

// True also when no application exists, so a program without one still records.
bool OnWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

// Takes obj's entry out; the lock is held.
void RemoveLocked(Drawings& d, const CDrawObj* obj)
{
    // A linear search; each object has at most one entry because Drawn removes any old entry
    // before it adds a new one.
    const auto at = std::find_if(d.recent.begin(), d.recent.end(), [obj](const Shown& s) { return s.obj == obj; });
    if (at == d.recent.end())
        return;
    d.held -= at->bytes;
    d.recent.erase(at);
}

} // namespace

namespace shown_drawings {

void SetBound(std::size_t bytes)
{
    Drawings& d = State();
    const std::lock_guard<std::mutex> hold(d.lock);
    d.bound = bytes;
}

std::size_t Bound()
{
    Drawings& d = State();
    const std::lock_guard<std::mutex> hold(d.lock);
    return d.bound;
}

std::size_t HeldBytes()
{
    Drawings& d = State();
    const std::lock_guard<std::mutex> hold(d.lock);
    return d.held;
}

void Forget(const CDrawObj* obj)
{
    Drawings& d = State();
    const std::lock_guard<std::mutex> hold(d.lock);
    RemoveLocked(d, obj);
}

void Drawn(CDrawObj* obj, std::size_t bytes)
{
    if (!OnWindowThread())
        return;
    Drawings& d = State();
    std::vector<CDrawObj*> letGo;
    {
        const std::lock_guard<std::mutex> hold(d.lock);
        // Taking the old entry out first moves a redrawn object to the front and keeps its bytes
        // from being counted twice.
        RemoveLocked(d, obj);
        d.recent.push_front(Shown {obj, bytes});
        d.held += bytes;
        // While any hold is alive nothing is trimmed, so held may stay above bound until a later
        // Drawn.
        if (d.holds != 0)
            return;
        // The newest entry always stays, even when it alone passes the bound. Example: with bound
        // 100 and entries of 60 (new), 30 and 50, held is 140; the 50 goes and held drops to 90.
        while (d.held > d.bound && d.recent.size() > 1) {
            letGo.push_back(d.recent.back().obj);
            d.held -= d.recent.back().bytes;
            d.recent.pop_back();
        }
    }
    // Outside the lock: letting go forgets the object again.
    for (CDrawObj* old : letGo)
        old->DropDrawingPreparation();
}

} // namespace shown_drawings

ShownDrawingsHold::ShownDrawingsHold()
{
    Drawings& d = State();
    const std::lock_guard<std::mutex> hold(d.lock);
    ++d.holds;
}

// Ending the last hold trims nothing; the next Drawn does.
ShownDrawingsHold::~ShownDrawingsHold()
{
    Drawings& d = State();
    const std::lock_guard<std::mutex> hold(d.lock);
    --d.holds;
}
