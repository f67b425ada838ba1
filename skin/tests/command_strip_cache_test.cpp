// Toolbar strips read back from the per-user cache instead of being drawn
// from the icons at every start.
#include "test_support.h"

#include "skin/command_strip_cache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class CommandStripCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        skin::UseIconTheme();
    }

    // A strip of a themed icon and a command drawn by the fallback, through
    // the cache in the scratch folder; counts the fallback's draws.
    QImage Strip(QSize imageSize = {16, 15}, qreal dpr = 1.0, std::vector<int> commands = {57600, 4711})
    {
        return skin::CachedCommandStrip(skin::SkinLook::Report, commands, imageSize, dpr,
                                        [this](QPainter& p, const QRect& cell, int) {
                                            ++drawn;
                                            p.fillRect(cell, Qt::darkRed);
                                        },
                                        folder());
    }
    QString folder() const { return dir.filePath(QStringLiteral("strips")); }

    QTemporaryDir dir;
    int drawn = 0;
};

namespace {

TEST_F(CommandStripCacheTest, ASecondStartReadsTheStripItStoredWithoutDrawing)
{
    for (const qreal dpr : {1.0, 2.0}) {
        drawn = 0;
        const QImage first = Strip({16, 15}, dpr);
        EXPECT_EQ(drawn, 1);
        const QString file =
            skin::CommandStripCacheFile(folder(), skin::SkinLook::Report, {57600, 4711}, {16, 15}, dpr);
        ASSERT_TRUE(QFileInfo::exists(file)) << dpr;
        const QDateTime written = QFileInfo(file).lastModified();

        const QImage second = Strip({16, 15}, dpr);
        EXPECT_EQ(drawn, 1) << "the cached strip was drawn again at " << dpr;
        EXPECT_EQ(second.devicePixelRatio(), dpr);
        EXPECT_EQ(second.format(), first.format());
        EXPECT_EQ(second, first);
        EXPECT_EQ(QFileInfo(file).lastModified(), written) << "an unchanged strip was written again";
    }
}

TEST_F(CommandStripCacheTest, EachPartOfTheKeyHasAFileOfItsOwn)
{
    const auto file = [this](std::vector<int> commands, QSize size, qreal dpr, skin::SkinLook program) {
        return skin::CommandStripCacheFile(folder(), program, commands, size, dpr);
    };
    const QString base = file({57600, 4711}, {16, 15}, 1, skin::SkinLook::Report);
    EXPECT_NE(file({57600, 4711}, {16, 16}, 1, skin::SkinLook::Report), base);
    EXPECT_NE(file({57600, 4711}, {16, 15}, 2, skin::SkinLook::Report), base);
    EXPECT_NE(file({4711, 57600}, {16, 15}, 1, skin::SkinLook::Report), base);
    EXPECT_NE(file({57600, 0, 4711}, {16, 15}, 1, skin::SkinLook::Report), base);
    EXPECT_NE(file({57600, 4711}, {16, 15}, 1, skin::SkinLook::Browser), base);
    EXPECT_EQ(file({57600, 4711}, {16, 15}, 1, skin::SkinLook::Report), base);

    // Another icon theme is another strip.
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QString other = file({57600, 4711}, {16, 15}, 1, skin::SkinLook::Report);
    QIcon::setThemeName(theme);
    EXPECT_NE(other, base);
}

// The bytes of file, changed by change when they hold more than a header.
QByteArray changed(const QString& file, const std::function<void(QByteArray&)>& change)
{
    QFile f(file);
    QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.size() > 16)
        change(bytes);
    return bytes;
}

TEST_F(CommandStripCacheTest, ADamagedOrStaleFileIsDrawnAgainAndReplaced)
{
    const QImage fresh = Strip();
    const QString file = skin::CommandStripCacheFile(folder(), skin::SkinLook::Report, {57600, 4711}, {16, 15}, 1);
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"empty", QByteArray()},
        {"not an image", QByteArray("\x89PNG\r\n\x1a\n garbage", 17)},
        {"truncated", [&] {
             QFile f(file);
             return f.open(QIODevice::ReadOnly) ? f.read(f.size() / 2) : QByteArray();
         }()},
        {"another size of the same length", changed(file, [](QByteArray& b) {
             // The stored 32 x 16 pixels claimed as 16 x 32.
             b[8] = 16;
             b[12] = 32;
         })},
        {"another kind of file of the same length", changed(file, [](QByteArray& b) { b[0] = 'X'; })},
        {"a picture file", [] {
             QImage other(32, 16, QImage::Format_ARGB32);
             other.fill(Qt::blue);
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             other.save(&buffer, "PNG");
             return png;
         }()},
    };
    for (const auto& c : damaged) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        drawn = 0;
        EXPECT_EQ(Strip(), fresh) << c.what;
        EXPECT_EQ(drawn, 1) << c.what;
        drawn = 0;
        EXPECT_EQ(Strip(), fresh) << c.what << ": the replaced file is read back";
        EXPECT_EQ(drawn, 0) << c.what;
    }
}

TEST_F(CommandStripCacheTest, AFolderThatCannotBeWrittenStillGivesTheStrip)
{
    QFile blocker(folder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QImage strip = Strip();
    EXPECT_EQ(strip.size(), QSize(32, 16));
    EXPECT_EQ(drawn, 1);
    drawn = 0;
    const QImage uncached = skin::CachedCommandStrip(
        skin::SkinLook::Report, {57600, 4711}, {16, 15}, 1.0, [this](QPainter&, const QRect&, int) { ++drawn; }, {});
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(uncached.size(), strip.size());
}

} // namespace

