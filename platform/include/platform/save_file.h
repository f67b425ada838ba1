// Every file the programs write is written as a new file and renamed over
// its name once whole. What stands at a name the user chose is looked at
// first by WriteTargetRefusal: a pipe, a device or a socket is never
// replaced by a file (a program reading the pipe, or the device, would
// silently lose it and a regular file take its place).
//
// SaveFile is that new file. Where the system can, it has no name while it
// is written, so that a process killed meanwhile leaves nothing; elsewhere
// (a memory card's file system) and from the moment it needs one (commit,
// or fileName() for a writer that opens it by name) it is named
// ".<name>.XXXXXX.part.<suffix>" beside the file <name> it replaces
// (platform/save_leftovers.h), or in the nearest folder above that Qt can
// name where the file's own folder is named in bytes it cannot (GBK). The next SaveFile in the folder removes such
// a file that no running program holds open. Dropped without commit(), it
// takes its scratch file with it.
//
// Writers that cannot take a QIODevice go through platform::ReplacingFile,
// which is a SaveFile handed out by name.
#pragma once

#include <QString>
#include <QTemporaryFile>

namespace platform {

// Why no file may be written at path: something other than a regular file
// or a folder stands there (itself or at the end of its links). Empty when
// a file may be written there (nothing stands there, a regular file does,
// or a folder, which refuses the write itself).
QString WriteTargetRefusal(const QString& path);

// As WriteTargetRefusal, a folder refused in the same words, and a name in
// a folder that does not exist or may not be written: for a writer that
// would do all its work before the final rename found out (a print, a page
// or a document exported into a file).
QString OutputFileRefusal(const QString& path);

class SaveFile : public QTemporaryFile {
public:
    enum class Target {
        // A file the user named: a pipe or a device there is refused.
        UsersFile,
        // One of the program's own files (an INI file, a cache): whatever
        // stands in its place is replaced by the file written whole.
        ProgramsFile,
        // As ProgramsFile, and a new one is made readable by the user alone
        // (a recovery copy's description, which may lie beside a report).
        PrivateFile,
    };
    explicit SaveFile(const QString& name, Target target = Target::UsersFile);
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // False, nothing written, when WriteTargetRefusal refuses the name, an
    // existing file there may not be written or no scratch file could be
    // made (errorString() says why, in the user's words; errno is the
    // system's cause).
    bool open(OpenMode flags) override;
    // The file the save replaces (the file a link there names).
    QString targetName() const { return m_target; }
    // What was written is given up: commit() fails and removes it.
    void cancelWriting() { m_cancelled = true; }
    // Flushes the file to the disk, gives it the mode of the file it
    // replaces (else the one any new file of the user gets) and renames it
    // over the target. False with the reason in errorString() and errno:
    // the target is then as it was and the scratch file is gone.
    bool commit();
    // The failure was the final rename (the target is held or its folder
    // not writable).
    bool renameFailed() const { return m_renameFailed; }

private:
    bool fail(int cause);

    QString m_target;
    Target m_kind;
    bool m_cancelled = false;
    bool m_renameFailed = false;
};

} // namespace platform
