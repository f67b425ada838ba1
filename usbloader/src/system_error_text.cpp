/*
 * Maps an errno value to a fixed Chinese sentence for log lines. EACCES and EPERM share one
 * sentence, as do EMFILE and ENFILE.
 */
#include "system_error_text.h"

#include <cerrno>
#include <cstring>

namespace usbloader {

std::string systemErrorText(int error) {
    switch (error) {
        case ENOENT:
            return "文件或文件夹不存在";
        case ENOTDIR:
            return "路径中有一项不是文件夹";
        case EACCES:
        case EPERM:
            return "没有权限";
        case EROFS:
            return "文件系统是只读的";
        case ENOSPC:
            return "磁盘空间不足";
        case EDQUOT:
            return "超出了磁盘配额";
        case EIO:
            return "磁盘读写出错";
        case EISDIR:
            return "这是一个文件夹，不是文件";
        case ENAMETOOLONG:
            return "文件名太长";
        case ELOOP:
            return "符号链接太多";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        default:
            // Any other value gets the C library's strerror text with the number appended in
            // brackets.
            return std::string(std::strerror(error)) + "（错误 " + std::to_string(error) + "）";
    }
}

}  // namespace usbloader
