// Reading a file the programs were given by name (a report, a palette, an
// INI file, a picture, a text) without letting what stands at that name
// hang or exhaust them: a pipe would block the open and the read, a device
// such as /dev/zero never ends. Only a regular file is opened, and a whole
// read stops at a cap that fits what the file holds.
#pragma once

#include "platform/open_refusal.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Opens path for reading when it is a regular file the user may read:
// checked before it is opened (a pipe or device is never opened for
// blocking) and again on the open descriptor. Returns the descriptor
// (blocking, close-on-exec; the caller closes it), else -1 with *why set
// (NotFound, NotRegularFile or NoPermission).
int OpenRegularFile(const QString& path, OpenRefusal* why);

// A file read in pieces (a head to look at, a copy): opened as above, its
// descriptor read and closed by this object alone, never handed to a QFile
// or any other owner that might close it a second time.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // None when open, else why it was refused.
    OpenRefusal refusal() const { return m_refusal; }
    // What the file holds now; -1 when not open.
    qint64 size() const;
    // Up to maxBytes from where the last read ended into data: the count
    // read, 0 at the end, -1 on an error or when not open.
    qint64 read(char* data, qint64 maxBytes);
    // The same as bytes, empty at the end or on an error.
    QByteArray read(qint64 maxBytes);
    // Reads go on from offset; false when not open or it cannot be.
    bool seek(qint64 offset);

private:
    int m_fd = -1;
    OpenRefusal m_refusal = OpenRefusal::NotFound;
};

// The whole file into *bytes when it is a regular file of at most maxBytes.
// None, else NotFound, NotRegularFile, NoPermission, TooLarge (more than
// maxBytes, however the file grows while it is read) or ReadError; *bytes
// is then empty.
OpenRefusal ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes);

// Copies the regular file at from to a new file at to, written whole and
// then renamed into place (what stands at to is replaced, never written
// through). False when from is no regular file or the copy fails; to is
// then as it was.
bool CopyRegularFile(const QString& from, const QString& to);

// Whether only a regular file, or nothing at all, stands at path (symbolic
// links followed): what may be handed to a library that opens the path
// itself (a settings store, a lock file). A pipe, device, socket or folder
// there gives false.
bool IsRegularFileOrAbsent(const QString& path);

} // namespace platform
