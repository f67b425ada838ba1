// Reading a file the programs were given by name (a report, a palette, an
// INI file, a picture, a text) without letting what stands at that name
// hang or exhaust them: a pipe would block the open and the read, a device
// such as /dev/zero never ends. Only a regular file is opened, and a whole
// read stops at a cap that fits what the file holds.
#pragma once

#include "platform/open_refusal.h"

#include <QByteArray>
#include <QString>

class QFile;

namespace platform {

// Opens path for reading when it is a regular file the user may read:
// checked before it is opened (a pipe or device is never opened for
// blocking) and again on the open descriptor. Returns the descriptor
// (blocking, close-on-exec; the caller closes it), else -1 with *why set
// (NotFound, NotRegularFile or NoPermission).
int OpenRegularFile(const QString& path, OpenRefusal* why);

// The same into file (which owns the descriptor from then on; it has no
// file name). False with *why set when it is refused.
bool OpenRegularFile(QFile& file, const QString& path, OpenRefusal* why);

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
