/*
 * Turns an errno value into a short Chinese message for the user, with a separate check for the
 * two codes that mean the disk or the user's quota has run out of room.
 */
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace platform {

bool IsOutOfSpace(int error) { return error == ENOSPC || error == EDQUOT; }

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额，空间不足");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EFBIG:
        return QStringLiteral("文件超过了文件系统允许的大小");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    default:
        // Any code without a fixed message falls back to the C library's text for it, read in the
        // local 8-bit encoding, followed by the number itself, so an unlisted error still shows
        // its code.
        return QStringLiteral("%1（错误 %2）").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error);
    }
}

} // namespace platform
