// Reads what a dialog's preview shows (a camera file's parts, a picture)
// on a thread of the reader's own, so that a slow card never holds the
// dialog: the window's thread asks for the file under the cursor and goes
// on answering; the thread reads it; the window's thread is handed the
// result unless the ask has been dropped since. A result for a file no
// longer selected is dropped.
//
// One read runs at a time, in the order asked. Ask() drops the asks before
// it (only the file now selected matters); AskToo() keeps them (a cache
// that wants every file read). Results come back by an event made on the
// window's thread and handed over under the reader's mutex (Qt's queue lock
// is not one a thread checker sees). The thread is started at the first
// ask.
#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QEvent;
class QTimer;

namespace skin {

class PreviewReader : public QObject {
public:
    // Shows a read's result: runs on the window's thread.
    using Show = std::function<void()>;
    // Reads a file: runs on the reader's thread, touches nothing of the
    // window's, and returns what shows its result (empty: nothing to show).
    using Read = std::function<Show()>;

    explicit PreviewReader(QObject* parent = nullptr);
    // Drops what is asked and waits for the read under way (one file).
    ~PreviewReader() override;
    PreviewReader(const PreviewReader&) = delete;
    PreviewReader& operator=(const PreviewReader&) = delete;

    // On the window's thread: read, in place of whatever was asked before
    // and not shown yet.
    void Ask(Read read);
    // On the window's thread: read after what is asked already.
    void AskToo(Read read);
    // On the window's thread: what was asked and not shown yet is dropped
    // (the selection is gone).
    void Drop();
    // Something asked is not shown yet.
    bool Pending() const { return m_waiting > 0; }
    // A read not shown within ms of its ask runs slow (on the window's
    // thread): the panel should stop showing the file selected before.
    void WhenSlow(int ms, std::function<void()> slow);

    // Tests: called on the reading thread before each read (to hold or
    // slow it, as a slow card does); empty for none.
    static void SetReadHook(std::function<void()> hook);

protected:
    bool event(QEvent* e) override;

private:
    struct Job {
        std::uint64_t ask = 0;
        Read read;
    };
    void Queue(Read read, bool dropBefore);
    void Run();

    // The window's thread's.
    int m_waiting = 0; // asks not shown nor dropped
    QTimer* m_slowTimer = nullptr;
    std::function<void()> m_slow;
    // Under m_mutex (written on the window's thread).
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::uint64_t m_lastAsk = 0;
    std::uint64_t m_keepFrom = 0; // asks below it are dropped
    // Under m_mutex.
    std::vector<std::pair<std::uint64_t, Show>> m_done;
    bool m_stop = false;
    QEvent* m_wake = nullptr;
    std::thread m_thread;
};

} // namespace skin
