#include "heatshelf/folder_walk.h"

#include "ir_holder_common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "heatshelf/folder_read_hook.h"
#include "heatshelf/ir_image.h"
#include "heatshelf/name_collation.h"
#include "platform/file_names.h"
#include "platform/save_leftovers.h"

namespace heatshelf {

bool VisitFolder(const QString& folder, const std::function<bool(const FolderEntry&)>& visit) {
    // One pass over the entries, whose kinds come with them: a folder of
    // thousands of subfolders is listed without asking the file system about
    // each. Only links (taken as what they point to) and entries of no
    // given kind are looked up. Names are the file system's bytes
    // (platform/file_names.h): one that is not UTF-8 is listed too.
    DIR* dir = ::opendir(platform::EncodeFileName(folder).constData());
    if (dir == nullptr) return false;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
        FolderEntry entry{platform::DecodeFileName(n), false, false};
        if (e->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (e->d_type == DT_REG) {
            entry.isRegular = true;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), n, &st, 0) == 0) {
                entry.isDirectory = S_ISDIR(st.st_mode);
                entry.isRegular = S_ISREG(st.st_mode);
            }
        }
        if (!visit(entry)) break;
    }
    ::closedir(dir);
    return true;
}

QList<FolderEntry> ListFolder(const QString& folder) {
    QList<FolderEntry> out;
    BeforeFolderRead(folder);
    VisitFolder(folder, [&out](const FolderEntry& entry) {
        out.push_back(entry);
        return true;
    });
    return out;
}

bool IsInfraredName(const QString& name) {
    const QString ext = name.right(4);
    // A picture being written, or left by a write killed before its end,
    // carries its file's suffix under a scratch name: no camera file.
    return (ext.compare(QLatin1String(".VNI"), Qt::CaseInsensitive) == 0 ||
            ext.compare(QLatin1String(".VNV"), Qt::CaseInsensitive) == 0 ||
            ext.compare(QLatin1String(".JPG"), Qt::CaseInsensitive) == 0) &&
           !platform::IsScratchFileName(name);
}

QStringList InfraredCandidates(const QList<FolderEntry>& listing) {
    QStringList out;
    for (const FolderEntry& e : listing) {
        if (!e.isDirectory && e.isRegular && IsInfraredName(e.name)) out.push_back(e.name);
    }
    SortNames(out);
    return out;
}

WalkResult WalkFolder(const QStringList& candidates, const std::function<bool(const QString&)>& opens,
                      int what, const QString& current, int steps) {
    steps = std::max(steps, 1);
    // The files that open, found lazily in order.
    std::vector<qsizetype> found;
    const NameCollation nameLess;
    qsizetype cursor = 0;
    const qsizetype n = candidates.size();
    auto openableAt = [&](size_t k) {
        while (found.size() <= k && cursor < n) {
            if (opens(candidates[cursor])) found.push_back(cursor);
            ++cursor;
        }
        return found.size() > k;
    };

    if (current.isEmpty()) what = kWalkFirst;
    long target = 0;
    long here = -1;  // the current file's index when it still opens
    if (what != kWalkFirst) {
        while (cursor < n && nameLess(candidates[cursor], current)) {
            if (opens(candidates[cursor])) found.push_back(cursor);
            ++cursor;
        }
        const long before = static_cast<long>(found.size());
        if (cursor < n && candidates[cursor] == current) {
            if (opens(candidates[cursor])) {
                here = before;
                found.push_back(cursor);
            }
            ++cursor;
        }
        if (here >= 0) {
            target = here;
            if (what == kWalkNext)
                while (target - here < steps && openableAt(static_cast<size_t>(target) + 1)) ++target;
            else if (what == kWalkPrevious)
                target = std::max(here - steps, 0L);
        } else {
            // Gone: next and again take the file now in its place.
            target = std::max(what == kWalkPrevious ? before - steps
                              : what == kWalkNext  ? before + steps - 1
                                                   : before,
                              0L);
        }
    }

    WalkResult r;
    if (!openableAt(static_cast<size_t>(target))) {
        if (here >= 0) {
            target = here;
        } else {
            target = static_cast<long>(found.size()) - 1;
        }
    }
    if (target < 0) return r;
    r.index = static_cast<int>(target);
    r.current = candidates[found[static_cast<size_t>(target)]];
    r.noFile = false;
    r.atFirst = target == 0;
    r.atLast = !openableAt(static_cast<size_t>(target) + 1);
    return r;
}

bool OpenTest::look(const QString& path, Entry* entry, bool* known) const {
    struct stat st {};
    if (::stat(platform::EncodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    entry->stamp.size = st.st_size;
    entry->stamp.mtimeNs = qint64{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    std::lock_guard lock(m_mutex);
    const auto it = m_cache.constFind(path);
    *known = it != m_cache.constEnd() && it->stamp == entry->stamp;
    if (*known) entry->opens = it->opens;
    return true;
}

bool OpenTest::load(const QByteArray& localPath, const QString& path) const {
    BeforeFolderRead(path, FolderRead::File);
    thermcore::IfrHandleOwner owner(*m_calls);
    const int kind = FileKindOf(path);
    owner.reset(m_calls->LoadFile(nullptr, localPath.constData(), kind, nullptr, nullptr));
    if (!owner) return false;
    // A sequence loads from its header alone; like the holder's open, it
    // opens only when its first frame can be read.
    if (kind == IFR_KIND_SEQUENCE && m_calls->Next(owner.get()) < 0) return false;
    // A file that gives no temperature (its model cut off) is damaged; a
    // sequence inside a JPEG file has its model from its first frame.
    if (thermcore::GivesTemperatures(*m_calls, owner.get())) return true;
    return kind == IFR_KIND_JPEG && m_calls->Next(owner.get()) >= 0 &&
           thermcore::GivesTemperatures(*m_calls, owner.get());
}

bool OpenTest::Test(const QString& path, FileStamp* stamp) {
    Entry entry;
    bool known = false;
    if (!look(path, &entry, &known)) {
        std::lock_guard lock(m_mutex);
        m_cache.remove(path);
        return false;
    }
    if (stamp != nullptr) *stamp = entry.stamp;
    if (known) return entry.opens;
    ++m_loads;
    entry.opens = load(platform::EncodeFileName(path), path);
    std::lock_guard lock(m_mutex);
    m_cache.insert(path, entry);
    return entry.opens;
}

void OpenTest::Renamed(const QString& from, const QString& to) {
    std::lock_guard lock(m_mutex);
    const auto it = m_cache.find(from);
    if (it == m_cache.end()) return;
    const Entry entry = *it;
    m_cache.erase(it);
    if (FileKindOf(from) == FileKindOf(to)) m_cache.insert(to, entry);
}

void OpenTest::clear() {
    std::lock_guard lock(m_mutex);
    m_cache.clear();
}

void OpenTest::testAll(const QStringList& paths) {
    struct Job {
        QString path;
        QByteArray local;
        Entry entry;
    };
    std::vector<Job> jobs;
    for (const QString& path : paths) {
        Job job{path, platform::EncodeFileName(path), {}};
        bool known = false;
        if (look(path, &job.entry, &known) && !known) jobs.push_back(std::move(job));
    }
    const size_t threads = std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), jobs.size()});
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) jobs[i].entry.opens = load(jobs[i].local, jobs[i].path);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    std::lock_guard lock(m_mutex);
    for (const Job& job : jobs) m_cache.insert(job.path, job.entry);
    m_loads += static_cast<int>(jobs.size());
}

}  // namespace heatshelf
