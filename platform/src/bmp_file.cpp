#include "platform/bmp_file.h"

#include "platform/dib.h"
#include "platform/regular_file.h"

#include <QFile>

namespace platform {

bool ReadBmpFile(const QString& path, QByteArray* dib)
{
    // A palette file is small; a huge one is no palette.
    QByteArray bytes;
    switch (ReadRegularFile(path, 64 * 1024 * 1024, &bytes)) {
    case OpenRefusal::None:
    case OpenRefusal::TooLarge:
        *dib = ReadDIBFile(bytes);
        return true;
    default:
        return false;
    }
}

} // namespace platform
