/*
 * Reads a file's device, inode, size and modification time in nanoseconds through stat on the
 * encoded name. It gives no stamp for an empty path or a failed stat.
 */
#include "platform/file_stamp.h"
#include "platform/file_names.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

std::optional<FileStamp> FileStamp::Of(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(EncodeFileName(path).constData(), &st) != 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

} // namespace platform
