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

} // namespace platform
