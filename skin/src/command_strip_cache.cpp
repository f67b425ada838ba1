#include "skin/command_strip_cache.h"

#include "platform/regular_file.h"
#include "platform/save_file.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <iterator>
#include <memory>

namespace skin {

namespace {

// The program's version: the suite's version number and when its
// executable was built.
const QByteArray& programVersion()
{
    static const QByteArray version = [] {
        QByteArray v = QByteArrayLiteral(SKIN_SUITE_VERSION);
        const QString exe = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath() : QString();
        if (!exe.isEmpty())
            v += '-' + QByteArray::number(QFileInfo(exe).lastModified().toMSecsSinceEpoch());
        return v;
    }();
    return version;
}

QSize pixelSize(const std::vector<int>& commands, QSize imageSize, qreal dpr)
{
    int images = 0;
    for (int c : commands)
        images += c != 0 ? 1 : 0;
    return {int(std::lround(std::max(1, images) * imageSize.width() * dpr)),
            int(std::lround((imageSize.height() + 1) * dpr))};
}

// A strip file: the magic, the width and height in pixels (32-bit
// little-endian) and the pixels, ARGB32 rows without padding. Read back with
// one read and no decoding: the start reads every strip of the program.
constexpr char kStripMagic[8] = {'K', 'W', 'S', 'T', 'R', 'I', 'P', '1'};
constexpr qint64 kStripHeader = 16;

void putU32(char* at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

quint32 getU32(const char* at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | quint8(at[i]);
    return v;
}

bool writeStrip(QIODevice& out, const QImage& strip, QImage::Format format = QImage::Format_ARGB32)
{
    const QImage argb = strip.convertToFormat(format);
    char header[kStripHeader];
    std::copy(std::begin(kStripMagic), std::end(kStripMagic), header);
    putU32(header + 8, quint32(argb.width()));
    putU32(header + 12, quint32(argb.height()));
    if (out.write(header, kStripHeader) != kStripHeader)
        return false;
    const qint64 row = qint64(argb.width()) * 4;
    for (int y = 0; y < argb.height(); ++y) {
        if (out.write(reinterpret_cast<const char*>(argb.constScanLine(y)), row) != row)
            return false;
    }
    return true;
}

// The strip stored in file when it is one of pixels; null otherwise. Read
// whole through the regular-file check, which also closes what it opened
// itself (the cache is read while the browser's workers open folders).
QImage readStrip(const QString& file, QSize pixels, QImage::Format format = QImage::Format_ARGB32)
{
    const qint64 row = qint64(pixels.width()) * 4;
    if (pixels.isEmpty())
        return {};
    const qint64 expected = kStripHeader + row * pixels.height();
    QByteArray bytes;
    if (platform::ReadRegularFile(file, expected, &bytes) != platform::OpenRefusal::None || bytes.size() != expected)
        return {};
    const char* header = bytes.constData();
    if (!std::equal(std::begin(kStripMagic), std::end(kStripMagic), header) ||
        getU32(header + 8) != quint32(pixels.width()) || getU32(header + 12) != quint32(pixels.height()))
        return {};
    QImage strip(pixels, format);
    if (strip.isNull())
        return {};
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(strip.scanLine(y), header + kStripHeader + row * y, size_t(row));
    return strip;
}

// Stores a rendered image; a folder that cannot be written only costs the
// render.
void storeImage(const QString& folder, const QString& file, const QImage& image,
                QImage::Format format = QImage::Format_ARGB32)
{
    if (!QDir().mkpath(folder))
        return;
    platform::SaveFile out(file, platform::SaveFile::Target::ProgramsFile);
    if (out.open(QIODevice::WriteOnly) && writeStrip(out, image, format))
        out.commit();
}

// An icon through the cache: normal-mode pixmaps are read back from the
// folder, or drawn from the icon (made when first needed) and stored;
// everything else is the made icon's.
class CachedIconEngine : public QIconEngine {
public:
    struct Shared {
        QByteArray key;
        std::function<QIcon()> make;
        QString folder;
        QIcon made;
        bool isMade = false;
        // A vector icon: no sizes of its own, told without making it.
        bool scalable = false;
        // The pixmaps given, by their cache file: each is read (or drawn)
        // once, so that a paint of the window never reads a file.
        QHash<QString, QPixmap> given;
    };

    explicit CachedIconEngine(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode != QIcon::Normal || m_shared->folder.isEmpty() || size.isEmpty())
            return vector().pixmap(size, mode, state);
        // Kept premultiplied, as drawn: read back to the same pixels.
        const QString file = cacheFile(size, state);
        if (const auto known = m_shared->given.constFind(file); known != m_shared->given.constEnd())
            return *known;
        const QImage cached = readStrip(file, size, QImage::Format_ARGB32_Premultiplied);
        if (!cached.isNull())
            return m_shared->given[file] = QPixmap::fromImage(cached);
        const QPixmap drawn = vector().pixmap(size, mode, state);
        if (drawn.size() == size && drawn.devicePixelRatio() == 1)
            storeImage(m_shared->folder, file, drawn.toImage(), QImage::Format_ARGB32_Premultiplied);
        return m_shared->given[file] = drawn;
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Asked for device pixels at a ratio above 1: the vector icon.
        return vector().pixmap(size / scale, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        QSize pixels = rect.size();
        if (painter->device() != nullptr)
            pixels *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(pixels, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (m_shared->scalable)
            return {};
        return vector().availableSizes(mode, state);
    }
    QString iconName() override { return vector().name(); }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("skin-cached"); }
    QIconEngine* clone() const override { return new CachedIconEngine(m_shared); }

private:
    const QIcon& vector()
    {
        if (!m_shared->isMade) {
            m_shared->isMade = true;
            if (m_shared->make)
                m_shared->made = m_shared->make();
            m_shared->make = nullptr;
        }
        return m_shared->made;
    }
    QString cacheFile(QSize size, QIcon::State state) const
    {
        QByteArray key = programVersion();
        key += "|icon|" + m_shared->key;
        key += '|' + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        key += state == QIcon::On ? "|on" : "|off";
        const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
        return m_shared->folder + QStringLiteral("/icon-") + QString::fromLatin1(hash) + QStringLiteral(".argb");
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace

QString CommandStripCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/toolbar-strips");
}

QString CommandStripCacheFile(const QString& folder, SkinLook program, const std::vector<int>& commands,
                              QSize imageSize, qreal dpr)
{
    QByteArray key = programVersion();
    key += '|' + QIcon::themeName().toUtf8();
    key += '|' + QByteArray::number(int(program));
    key += '|' + QByteArray::number(imageSize.width()) + 'x' + QByteArray::number(imageSize.height());
    key += '@' + QByteArray::number(dpr, 'g', 6);
    key += '|';
    for (int c : commands)
        key += QByteArray::number(c) + ',';
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    return folder + QStringLiteral("/strip-") + QString::fromLatin1(hash) + QStringLiteral(".argb");
}

QImage CachedCommandStrip(SkinLook program, const std::vector<int>& commands, QSize imageSize, qreal dpr,
                          const IconFallback& fallback, const QString& folder)
{
    if (dpr <= 0)
        dpr = 1;
    if (folder.isEmpty())
        return RenderCommandStrip(program, commands, imageSize, dpr, fallback);
    const QString file = CommandStripCacheFile(folder, program, commands, imageSize, dpr);
    QImage cached = readStrip(file, pixelSize(commands, imageSize, dpr));
    if (!cached.isNull()) {
        cached.setDevicePixelRatio(dpr);
        return cached;
    }
    const QImage strip = RenderCommandStrip(program, commands, imageSize, dpr, fallback);
    storeImage(folder, file, strip);
    return strip;
}

namespace {

QIcon cachedIcon(const QByteArray& key, std::function<QIcon()> make, const QString& folder, bool scalable)
{
    auto shared = std::make_shared<CachedIconEngine::Shared>();
    shared->key = key;
    shared->make = std::move(make);
    shared->folder = folder;
    shared->scalable = scalable;
    return QIcon(new CachedIconEngine(std::move(shared)));
}

} // namespace

QIcon CachedIcon(const QByteArray& key, std::function<QIcon()> make, const QString& folder)
{
    return cachedIcon(key, std::move(make), folder, false);
}

QIcon CachedOwnIcon(const QString& name, const QString& folder)
{
    // Our own icons are drawings (.svg) without sizes of their own: the
    // window system's icon sizes are asked for without loading one.
    if (OwnIconPath(name).isEmpty())
        return {};
    return cachedIcon("own|" + name.toUtf8(), [name] { return OwnIcon(name); }, folder, true);
}

} // namespace skin
