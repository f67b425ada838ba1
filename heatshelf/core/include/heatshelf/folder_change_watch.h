// Tells when the files of one folder change: a file made, removed, renamed,
// its attributes changed, or written and closed (a picture copied in slowly
// from a card, or written over in place, is told when its writer is done,
// not only when its name first appears). The watch is the kernel's
// (inotify), answered on the thread the object belongs to; a folder it
// cannot watch (no such folder, the watch limit reached) is not watched.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace heatshelf {

class FolderChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderChangeWatch(QObject* parent = nullptr);
    ~FolderChangeWatch() override;
    FolderChangeWatch(const FolderChangeWatch&) = delete;
    FolderChangeWatch& operator=(const FolderChangeWatch&) = delete;

    // Watches folder instead of the one watched before (none when empty);
    // false when it cannot be watched.
    bool SetFolder(const QString& folder);
    // The folder watched; empty when none.
    QString Folder() const { return m_folder; }

signals:
    // Something in the folder changed (once for the events read together).
    void changed();

private:
    void onReadable();
    void drop();

    int m_fd = -1;
    int m_watch = -1;
    QString m_folder;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace heatshelf
