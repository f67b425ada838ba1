/*
 * Opens, reads and copies files only when they are ordinary files, and reports each refusal as an
 * OpenRefusal value. OpenRegularFile is the shared gate. RegularFile wraps its descriptor,
 * ReadRegularFile reads a whole file under a size cap, and CopyRegularFile streams one file into a
 * SaveFile that is committed only after every piece has been written.
 */
#include "platform/regular_file.h"

#include "platform/file_names.h"
#include "platform/save_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

OpenRefusal RefusalOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return OpenRefusal::NoPermission;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return OpenRefusal::NotRegularFile;
    default:
        // Any other errno, such as ENOENT or ENOTDIR, is reported as NotFound.
        return OpenRefusal::NotFound;
    }
}

} // namespace

int OpenRegularFile(const QString& path, OpenRefusal* why)
{
    const auto refuse = [why](OpenRefusal cause) {
        if (why != nullptr)
            *why = cause;
        return -1;
    };
    if (path.isEmpty())
        return refuse(OpenRefusal::NotFound);
    const QByteArray local = EncodeFileName(path);
    // Checked by name first, so that a device is never opened at all, then
    // opened without waiting for a writer (a pipe put there in between) and
    // checked again on what was opened.
    struct stat st {};
    if (::stat(local.constData(), &st) != 0)
        return refuse(RefusalOfErrno(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(OpenRefusal::NotRegularFile);
    // O_NONBLOCK stops open from hanging on a FIFO swapped in after the stat. The flag is cleared
    // again below so that later reads block normally.
    const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(RefusalOfErrno(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(OpenRefusal::NotRegularFile);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (why != nullptr)
        *why = OpenRefusal::None;
    return fd;
}

RegularFile::RegularFile(const QString& path) { m_fd = OpenRegularFile(path, &m_refusal); }

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 RegularFile::size() const
{
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

qint64 RegularFile::read(char* data, qint64 maxBytes)
{
    if (m_fd < 0 || maxBytes < 0)
        return -1;
    qint64 filled = 0;
    while (filled < maxBytes) {
        // Each call asks for at most 1 GiB. EINTR retries the read, and an error after some bytes
        // have arrived returns the count already read.
        const ssize_t got = ::read(m_fd, data + filled, size_t(std::min<qint64>(maxBytes - filled, 1 << 30)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return filled > 0 ? filled : -1;
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

QByteArray RegularFile::read(qint64 maxBytes)
{
    // No more room than the file holds past where the reads are: a cap far
    // above a small file's size costs nothing.
    const qint64 size = this->size();
    const off_t at = m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_CUR) : 0;
    // For a 1000-byte file read from offset 0, room is 1001. Each step still grows the buffer by
    // at least 64 KiB, so one read covers the whole file. A size of 0 (empty or unknown) falls
    // back to 64 KiB.
    const qint64 room = size > 0 && at >= 0 ? std::max<qint64>(size - at, 0) + 1 : 64 * 1024;
    QByteArray bytes;
    qint64 filled = 0;
    while (filled < maxBytes) {
        bytes.resize(qsizetype(std::min(maxBytes, filled + std::max<qint64>(room, 64 * 1024))));
        const qint64 got = read(bytes.data() + filled, bytes.size() - filled);
        if (got <= 0)
            break;
        filled += got;
        // The read above loops until end of file or an error, so a count short of the buffer means
        // nothing more is coming.
        if (filled < bytes.size())
            break; // the end
    }
    bytes.truncate(qsizetype(filled));
    return bytes;
}

bool RegularFile::seek(qint64 offset)
{
    return m_fd >= 0 && offset >= 0 && ::lseek(m_fd, off_t(offset), SEEK_SET) == off_t(offset);
}

OpenRefusal ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    bytes->clear();
    OpenRefusal why = OpenRefusal::None;
    const int fd = OpenRegularFile(path, &why);
    if (fd < 0)
        return why;
    struct stat st {};
    ::fstat(fd, &st);
    // A file whose stated size is already above the cap is refused before any bytes are read.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return OpenRefusal::TooLarge;
    }
    // What the file says it holds and one byte more (to see it grew), then
    // on in pieces up to the cap.
    constexpr qint64 kPiece = 64 * 1024;
    // The buffer is one byte past the stated size, so growth shows up. With maxBytes 100 and a
    // stated size of 50 that grows to 200, the buffer starts at 51 bytes and is resized to 101.
    // Reading then stops at 101 bytes, which is more than 100, so the result is TooLarge.
    QByteArray read(qsizetype(std::min<qint64>(st.st_size + 1, maxBytes + 1)), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == read.size()) {
            if (filled > maxBytes)
                break;
            read.resize(qsizetype(std::min<qint64>(filled + kPiece, maxBytes + 1)));
        }
        const ssize_t got = ::read(fd, read.data() + filled, size_t(read.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return OpenRefusal::ReadError;
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    if (filled > maxBytes)
        return OpenRefusal::TooLarge;
    read.truncate(qsizetype(filled));
    *bytes = std::move(read);
    return OpenRefusal::None;
}

bool CopyRegularFile(const QString& from, const QString& to)
{
    RegularFile source(from);
    if (!source.isOpen())
        return false;
    SaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(piece.data(), piece.size());
        // Either a read error or a short write cancels the save and reports failure.
        if (got < 0 || (got > 0 && target.write(piece.constData(), got) != got)) {
            target.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
    }
    return target.commit();
}

bool IsRegularFileOrAbsent(const QString& path)
{
    struct stat st {};
    if (::stat(platform::EncodeFileName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace platform