// An icon through the cache shows the pixels of the icon it stands for, at
// every size and in every mode; a second icon of the same key reads the
// normal pixmaps back without making its icon, and a damaged file is drawn
// again.
TEST_F(CommandStripCacheTest, CachedIconsShowTheirIconsPixelsAndAreReadBackWithoutMakingThem)
{
    const QIcon vector = skin::OwnIcon(QStringLiteral("pagewright"));
    ASSERT_FALSE(vector.isNull());
    int made = 0;
    const auto make = [&made] {
        ++made;
        return skin::OwnIcon(QStringLiteral("pagewright"));
    };
    const QIcon first = skin::CachedIcon("test|pagewright", make, folder());
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(made, 0);
    const int sides[] = {16, 32, 64, 128};
    for (int side : sides) {
        const QSize size(side, side);
        EXPECT_EQ(first.pixmap(size).toImage(), vector.pixmap(size).toImage()) << side;
        EXPECT_EQ(first.actualSize(size), vector.actualSize(size)) << side;
        for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected})
            EXPECT_EQ(first.pixmap(size, mode).toImage(), vector.pixmap(size, mode).toImage()) << side << " mode " << mode;
        EXPECT_EQ(first.pixmap(size, 2.0).toImage(), vector.pixmap(size, 2.0).toImage()) << side << " at 2x";
    }
    EXPECT_EQ(first.availableSizes(), vector.availableSizes());
    // Painted into a widget's backing store as a caption paints it.
    QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied), reference(painted.size(), painted.format());
    painted.fill(Qt::white);
    reference.fill(Qt::white);
    {
        QPainter p(&painted);
        first.paint(&p, QRect(10, 12, 16, 16));
        QPainter q(&reference);
        vector.paint(&q, QRect(10, 12, 16, 16));
    }
    EXPECT_EQ(painted, reference);
    EXPECT_EQ(made, 1);
    const QStringList files = QDir(folder()).entryList({QStringLiteral("icon-*")}, QDir::Files);
    EXPECT_EQ(files.size(), 4) << files.join(QLatin1Char(' ')).toStdString();

    // The next start.
    made = 0;
    const QIcon second = skin::CachedIcon("test|pagewright", make, folder());
    for (int side : sides)
        EXPECT_EQ(second.pixmap(QSize(side, side)).toImage(), vector.pixmap(QSize(side, side)).toImage()) << side;
    EXPECT_EQ(made, 0) << "the icon was made though its pixmaps were stored";

    // A file cut short, and another key: drawn from the icon.
    for (const QString& name : files) {
        QFile f(QDir(folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(f.size() / 2);
    }
    const QIcon third = skin::CachedIcon("test|pagewright", make, folder());
    EXPECT_EQ(third.pixmap(QSize(32, 32)).toImage(), vector.pixmap(QSize(32, 32)).toImage());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(skin::CachedOwnIcon(QStringLiteral("no-such-icon"), folder()).isNull());
    const QIcon own = skin::CachedOwnIcon(QStringLiteral("heatshelf"), folder());
    EXPECT_EQ(own.availableSizes(), skin::OwnIcon(QStringLiteral("heatshelf")).availableSizes());
    EXPECT_EQ(own.pixmap(QSize(16, 16)).toImage(), skin::OwnIcon(QStringLiteral("heatshelf")).pixmap(QSize(16, 16)).toImage());
}

// A window paints its icons at every repaint (a caption at each step of
// the browser): an icon reads or draws each of its pixmaps once, and later
// paints read no file of the cache (on a slow home folder each would hold
// the window). Shown by the cache folder taken away after the first paint:
// the icon still paints its pixels, and nothing is read or stored again.
TEST_F(CommandStripCacheTest, AnIconPaintedAgainReadsNoFile)
{
    const QIcon vector = skin::OwnIcon(QStringLiteral("heatshelf"));
    ASSERT_FALSE(vector.isNull());
    const auto painted = [](const QIcon& icon) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        icon.paint(&p, QRect(10, 12, 16, 16));
        return image;
    };
    const QImage truth = painted(vector);
    struct Case {
        const char* what;
        bool storedBefore; // the first paint reads the pixmap back instead of drawing it
    };
    for (const Case& c : {Case{"drawn at the first paint", false}, Case{"read back at the first paint", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        if (c.storedBefore)
            painted(skin::CachedIcon("test|heatshelf", [] { return skin::OwnIcon(QStringLiteral("heatshelf")); }, folder()));
        int made = 0;
        const QIcon icon = skin::CachedIcon("test|heatshelf", [&made] {
            ++made;
            return skin::OwnIcon(QStringLiteral("heatshelf"));
        }, folder());
        EXPECT_EQ(painted(icon), truth);
        EXPECT_EQ(made, c.storedBefore ? 0 : 1);
        ASSERT_TRUE(QFileInfo::exists(folder()));
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        for (int again = 0; again < 3; ++again) {
            EXPECT_EQ(painted(icon), truth);
            EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(16, 16));
        }
        EXPECT_FALSE(QFileInfo::exists(folder())) << "a later paint went to the cache folder";
        EXPECT_EQ(made, c.storedBefore ? 0 : 1);
    }
}
