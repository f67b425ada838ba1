// A program's private folder for one run: "<parent>/<prefix>-XXXXXX" (six
// random letters and digits, mode 0700) in the temporary folder, removed
// with everything in it when the run ends.
//
// A run that never reaches its end (SIGKILL, a crash, a power loss) would
// leave its folder behind for ever: the working copies of the reports it
// had open, the pictures and parts of camera files it showed. So each
// folder holds a lock file, ".run-lock", locked (flock) by its owner while
// the object lives. The lock dies with the process that holds it, where a
// process id may be taken again by another program. The next start of a
// program sweeps the folders of its kind whose lock is free
// (SweepDeadRunFolders).
//
// Only what is certainly such a folder is swept: a name of the prefix and
// six letters or digits, a folder (not a link), this user's, holding a lock
// file that is a regular file of this user, and nobody holding that lock.
// A folder without its lock file (one made by an earlier version, or by
// anything else) is left alone.
//
// A folder is made under a hidden name (".<prefix>-XXXXXX") and takes its
// own name only once its lock is held, so a kill while it is made leaves
// no folder of the run's name without a lock; the sweep removes such
// hidden folders too once they are a minute old (one being made is left to
// its maker, whose lock may not be taken yet; an empty one without its lock
// goes too).
//
// A sweep and a folder being made never meet halfway: the sweeper holds
// the lock while it empties the folder and removes the lock file last; the
// maker takes its lock before it puts anything in the folder and starts
// again with a new folder when it finds its lock file gone.
#pragma once

#include <QString>

#include <string>

namespace platform {

class RunFolder {
public:
    // A folder in the temporary folder (QDir::tempPath()).
    explicit RunFolder(const QString& prefix);
    // A folder in parent, a path of the file system's bytes.
    RunFolder(const std::string& parent, const std::string& prefix);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Whether the folder was made (and is marked as this run's).
    bool isValid() const { return m_lock >= 0; }
    // The folder; empty when none could be made.
    QString path() const;
    const std::string& pathBytes() const { return m_path; }
    // A name inside it.
    QString filePath(const QString& name) const;

    // The name of the lock file inside every such folder.
    static constexpr char kLockName[] = ".run-lock";

private:
    void make(const std::string& parent, const std::string& prefix);

    std::string m_path;
    int m_lock = -1;
};

// Removes the folders "<parent>/<prefix>-XXXXXX" of runs that ended without
// removing theirs (as described above); the count removed.
int SweepDeadRunFolders(const std::string& parent, const std::string& prefix);
// The same in the temporary folder.
int SweepDeadRunFolders(const QString& prefix);

// Whether name (no folder) is a run folder's name of prefix.
bool IsRunFolderName(const std::string& name, const std::string& prefix);

} // namespace platform
