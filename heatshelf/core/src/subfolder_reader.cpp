#include "heatshelf/subfolder_reader.h"

#include "heatshelf/folder_read_hook.h"
#include "heatshelf/folder_walk.h"
#include "heatshelf/name_collation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>


namespace heatshelf {
namespace {

// A folder the tree shows: hidden ones (a name starting with a dot) are
// left out.
bool IsShownFolder(const FolderEntry& entry) { return entry.isDirectory && !entry.name.startsWith(QLatin1Char('.')); }

}  // namespace

bool HasSubfolders(const QString& path) {
    BeforeFolderRead(path, FolderRead::Check);
    bool found = false;
    VisitFolder(path, [&found](const FolderEntry& entry) {
        found = IsShownFolder(entry);
        return !found;
    });
    return found;
}

SubfolderList ReadSubfolderNames(const QString& path) {
    SubfolderList list;
    list.complete = false;
    BeforeFolderRead(path);
    QStringList names;
    list.ok = VisitFolder(path, [&names](const FolderEntry& entry) {
        if (IsShownFolder(entry)) names.push_back(entry.name);
        return true;
    });
    if (!list.ok) return list;
    SortNames(names);
    list.folders.reserve(names.size());
    for (const QString& name : names) list.folders.push_back({name, false, false});
    return list;
}

SubfolderList ReadSubfolders(const QString& path, const std::atomic<bool>* stop) {
    SubfolderList list = ReadSubfolderNames(path);
    if (!list.ok) return list;
    const QDir dir(path);
    for (Subfolder& f : list.folders) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return SubfolderList{};
        f.hasSubfolders = HasSubfolders(dir.filePath(f.name));
        f.checked = true;
    }
    list.complete = true;
    return list;
}

// Everything the threads and this object's thread share, under the mutex.
// Nothing crosses between them otherwise: the queued call that wakes this
// object's thread carries no data.
struct SubfolderReader::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    std::atomic<bool> stopFlag{false};  // asked between checks, without the lock
    std::deque<QString> todo;           // folders to read, in order asked
    // What has been read and not yet handed on: the latest report of each
    // folder (a newer one replaces it), in order of arrival.
    std::vector<std::pair<QString, SubfolderList>> ready;
    // This object's thread only: the folders asked for whose complete
    // answers have not come, each with whether it was asked for again.
    QHash<QString, bool> pending;
};

SubfolderReader::SubfolderReader(int threads, QObject* parent)
    : QObject(parent), m_shared(std::make_unique<Shared>()) {
    qRegisterMetaType<heatshelf::SubfolderList>();
    m_threads.Start(std::clamp(threads, 1, 8), "subfolders", true, WorkerThreads::Priority::BelowWindow,
                    [this](int) { run(); });
}

SubfolderReader::~SubfolderReader() {
    m_threads.Stop(m_shared->mutex, m_shared->changed, [this] {
        m_shared->stop = true;
        m_shared->stopFlag = true;
    });
}

int SubfolderReader::Pending() const { return int(m_shared->pending.size()); }

bool SubfolderReader::IsReading(const QString& path) const { return m_shared->pending.contains(path); }

void SubfolderReader::Read(const QString& path) {
    if (m_shared->pending.contains(path)) return;
    m_shared->pending.insert(path, false);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->todo.push_back(path);
    }
    m_shared->changed.notify_one();
}

void SubfolderReader::ReadAgain(const QString& path) {
    if (const auto it = m_shared->pending.find(path); it != m_shared->pending.end()) {
        *it = true;
        return;
    }
    Read(path);
}

void SubfolderReader::run() {
    Shared& s = *m_shared;
    // Hands a report to this object's thread (the lock held): one wake-up
    // at a time takes all that are ready. The list handed over is a copy of
    // its own, never sharing its elements' block with the thread's.
    const auto report = [this, &s](const QString& path, const SubfolderList& from) {
        SubfolderList list;
        list.ok = from.ok;
        list.complete = from.complete;
        list.folders.reserve(from.folders.size());
        for (const Subfolder& f : from.folders) list.folders.push_back(f);
        const auto same = std::find_if(s.ready.begin(), s.ready.end(), [&](const auto& r) { return r.first == path; });
        if (same != s.ready.end() && !same->second.complete)
            same->second = std::move(list);
        else
            s.ready.emplace_back(path, std::move(list));
        m_threads.PostWake();
    };
    for (;;) {
        QString path;
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return s.stop || !s.todo.empty(); });
            if (s.stop) return;
            path = std::move(s.todo.front());
            s.todo.pop_front();
        }
        // The names first: the tree shows them while their subfolders are
        // checked, which takes a read of each.
        SubfolderList list = ReadSubfolderNames(path);
        if (!list.ok || list.folders.isEmpty()) list.complete = true;
        {
            std::lock_guard lock(s.mutex);
            if (s.stop) return;
            report(path, list);
        }
        if (list.complete) continue;
        const QDir dir(path);
        QElapsedTimer sinceReport;
        sinceReport.start();
        for (qsizetype i = 0; i < list.folders.size(); ++i) {
            if (s.stopFlag.load(std::memory_order_relaxed)) return;
            Subfolder& f = list.folders[i];
            f.hasSubfolders = HasSubfolders(dir.filePath(f.name));
            f.checked = true;
            const bool last = i + 1 == list.folders.size();
            if (!last && sinceReport.elapsed() < kCheckReportMs) continue;
            list.complete = last;
            std::lock_guard lock(s.mutex);
            if (s.stop) return;
            report(path, list);
            sinceReport.restart();
        }
    }
}

bool SubfolderReader::event(QEvent* e) {
    if (!WorkerThreads::IsWake(e)) return QObject::event(e);
    deliver();
    return true;
}

void SubfolderReader::deliver() {
    std::vector<std::pair<QString, SubfolderList>> ready;
    {
        std::lock_guard lock(m_shared->mutex);
        m_threads.Rearm();
        ready.swap(m_shared->ready);
    }
    for (auto& [path, list] : ready) {
        if (list.complete) {
            const auto it = m_shared->pending.find(path);
            if (it != m_shared->pending.end() && *it) {
                // Changed while it was read: what this read gives may be old.
                *it = false;
                {
                    std::lock_guard lock(m_shared->mutex);
                    m_shared->todo.push_back(path);
                }
                m_shared->changed.notify_one();
            } else {
                m_shared->pending.remove(path);
            }
        }
        emit read(path, list);
    }
}

}  // namespace heatshelf
