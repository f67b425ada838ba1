// Work run on threads of its own beside the calling thread. The work must
// touch nothing the calling thread uses meanwhile. Work that fails (out of
// memory, no thread to be had) leaves its result unmade: whoever needs it
// makes it then.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class AnsweringWindow;

// The work runs on the work threads: threads kept for the program's life,
// as many as WorkThreads(), made when first needed. Work waiting for work
// that no thread has begun yet runs it itself.

// Runs work on a work thread while here runs on this one; returns when both
// have finished (work no thread began meanwhile runs here after here). Given
// answering, work runs on a thread of its own and the window answers while
// this thread waits for it (see AnsweringWindow).
void RunBeside(const std::function<void()>& work, const std::function<void()>& here,
               AnsweringWindow* answering = nullptr);

// Runs every piece of work at once, each on a work thread (the last on this
// thread); returns when all have finished.
void RunTogether(const std::vector<std::function<void()>>& work);

// How many threads a print or an export of the report works on at once: as
// many as there are processors, unless SetWorkThreads chose another number
// (1: everything on the calling thread).
int WorkThreads();
// threads < 1: as many as there are processors again.
void SetWorkThreads(int threads);

// Lets the program's window answer (paint, the window system's pings,
// timers) while long work runs on the window's thread: runs the events that
// are waiting, keyboard and mouse input excepted, when the last such turn is
// more than a few milliseconds past. A window asked to close meanwhile stays
// open (the work goes on with what it works on). Does nothing on any other
// thread, without an application, or when not asked to answer (work done
// for a window that is itself painting, such as a print preview's pages).
class AnsweringWindow {
public:
    explicit AnsweringWindow(bool answer = true);
    ~AnsweringWindow();
    AnsweringWindow(const AnsweringWindow&) = delete;
    AnsweringWindow& operator=(const AnsweringWindow&) = delete;

    // Runs the waiting events when it is time; true when it did.
    bool Answer();
    // False where it does nothing.
    bool Answers() const { return m_refusal != nullptr; }

private:
    class CloseRefusal;
    std::unique_ptr<CloseRefusal> m_refusal; // on the window's thread only
    long long m_lastNs = 0;
};

// Runs work on another thread while the window answers on this one;
// returns when the work has finished. The work must touch nothing the
// window's events may use. Without an application, or off the window's
// thread, the work runs here.
void RunAnswering(const std::function<void()>& work, AnsweringWindow& answering);
void RunAnswering(const std::function<void()>& work);
