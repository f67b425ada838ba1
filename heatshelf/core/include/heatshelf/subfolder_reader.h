// Reads the subfolders of folders on threads of its own, so that the folder
// tree never holds the window while a folder of thousands of subfolders, a
// slow memory card or a network share is read. Each read gives the
// folder's subfolders (hidden ones left out), sorted by name ignoring case,
// each with whether it has subfolders of its own.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace heatshelf {

struct Subfolder {
    QString name;
    bool hasSubfolders = false;
};

// The subfolders of path as a read gives them, on the calling thread; ok
// false when path is no folder that can be read. stop is asked between
// entries: a read given up gives ok false.
struct SubfolderList {
    bool ok = false;
    QList<Subfolder> folders;
};
SubfolderList ReadSubfolders(const QString& path, const std::atomic<bool>* stop = nullptr);

class SubfolderReader : public QObject {
    Q_OBJECT
public:
    // threads: how many folders are read at once.
    explicit SubfolderReader(int threads = 3, QObject* parent = nullptr);
    // Gives up the reads under way and waits for them.
    ~SubfolderReader() override;

    // Reads path's subfolders: read() follows on this object's thread. A
    // folder asked for while it is read is read once.
    void Read(const QString& path);
    // The same for a folder that has changed: one asked for while it is
    // read is read once more after (the read under way may miss the change).
    void ReadAgain(const QString& path);
    // Folders asked for whose answers have not come yet.
    int Pending() const { return int(m_pending.size()); }
    bool IsReading(const QString& path) const { return m_pending.contains(path); }

    // Tests: called on the reading thread before each read.
    static void SetReadHook(std::function<void(const QString& path)> hook);

signals:
    void read(const QString& path, const heatshelf::SubfolderList& list);

private:
    void start(const QString& path);
    void finished(const QString& path, const SubfolderList& list);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_stop;
    QHash<QString, bool> m_pending; // path: asked again while read
};

}  // namespace heatshelf

Q_DECLARE_METATYPE(heatshelf::SubfolderList)
