/*
 * Watches one folder at a time through inotify and emits changed() when entries are created,
 * removed, moved in or out, rewritten or given new attributes, or when the folder itself is
 * removed or moved. The inotify descriptor is made once, non-blocking, and a socket notifier on
 * the event loop calls onReadable() when it has data. SetFolder replaces the single watch. When
 * the descriptor could not be made, SetFolder returns false and nothing is emitted.
 */
#include "heatshelf/folder_change_watch.h"

#include "platform/file_names.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace heatshelf {
namespace {

// Writes are told once, at the close that ends them, not at every block.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderChangeWatch::FolderChangeWatch(QObject* parent) : QObject(parent) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderChangeWatch::onReadable);
}

FolderChangeWatch::~FolderChangeWatch() {
    // The notifier goes before the descriptor it listens on is closed.
    delete m_notifier;
    if (m_fd >= 0) ::close(m_fd);
}

void FolderChangeWatch::drop() {
    // Events of this watch already queued are ignored in onReadable(), since m_watch no longer
    // matches.
    if (m_watch >= 0) ::inotify_rm_watch(m_fd, m_watch);
    m_watch = -1;
    m_folder.clear();
}

bool FolderChangeWatch::SetFolder(const QString& folder) {
    // The old watch is dropped first, so a failed SetFolder leaves no watch and an empty folder.
    drop();
    if (folder.isEmpty() || m_fd < 0) return false;
    m_watch = ::inotify_add_watch(m_fd, platform::EncodeFileName(folder).constData(), kEvents);
    if (m_watch < 0) return false;
    m_folder = folder;
    return true;
}

void FolderChangeWatch::onReadable() {
    // Events of a watch dropped before they were read are no news.
    alignas(struct inotify_event) char buffer[4096];
    bool news = false;
    for (;;) {
        // Reads until the queue is empty (EAGAIN ends it), so a burst of events gives one
        // changed().
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Each event is a header followed by len bytes of name. With a name padded to 16 bytes,
        // the next event starts sizeof(inotify_event) + 16 further on.
        for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // An overflow means events were lost, so it counts as news whatever its watch.
            if (event->wd == m_watch || (event->mask & IN_Q_OVERFLOW) != 0) news = true;
            at += ssize_t(sizeof(struct inotify_event)) + ssize_t(event->len);
        }
    }
    if (news) emit changed();
}

}  // namespace heatshelf
