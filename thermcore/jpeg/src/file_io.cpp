#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thermjpeg {

int JpegOpenFile(const char* name, FileAccess access)
{
    if (name == nullptr || *name == '\0')
        return -1;
    const int flags = access == FileAccess::ReadOnly ? O_RDONLY : (O_RDWR | O_CREAT | O_TRUNC);
    int file;
    // Never waiting on a pipe put at name: a file is read only when it is
    // a regular file (a device may never end), and written unless it is a
    // pipe (a device such as /dev/null takes the bytes at once). Reads and
    // writes then block as usual.
    do {
        file = ::open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (file < 0 && errno == EINTR);
    if (file < 0)
        return -1;
    struct stat st {};
    if (::fstat(file, &st) != 0 || (access == FileAccess::ReadOnly ? !S_ISREG(st.st_mode) : S_ISFIFO(st.st_mode))) {
        ::close(file);
        return -1;
    }
    const int status = ::fcntl(file, F_GETFL);
    if (status != -1)
        ::fcntl(file, F_SETFL, status & ~O_NONBLOCK);
    return file;
}

bool JpegCloseFile(int file)
{
    // After an interrupted close the descriptor is gone on Linux: no retry.
    return file >= 0 && ::close(file) == 0;
}

bool JpegReadFile(int file, uint8_t* buffer, size_t count, size_t* countRead)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(file, buffer + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *countRead = done;
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    *countRead = done;
    return true;
}

bool JpegWriteFile(int file, const uint8_t* bytes, size_t count, size_t* countWritten)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *countWritten = done;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    *countWritten = done;
    return true;
}

bool JpegSeekFile(int file, int64_t distance, SeekOrigin origin)
{
    const int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    return ::lseek(file, static_cast<off_t>(distance), whence) != static_cast<off_t>(-1);
}

} // namespace thermjpeg
