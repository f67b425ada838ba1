#include "heatshelf/subfolder_reader.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QMetaObject>

#include <algorithm>
#include <mutex>

namespace heatshelf {
namespace {

constexpr QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot;

bool hasSubfolders(const QString& path) { return QDirIterator(path, kFolders).hasNext(); }

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const QString&)>& readHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

SubfolderList ReadSubfolders(const QString& path, const std::atomic<bool>* stop) {
    SubfolderList list;
    const QDir dir(path);
    if (!dir.exists() || !dir.isReadable()) return list;
    QStringList names = dir.entryList(kFolders);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    list.folders.reserve(names.size());
    for (const QString& name : names) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return SubfolderList{};
        list.folders.push_back({name, hasSubfolders(dir.filePath(name))});
    }
    list.ok = true;
    return list;
}

SubfolderReader::SubfolderReader(int threads, QObject* parent)
    : QObject(parent), m_stop(std::make_shared<std::atomic<bool>>(false)) {
    qRegisterMetaType<heatshelf::SubfolderList>();
    m_pool.setMaxThreadCount(std::max(1, threads));
    // A worker waiting for work is no reason to keep a thread.
    m_pool.setExpiryTimeout(2000);
}

SubfolderReader::~SubfolderReader() {
    m_stop->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void SubfolderReader::SetReadHook(std::function<void(const QString&)> hook) {
    std::lock_guard lock(hookMutex());
    readHook() = std::move(hook);
}

void SubfolderReader::Read(const QString& path) {
    if (m_pending.contains(path)) return;
    m_pending.insert(path, false);
    start(path);
}

void SubfolderReader::ReadAgain(const QString& path) {
    if (const auto it = m_pending.find(path); it != m_pending.end()) {
        *it = true;
        return;
    }
    Read(path);
}

void SubfolderReader::start(const QString& path) {
    const std::shared_ptr<std::atomic<bool>> stop = m_stop;
    m_pool.start([this, path, stop] {
        std::function<void(const QString&)> hook;
        {
            std::lock_guard lock(hookMutex());
            hook = readHook();
        }
        if (hook) hook(path);
        SubfolderList list = ReadSubfolders(path, stop.get());
        if (stop->load()) return;
        // The destructor waits for this thread: the object is still there.
        QMetaObject::invokeMethod(
            this, [this, path, list = std::move(list)] { finished(path, list); }, Qt::QueuedConnection);
    });
}

void SubfolderReader::finished(const QString& path, const SubfolderList& list) {
    const auto it = m_pending.find(path);
    const bool again = it != m_pending.end() && *it;
    if (again) {
        // Changed while it was read: what this read gives may be old.
        *it = false;
        start(path);
    } else {
        m_pending.remove(path);
    }
    emit read(path, list);
}

}  // namespace heatshelf
