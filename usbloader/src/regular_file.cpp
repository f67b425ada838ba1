#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system_error_text.h"

namespace usbloader {

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& text,
                         std::string& problem) {
    text.clear();
    // Checked by name, so that a device is never opened; then opened
    // without waiting for a writer and checked again on what was opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
        problem = "无法读取：" + systemErrorText(errno);
        return FileRead::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "不是普通文件";
        return FileRead::Refused;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        problem = "无法读取：" + systemErrorText(errno);
        return FileRead::Refused;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "不是普通文件";
        return FileRead::Refused;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Up to one byte past the limit, so that a longer file shows as too
    // large however it grows while it is read.
    text.resize(limit + 1);
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = "无法读取：" + systemErrorText(errno);
            ::close(fd);
            text.clear();
            return FileRead::Refused;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (filled > limit) {
        if (limit % (std::size_t{1} << 20) == 0) {
            problem = "大于 " + std::to_string(limit >> 20) + " MiB";
        } else if (limit % 1024 == 0) {
            problem = "大于 " + std::to_string(limit >> 10) + " KiB";
        } else {
            problem = "大于 " + std::to_string(limit) + " 字节";
        }
        text.clear();
        return FileRead::Refused;
    }
    text.resize(filled);
    return FileRead::Read;
}

}  // namespace usbloader
