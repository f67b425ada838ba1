/*
 * Turns the status a picture object holds after a failed load into a message that names the file
 * with native separators. For a read error the file itself is checked first, so a missing or
 * unreadable file gets the general open-refusal text instead of a picture-specific one.
 */
#include "platform/picture_refusal.h"

#include "platform/dib_image.h"
#include "platform/open_refusal.h"

#include <QDir>

namespace platform {

namespace {

// The kinds the picture object reads, named as the users know them.
const QString kReadKinds = QStringLiteral("BMP、GIF、JPG、PCX");

} // namespace

QString PictureRefusalText(const CDibImage& picture, const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (picture.GetStatus()) {
    case CDibImage::kPicErrorRead: {
        // The failure is blamed on reading the picture only when the file itself can be opened.
        const OpenRefusal why = CheckReadable(path);
        if (why != OpenRefusal::None)
            return OpenRefusalText(why, path);
        return QStringLiteral("读取“%1”时出错，不能打开。").arg(name);
    }
    case CDibImage::kStatusUnknownType:
    case CDibImage::kPicErrorUnknown:
        return QStringLiteral("“%1”不是能读取的图片文件（可读取 %2 图片），不能打开。").arg(name, kReadKinds);
    case CDibImage::kPicErrorNoReader:
        return QStringLiteral("“%1”的图片格式不能读取（可读取 %2 图片），不能打开。").arg(name, kReadKinds);
    case CDibImage::kPicErrorTooLarge:
        return QStringLiteral("图片“%1”太大，不能打开。").arg(name);
    default:
        return QStringLiteral("图片“%1”已损坏（内容不完整），不能打开。").arg(name);
    }
}

} // namespace platform
