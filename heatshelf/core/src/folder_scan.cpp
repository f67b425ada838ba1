/*
 * Lists a folder's infrared candidates on threads, tests each with OpenTest, and reports the ones
 * that open, in name order, on the scan object's thread. One thread takes the listing (NeedList,
 * then Listing, then Testing); after that every thread takes the next untested candidate. Start
 * and Cancel each raise the batch, so a thread whose batch has moved on drops its result when it
 * takes the mutex again. deliver() reports answers in candidate order, at most kFilesPerReport per
 * wake-up, and the last report carries finished.
 */
#include "heatshelf/folder_scan.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace heatshelf {

struct FolderScan::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    enum Phase { Idle, NeedList, Listing, Testing } phase = Idle;
    int batch = 0;
    bool stop = false;
    int busy = 0;  // threads listing or testing
    QString folder;
    QStringList names;                 // the candidates, in name order
    // Threads answer out of order; answers lets deliver() report only an unbroken run from
    // reported.
    std::vector<signed char> answers;  // per candidate: -1 not yet, 0 no, 1 opens
    std::vector<FileStamp> stamps;
    qsizetype next = 0;      // the next candidate to hand out
    // With answers 1, 1, -1, 0, reported stops at 2 until candidate 2 is answered.
    qsizetype reported = 0;  // the first candidate not yet reported
    bool finishedReported = false;

    // Something is left to hand out to a thread.
    bool work() const { return phase == NeedList || (phase == Testing && next < names.size()); }
    bool idle() const {
        // A Testing batch is idle only once finished has been reported, so WaitIdle returns after
        // the last found().
        return busy == 0 && !work() && phase != Listing && (phase != Testing || finishedReported);
    }
};

FolderScan::FolderScan(OpenTest& test, int threads) : m_test(test), m_shared(std::make_unique<Shared>()) {
    // Between 1 and 8 threads, whatever was asked.
    m_threads.Start(std::clamp(threads, 1, 8), "folder-scan", true, WorkerThreads::Priority::BelowWindow,
                    [this](int) { run(); });
}

FolderScan::~FolderScan() {
    m_threads.Stop(m_shared->mutex, m_shared->changed, [this] { m_shared->stop = true; });
}

bool FolderScan::event(QEvent* e) {
    if (!WorkerThreads::IsWake(e)) return QObject::event(e);
    deliver();
    return true;
}

int FolderScan::Start(const QString& folder) {
    int batch = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        // Work of the older batch still running is dropped when its thread sees the new number.
        batch = ++s.batch;
        s.phase = Shared::NeedList;
        s.folder = folder;
        s.names.clear();
        s.answers.clear();
        s.stamps.clear();
        s.next = s.reported = 0;
        s.finishedReported = false;
    }
    m_shared->changed.notify_all();
    return batch;
}

void FolderScan::Cancel() {
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        ++s.batch;
        // Idle ends reporting and leaves idle() waiting only for busy threads.
        s.phase = Shared::Idle;
        s.names.clear();
        s.answers.clear();
        s.stamps.clear();
        s.next = s.reported = 0;
    }
    m_shared->changed.notify_all();
}

int FolderScan::batch() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->batch;
}

bool FolderScan::IsIdle() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->idle();
}

bool FolderScan::WaitIdle(int ms) const {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_shared->idle(); });
}

void FolderScan::run() {
    Shared& s = *m_shared;
    // Hands the results to the scan object's thread: one queued call at a
    // time reports all that are ready. Called with the mutex held.
    const auto post = [this] { m_threads.PostWake(); };
    for (;;) {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.stop || s.work(); });
        if (s.stop) return;
        const int batch = s.batch;
        if (s.phase == Shared::NeedList) {
            // Listing makes work() false, so no other thread takes this batch until the names are
            // in.
            s.phase = Shared::Listing;
            const QString folder = s.folder;
            ++s.busy;
            lock.unlock();
            // Only plain files are candidates: the listing checks each entry
            // with stat and opens none.
            QStringList names = InfraredCandidates(ListFolder(folder));
            lock.lock();
            --s.busy;
            if (batch == s.batch && !s.stop) {
                s.names = std::move(names);
                s.answers.assign(size_t(s.names.size()), -1);
                s.stamps.assign(size_t(s.names.size()), FileStamp{});
                s.next = 0;
                s.phase = Shared::Testing;
                // An empty folder has no test to post a wake-up, so one is posted here and
                // deliver() reports finished with no files.
                if (s.names.isEmpty()) post();
            }
            lock.unlock();
            s.changed.notify_all();
            continue;
        }
        // The index is taken under the mutex, so each candidate is tested by one thread.
        const qsizetype index = s.next++;
        const QString path = QDir(s.folder).filePath(s.names[index]);
        ++s.busy;
        lock.unlock();
        FileStamp stamp;
        const bool opens = m_test.Test(path, &stamp);
        lock.lock();
        --s.busy;
        if (batch == s.batch && !s.stop) {
            s.answers[size_t(index)] = opens ? 1 : 0;
            s.stamps[size_t(index)] = stamp;
            post();
        }
        lock.unlock();
        // Wakes the other threads (Testing may now have work) and WaitIdle.
        s.changed.notify_all();
    }
}

void FolderScan::deliver() {
    QList<ScannedFile> files;
    bool finished = false;
    int batch = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        // Rearmed first, so a thread posting after this sends a new wake-up rather than being
        // skipped.
        m_threads.Rearm();
        // A late wake-up after Cancel or after the finished report has nothing to hand on.
        if (s.phase != Shared::Testing || s.finishedReported) return;
        batch = s.batch;
        const qsizetype count = s.names.size();
        // With answers 1, 0, 1, -1, candidates 0 and 2 are reported and reported stops at 3.
        for (int taken = 0; s.reported < count && s.answers[size_t(s.reported)] >= 0 && taken < kFilesPerReport;
             ++taken, ++s.reported) {
            if (s.answers[size_t(s.reported)] == 1) files.push_back({s.names[s.reported], s.stamps[size_t(s.reported)]});
        }
        finished = s.reported == count;
        s.finishedReported = finished;
        // A report cut short leaves answers waiting: the next turn takes them.
        if (!finished && s.answers[size_t(s.reported)] >= 0) m_threads.PostWake();
    }
    // Tells WaitIdle that the batch is now idle.
    if (finished) m_shared->changed.notify_all();
    // A turn with no files to report and no finish emits nothing.
    if (!files.isEmpty() || finished) emit found(batch, files, finished);
}

}  // namespace heatshelf
