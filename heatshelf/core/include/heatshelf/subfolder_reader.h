// Reads the subfolders of folders on threads of its own, so that the folder
// tree never holds the window while a folder of thousands of subfolders, a
// slow memory card or a network share is read. Each read gives the
// folder's subfolders (hidden ones left out) in the browser's name order
// (NameCollation), first their names alone as soon as they are read, then
// again as each is checked for subfolders of its own.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "heatshelf/worker_threads.h"

namespace heatshelf {

struct Subfolder {
    QString name;
    bool hasSubfolders = false;
    // Whether hasSubfolders has been found out yet.
    bool checked = true;
};

// The subfolders of path as a read gives them, on the calling thread; ok
// false when path is no folder that can be read. stop is asked between
// entries: a read given up gives ok false. complete: every subfolder has
// been checked for subfolders of its own.
struct SubfolderList {
    bool ok = false;
    bool complete = true;
    QList<Subfolder> folders;
};
SubfolderList ReadSubfolders(const QString& path, const std::atomic<bool>* stop = nullptr);
// The names alone (each unchecked), sorted, complete false; ok false as above.
SubfolderList ReadSubfolderNames(const QString& path);
// Whether folder path has a subfolder the tree shows (hidden ones left out).
bool HasSubfolders(const QString& path);

class SubfolderReader : public QObject {
    Q_OBJECT
public:
    // threads: how many folders are read at once.
    explicit SubfolderReader(int threads = 3, QObject* parent = nullptr);
    // Gives up the reads under way and waits for them.
    ~SubfolderReader() override;
    SubfolderReader(const SubfolderReader&) = delete;
    SubfolderReader& operator=(const SubfolderReader&) = delete;

    // Reads path's subfolders: read() follows on this object's thread, with
    // the names first, then as the checks go on (the last with complete
    // set). A folder asked for while it is read is read once.
    void Read(const QString& path);
    // The same for a folder that has changed: one asked for while it is
    // read is read once more after (the read under way may miss the change).
    void ReadAgain(const QString& path);
    // Folders asked for whose complete answers have not come yet.
    int Pending() const;
    bool IsReading(const QString& path) const;

    // At least this long between two reports of one folder's checks.
    static constexpr int kCheckReportMs = 100;

signals:
    void read(const QString& path, const heatshelf::SubfolderList& list);

protected:
    // The reading threads' wake-up: deliver().
    bool event(QEvent* e) override;

private:
    void run();
    // On this object's thread: hands on what the threads have read.
    void deliver();

    struct Shared;
    std::unique_ptr<Shared> m_shared;
    WorkerThreads m_threads{*this};
};

}  // namespace heatshelf

Q_DECLARE_METATYPE(heatshelf::SubfolderList)
