// Tells which files of a folder were opened or read, by whoever: the
// kernel's file notifications on the folder (no tracer, no interposed
// calls). Opening the folder itself to list it, or looking a file up
// (stat), does not count.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace suite::test {

class FileOpenWatch {
public:
    // readsOnly: the files read, not those only opened (a check that a
    // file can be opened reads nothing of it).
    explicit FileOpenWatch(const QString& folder, bool readsOnly = false)
        : m_mask(readsOnly ? IN_ACCESS : IN_OPEN | IN_ACCESS)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, folder.toLocal8Bit().constData(), m_mask);
    }
    ~FileOpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // Watches another folder as well (names are given without their
    // folders).
    bool AddFolder(const QString& folder)
    {
        return m_fd >= 0 && inotify_add_watch(m_fd, folder.toLocal8Bit().constData(), m_mask) >= 0;
    }

    // The names of the files opened or read since the last call, each
    // once, in the order first seen.
    QStringList Opened()
    {
        QStringList names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const ssize_t next = at + ssize_t(sizeof(inotify_event)) + ssize_t(event.len);
                if (next > got)
                    break;
                if (event.len > 0 && (event.mask & IN_ISDIR) == 0) {
                    const QString name = QString::fromLocal8Bit(buffer + at + sizeof(inotify_event));
                    if (!names.contains(name))
                        names << name;
                }
                at = next;
            }
        }
        return names;
    }

private:
    uint32_t m_mask = 0;
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace suite::test
