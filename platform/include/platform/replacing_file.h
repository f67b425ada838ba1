// ReplacingFile: a new file for path, written under a scratch name in
// path's folder (".<name>.XXXXXX.part.<suffix>", platform/save_leftovers.h;
// private to the user while it is written) by whatever writes files by name
// (a PDF printer, a spreadsheet or picture writer), and renamed over path by
// commit() only once it is complete: a platform::SaveFile handed out by
// name. Until then path keeps its bytes; a file given up (an error, a stop,
// a program ending through its normal exit) takes its scratch file with it.
// The scratch file is held open while it is written, so that a process
// killed meanwhile leaves one that no program holds: the next write in the
// folder removes it. The new file gets the mode of the file it replaces,
// else the one any new file of the user gets.
//
// A path that names a pipe or a device is refused (platform::
// WriteTargetRefusal): it is never replaced by a file. A folder refuses the
// final rename.
#pragma once

#include "platform/save_file.h"

#include <QString>

namespace platform {

class ReplacingFile {
public:
    explicit ReplacingFile(const QString& path);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False when no scratch file could be made or path is refused
    // (errorString() says why, in the user's words).
    bool isOpen() const { return m_open; }
    // The file to write by name; empty unless isOpen().
    QString scratchPath() const { return m_open ? m_scratch.fileName() : QString(); }
    // Or the bytes written here, at the end of what the scratch file holds;
    // false (the reason in errorString()) when not all were written.
    bool write(const QByteArray& bytes);
    // Flushes the scratch file to the disk, gives it its mode and renames
    // it over path. False with the reason in errorString(): path is then as
    // it was and the scratch file is gone.
    bool commit();
    QString errorString() const { return m_error; }
    // The failure was the final rename (path is held or its folder not
    // writable).
    bool renameFailed() const { return m_scratch.renameFailed(); }

private:
    SaveFile m_scratch;
    QString m_error;
    bool m_open = false;
};

} // namespace platform
