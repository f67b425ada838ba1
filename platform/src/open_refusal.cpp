/*
 * Works out why a file could not be opened and turns the reason into a user message.
 * OpenFailureCause asks the file system first through CheckReadable. Only when the file opens does
 * it look at the content, and HasCameraSignature then tells a damaged camera file from a file of
 * another kind.
 */
#include "platform/open_refusal.h"

#include "platform/regular_file.h"
#include "platform/file_names.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kModelTag[] = "VN410K";
constexpr size_t kTagLength = 6;

} // namespace

// The descriptor is opened only to learn the cause and is closed at once.
OpenRefusal CheckReadable(const QString& path)
{
    OpenRefusal why = OpenRefusal::None;
    const int fd = OpenRegularFile(path, &why);
    if (fd >= 0)
        ::close(fd);
    return why;
}

bool HasCameraSignature(const QString& path)
{
    RegularFile file(path);
    if (!file.isOpen())
        return false;
    // The tag is first looked for at the very start. Past that, only a file starting FF D8 (JPEG)
    // is scanned further.
    const QByteArray head = file.read(qint64(kTagLength));
    if (head.size() == qsizetype(kTagLength) && std::memcmp(head.constData(), kModelTag, kTagLength) == 0)
        return true;
    // A JPEG file carries the infrared data after its picture.
    if (head.size() < 2 || uchar(head[0]) != 0xFF || uchar(head[1]) != 0xD8)
        return false;
    if (!file.seek(0))
        return false;
    QByteArray carry;
    for (;;) {
        const QByteArray piece = file.read(1 << 16);
        if (piece.isEmpty())
            break;
        const QByteArray block = carry + piece;
        if (block.contains(kModelTag))
            return true;
        // The carry keeps the last five bytes, so a tag split across two 64 KiB reads is still
        // found in carry plus the next piece.
        carry = block.right(qsizetype(kTagLength) - 1);
        // The loop ends once a read added nothing beyond the carry.
        if (block.size() <= carry.size())
            break;
    }
    return false;
}

OpenRefusal OpenFailureCause(const QString& path)
{
    const OpenRefusal fs = CheckReadable(path);
    if (fs != OpenRefusal::None)
        return fs;
    return HasCameraSignature(path) ? OpenRefusal::Damaged : OpenRefusal::NotCameraFile;
}

QString OpenRefusalText(OpenRefusal why, const QString& path)
{
    const QString name = QDir::toNativeSeparators(ShownFileName(path));
    switch (why) {
    case OpenRefusal::None:
        return QString();
    case OpenRefusal::NotFound:
        return QStringLiteral("找不到文件“%1”。").arg(name);
    case OpenRefusal::NotRegularFile:
        return QStringLiteral("“%1”不是普通文件（是文件夹、管道或设备），不能打开。").arg(name);
    case OpenRefusal::NoPermission:
        return QStringLiteral("没有读取“%1”的权限，不能打开。").arg(name);
    case OpenRefusal::Damaged:
        return QStringLiteral("“%1”已损坏（文件内容不完整），不能打开。").arg(name);
    case OpenRefusal::NotCameraFile:
        return QStringLiteral("“%1”不是热像仪的红外图像文件，不能打开。").arg(name);
    case OpenRefusal::TooLarge:
        return QStringLiteral("“%1”太大，不是这种文件，不能打开。").arg(name);
    case OpenRefusal::ReadError:
        return QStringLiteral("读取“%1”时出错，不能打开。").arg(name);
    }
    return QString();
}

} // namespace platform
