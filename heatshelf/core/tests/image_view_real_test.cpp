// The holder and the view's core over the library, on camera files, checked
// with outside readers: PIL for the picture, Python's wave for the voice note.
#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include "heatshelf/folder_walk.h"
#include "heatshelf/image_view_core.h"
#include "heatshelf/ir_image.h"
#include "heatshelf/result_rows.h"
#include "platform/dib_image.h"
#include "platform/file_names.h"
#include "shelf_test_support.h"
#include "foreign_names_cleanup.h"

namespace heatshelf {
namespace {

using heatshelf_test::fixture;

// Prefixes a DIB with the 14-byte BMP file header so that an outside reader can open it as a .bmp:
// the "BM" tag, the whole file size, four reserved zero bytes, and the pixel offset. The offset 54
// is 14 plus a 40-byte info header, so it fits only DIBs with no colour table after that header.
QByteArray withFileHeader(const QByteArray& dib) {
    QByteArray file("BM");
    // Appends v low byte first, as BMP headers require; for example 54 becomes 36 00 00 00 in hex.
    const auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The file size counts the DIB plus this 14-byte header, so a 921654-byte DIB gives 921668.
    le32(static_cast<quint32>(dib.size() + 14));
    le32(0);
    le32(54);
    return file + dib;
}

// Each test gets a fresh application folder and one view built on it; every viewOf call reuses
// that same view, so state from an earlier file can carry into the next one.
class ImageViewRealTest : public ::testing::Test {
protected:
    // Sets the folder before the current file, so the file is chosen inside the folder it really
    // lives in; returns the shared member view, not a copy.
    ImageViewCore& viewOf(const QString& name) {
        view.SetFolder(QFileInfo(fixture(name)).absolutePath());
        view.SetCurrentFile(fixture(name));
        return view;
    }
    // Must be declared before view: members are built in declaration order, and view's initialiser
    // reads app.path().
    QTemporaryDir app;
    ImageViewCore view{app.path()};
};

TEST_F(ImageViewRealTest, ThePictureIsTheBitmapPilReads) {
    ImageViewCore& v = viewOf(QStringLiteral("big.vni"));
    ASSERT_TRUE(v.RenderCurrent());
    ASSERT_TRUE(v.imageShown());
    ASSERT_EQ(v.picture().size(), QSize(640, 480));
    QTemporaryDir tmp;
    const QString bmp = tmp.filePath(QStringLiteral("p.bmp"));
    const QString rgb = tmp.filePath(QStringLiteral("p.rgb"));
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(withFileHeader(v.pictureDib()));
    f.close();
    // The outside checker is given the kind, the BMP to read and the file to write; 0 means it
    // read the picture. It writes "W H" on the first line, then raw RGB bytes row by row from the
    // top.
    ASSERT_EQ(heatshelf_test::extractCheck({QStringLiteral("bmp"), bmp, rgb}), 0);
    QFile r(rgb);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readLine(), QByteArray("640 480\n"));
    const QByteArray pixels = r.readAll();
    // 640 * 480 pixels at 3 bytes each is 921600 bytes, with no row padding.
    ASSERT_EQ(pixels.size(), 640 * 480 * 3);
    const QImage& image = v.picture();
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const QRgb p = image.pixel(x, y);
            // Row-major offset into the checker's RGB block; pixel (1, 1) starts at byte (640 + 1)
            // * 3 = 1923.
            const auto* q = reinterpret_cast<const uchar*>(pixels.constData()) + (y * 640 + x) * 3;
            if (qRed(p) != q[0] || qGreen(p) != q[1] || qBlue(p) != q[2]) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // The range comes from the picture's histogram; the level is cut to a tenth.
    EXPECT_GT(v.windowHigh(), v.windowLow());
    // The upper end of the range lies one window width above the window; a 20..30 window gives 2 *
    // 30 - 20 = 40.
    EXPECT_FLOAT_EQ(v.rangeUpper(), 2 * v.windowHigh() - v.windowLow());
    EXPECT_LE(v.levelHigh(), v.windowHigh());
    EXPECT_GT(v.levelHigh(), v.windowHigh() - 0.1f);
}

TEST_F(ImageViewRealTest, AWindowChangesThePictureOfAStillImage) {
    ImageViewCore& v = viewOf(QStringLiteral("big.vni"));
    ASSERT_TRUE(v.RenderCurrent());
    const QByteArray automatic = v.pictureDib();
    // Moves one end of the level to the window's midpoint; a still image must repaint at once from
    // the new level.
    v.SetLevel(1, v.windowLow() + (v.windowHigh() - v.windowLow()) / 2);
    EXPECT_NE(v.pictureDib(), automatic);
    // The pixels change but the image size does not, so the DIB keeps its byte count.
    EXPECT_EQ(v.pictureDib().size(), automatic.size());
}

TEST_F(ImageViewRealTest, VoiceNoteIsAWaveFile) {
    ImageViewCore& v = viewOf(QStringLiteral("sound.vni"));
    ASSERT_TRUE(v.RenderCurrent());
    EXPECT_EQ(v.HasSoundNote(), 1);
    QString first;
    ASSERT_EQ(v.ExtractVoiceNote(&first), 1);
    QByteArray info;
    // The checker reads the extracted file as a wave file and reports its format in info, which is
    // printed on failure.
    ASSERT_EQ(heatshelf_test::extractCheck({QStringLiteral("wav"), first}, &info), 0) << info.constData();
    EXPECT_TRUE(info.startsWith("1 2 ")) << info.constData();
    QString second;
    // A second extraction must give a fresh path, remove the earlier file, and avoid a fixed
    // temp.wav name.
    ASSERT_EQ(v.ExtractVoiceNote(&second), 1);
    EXPECT_NE(second, first) << "a new file each time";
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(second.contains(QStringLiteral("temp.wav"), Qt::CaseInsensitive));

    // The same view moves to a file with no note; both calls must answer 0, and so must
    // HasSoundNote once no file is current.
    ImageViewCore& quiet = viewOf(QStringLiteral("walk/a.VNI"));
    ASSERT_TRUE(quiet.RenderCurrent());
    EXPECT_EQ(quiet.HasSoundNote(), 0);
    QString none;
    EXPECT_EQ(quiet.ExtractVoiceNote(&none), 0);
    quiet.SetCurrentFile({});
    EXPECT_EQ(quiet.HasSoundNote(), 0);
}

// A photo whose JPEG frame claims 65535 x 65535 pixels is refused by its
// size (too large); the file's picture is shown all the same.
TEST_F(ImageViewRealTest, PhotosLoadFromTheirPrivateFiles) {
    // Each fixture's expected photo size and photo error. The thermal picture must be present in
    // every case, even when the photo is refused or missing.
    const struct {
        const char* file;
        QSize size;
        int error;
    } cases[] = {{"photo_k10.vni", QSize(16, 8), platform::CDibImage::kPicErrorNone},
                 {"photo_raw.vni", QSize(316, 6), platform::CDibImage::kPicErrorNone},
                 {"photo_huge_frame.vni", QSize(0, 0), platform::CDibImage::kPicErrorTooLarge},
                 {"big.vni", QSize(0, 0), platform::CDibImage::kPicErrorNone}};
    for (const auto& c : cases) {
        ImageViewCore& v = viewOf(QLatin1String(c.file));
        ASSERT_TRUE(v.RenderCurrent()) << c.file;
        EXPECT_FALSE(v.picture().isNull()) << c.file;
        EXPECT_EQ(v.photo().size(), c.size) << c.file;
        EXPECT_EQ(v.photoError(), c.error) << c.file;
    }
    // The shared view last held big.vni, so the holder reports no photo width before photo_raw is
    // opened again.
    EXPECT_EQ(view.holder().photoWidth(), 0);
    viewOf(QStringLiteral("photo_raw.vni"));
    ASSERT_TRUE(view.RenderCurrent());
    EXPECT_EQ(view.holder().photoWidth(), 316) << "318 rounded down to a multiple of 4";
}

TEST_F(ImageViewRealTest, LevelChangesKeepTheFrameOfASequence) {
    QTemporaryDir appDir;
    // Works on the holder directly, not through the view, so the sequence's frame position can be
    // read with IFR_Next.
    CIrImage image(appDir.path());
    ASSERT_EQ(image.Open(fixture(QStringLiteral("seq3.vnv"))), 1);
    float upper = 0, lower = 0, high = 0, low = 0;
    image.GetTempRange(&upper, &lower, &high, &low);
    // The buffer is sized from the display size, the size OutputDIB draws at here.
    const int size = ThermcoreDibFileSize(image.displayWidth(), image.displayHeight());
    std::vector<unsigned char> first(static_cast<size_t>(size));
    std::vector<unsigned char> last(static_cast<size_t>(size));
    int written = 0;
    image.SetLevelSpan(high, low);
    // The first picture is drawn at the automatic window that GetTempRange reported.
    ASSERT_EQ(image.OutputDIB(first.data(), size, &written, 3), 0);
    // A new window shows at once, without reading the frame again.
    std::vector<unsigned char> narrow(static_cast<size_t>(size));
    // A narrower span, from 40% to 60% of the window, must give different bytes without a new
    // frame being read.
    image.SetLevelSpan(low + (high - low) * 0.6f, low + (high - low) * 0.4f);
    ASSERT_EQ(image.OutputDIB(narrow.data(), size, &written, 3), 0);
    EXPECT_NE(narrow, first);
    // Twenty scattered spans, then the first span again: the bytes must match the first picture
    // exactly, so nothing is left over from the spans in between.
    for (int i = 0; i < 20; ++i) image.SetLevelSpan(high - static_cast<float>(i % 5), low + static_cast<float>(i % 3));
    image.SetLevelSpan(high, low);
    ASSERT_EQ(image.OutputDIB(last.data(), size, &written, 3), 0);
    EXPECT_EQ(first, last);
    // Still at the first frame: two more follow.
    EXPECT_EQ(IFR_Next(image.handle()), 0);
    EXPECT_EQ(IFR_Next(image.handle()), 0);
    EXPECT_NE(IFR_Next(image.handle()), 0);
}

TEST_F(ImageViewRealTest, BoardAndDeviceValueOfTheFile) {
    QTemporaryDir appDir;
    CIrImage image(appDir.path());
    ASSERT_EQ(image.Open(fixture(QStringLiteral("k11.vni"))), 1);
    EXPECT_EQ(image.fileVersion(), 11);
    int rect[4] = {};
    // The rectangle comes back as four ints; for this file they read 2, 2, 6, 6.
    image.GetBoardRect(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{2, 2, 6, 6}));
    EXPECT_EQ(image.lastDeviceValue(), 7);
    // Opens a second file in the same holder: the device value must be that file's 0xFF, not the 7
    // kept from the first open.
    ASSERT_EQ(image.Open(fixture(QStringLiteral("k3.vni"))), 1);
    EXPECT_EQ(image.scheme(), 1);
    EXPECT_EQ(image.lastDeviceValue(), 0xFF) << "not the last file's 7";
}

// The file shown is replaced or cut by another program: the next showing
// of it (a repaint, a resize) says so, naming it, instead of silently
// showing other pictures; a file left alone says nothing.
TEST_F(ImageViewRealTest, AShownFileThatChangedOnDiskIsSaidAtTheNextShowing) {
    // The files are copies in a scratch folder, so the test can replace and cut them.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString shown = folder.filePath(QStringLiteral("a.VNI"));
    const QString other = folder.filePath(QStringLiteral("b.VNI"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("walk/a.VNI")), shown));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("big.vni")), other));
    view.SetFolder(folder.path());
    // The first step shows a.VNI. The repeat step re-shows it without any change on disk, so no
    // change may be reported.
    view.ChooseFile(kWalkFirst);
    ASSERT_EQ(view.currentFile(), shown);
    view.ChooseFile(kWalkAgain);
    EXPECT_FALSE(view.shownFileChange());

    // Replaced (another file renamed over it): still shown, as it now is.
    const QString copy = folder.filePath(QStringLiteral("new.tmp"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("big.vni")), copy));
    // QFile::rename refuses to overwrite an existing file, so the POSIX rename is used to replace
    // the shown file in one step.
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(shown).constData()), 0);
    view.ChooseFile(kWalkAgain);
    ASSERT_TRUE(view.shownFileChange());
    EXPECT_EQ(view.shownFileChange()->kind, ShownFileChange::Changed);
    EXPECT_EQ(view.currentFile(), shown);
    // The replaced file has big.vni's content, so the 640x480 picture shows that the new bytes
    // were read.
    EXPECT_EQ(view.picture().size(), QSize(640, 480));
    EXPECT_TRUE(ShownFileChangeText(*view.shownFileChange()).contains(shown));
    view.ChooseFile(kWalkAgain);
    EXPECT_FALSE(view.shownFileChange()) << "said once";

    // Cut short: it no longer opens, and the step shows another file.
    QFile cut(shown);
    // Cutting the file to 300 bytes leaves it unopenable; the report must name it, and the message
    // must carry the fixed text checked below.
    ASSERT_TRUE(cut.resize(300));
    view.ChooseFile(kWalkAgain);
    ASSERT_TRUE(view.shownFileChange());
    EXPECT_EQ(view.shownFileChange()->kind, ShownFileChange::Unreadable);
    EXPECT_EQ(view.shownFileChange()->path, shown);
    const QString text = ShownFileChangeText(*view.shownFileChange());
    EXPECT_TRUE(text.contains(shown) && text.contains(QStringLiteral("不能再读取"))) << text.toStdString();
}

TEST_F(ImageViewRealTest, ChoosingWalksAndRendersAndThumbnailsCoverTheFolder) {
    // The walk fixture folder: First, then Next twice, ends on D.JPG with the walk at its last
    // step.
    view.SetFolder(fixture(QStringLiteral("walk")));
    view.ChooseFile(kWalkFirst);
    EXPECT_EQ(QFileInfo(view.currentFile()).fileName(), QStringLiteral("a.VNI"));
    EXPECT_TRUE(view.imageShown());
    EXPECT_FALSE(view.picture().isNull());
    view.ChooseFile(kWalkNext);
    view.ChooseFile(kWalkNext);
    EXPECT_EQ(QFileInfo(view.currentFile()).fileName(), QStringLiteral("D.JPG"));
    EXPECT_TRUE(view.walk().atLast);

    // Thumbnails cover the folder's three candidates at 16x12 each. Afterwards no file is current,
    // so rendering them changes the view's current file.
    const std::vector<Thumbnail> thumbs = view.RenderThumbnails();
    ASSERT_EQ(thumbs.size(), 3u);
    EXPECT_EQ(thumbs[1].name, QStringLiteral("c.vnv"));
    for (const Thumbnail& t : thumbs) EXPECT_EQ(t.image.size(), QSize(16, 12)) << t.name.toStdString();
    EXPECT_TRUE(view.currentFile().isEmpty());

    QTemporaryDir empty;
    // An empty folder: the first step finds no file and clears the picture.
    view.SetFolder(empty.path());
    view.ChooseFile(kWalkFirst);
    EXPECT_TRUE(view.walk().noFile);
    EXPECT_FALSE(view.imageShown());
    EXPECT_TRUE(view.picture().isNull());
}

// A sequence opens only when its first frame can be read: one without a
// frame has no picture and no temperatures to show.
TEST(ImageViewFixturesTest, ASequenceWhoseFirstFrameFailsDoesNotOpen) {
    const QDir dir(heatshelf_test::thermcoreFixtureDir());
    const struct {
        const char* file;
        int open;
    } cases[] = {
        {"seq_l1.vnv", 1},
        {"seqbad_l1_gray_short.vnv", 1},  // first frame fine, the second is damaged
        {"seqbad_l1_param_oversize.vnv", -1},
        {"seqbad_l1_param_small.vnv", -1},
        {"seqbad_l3_param_big.vnv", -1},
    };
    // One holder opens every case in turn, so a failed open must report -1 even after a good open
    // by the same holder.
    CIrImage image(heatshelf_test::defaultDataDir());
    OpenTest opens;  // the folder walk's and the grid's test agree with the holder
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFileInfo::exists(path)) << c.file;
        EXPECT_EQ(image.Open(path, nullptr), c.open) << c.file;
        // OpenTest must accept exactly the files that the holder opens with 1.
        EXPECT_EQ(opens(path), c.open == 1) << c.file;
    }
    ImageViewCore view(heatshelf_test::defaultDataDir());
    view.SetFolder(dir.path());
    // The oversized-parameter sequence must fail to render and leave no picture behind.
    view.SetCurrentFile(dir.filePath(QStringLiteral("seqbad_l1_param_oversize.vnv")));
    EXPECT_FALSE(view.RenderCurrent());
    EXPECT_TRUE(view.picture().isNull());
}

// Every camera file the library's tests use, damaged ones included, through
// everything the view does with a file: nothing may crash or read astray.
TEST(ImageViewFixturesTest, EveryFixtureGoesThroughTheViewSafely) {
    // Both the library's fixture folder and the walk folder; each gets its own view built on the
    // default data folder.
    const QDir dirs[] = {QDir(heatshelf_test::thermcoreFixtureDir()),
                         QDir(heatshelf_test::fixture(QStringLiteral("walk")))};
    int shown = 0;
    int files = 0;
    for (const QDir& dir : dirs) {
        ImageViewCore view(heatshelf_test::defaultDataDir());
        view.SetFolder(dir.path());
        for (const QString& name : dir.entryList(QDir::Files)) {
            ++files;
            view.SetCurrentFile(dir.filePath(name));
            const bool opened = view.RenderCurrent();
            // Files named with a bad_ prefix must never render; every failure must also leave the
            // picture null.
            if (name.startsWith(QLatin1String("bad_"))) {
                EXPECT_FALSE(opened) << name.toStdString();
            }
            if (!opened) {
                EXPECT_TRUE(view.picture().isNull()) << name.toStdString();
                continue;
            }
            ++shown;
            EXPECT_EQ(view.picture().width(), view.holder().imageWidth()) << name.toStdString();
            // Every read-out below runs on every opened file, whatever its size. The coordinates
            // are fixed, so they may fall outside small images.
            view.SetLevel(2, view.levelHigh() - 1.0f);
            float line[64];
            int count = 64;
            // On this holder a line has max(|dx|, |dy|) points without its end, so (0,0)-(40,30)
            // needs 40 of the 64 slots.
            view.holder().GetLineTemps(0, 0, 40, 30, 0.95f, 1.0f, line, &count);
            IRAnalysisItem area;
            area.x2 = 12;
            area.y2 = 12;
            view.holder().MeasureArea(&area);
            for (int category = 0; category < 4; ++category) {
                // Each of the four result categories must build a table with at least one column.
                EXPECT_FALSE(BuildResultTable(category, &view.holder(), view.currentFile()).columns.empty());
            }
            QString voice;
            const int extracted = view.ExtractVoiceNote(&voice);
            // An extraction result of 1 must go with a filled path, and any other result with an
            // empty one.
            EXPECT_EQ(extracted == 1, !voice.isEmpty()) << name.toStdString();
        }
        view.ChooseFile(kWalkFirst);
        view.RenderThumbnails();
    }
    // Floors on how many fixtures were seen and opened, so that an empty or unreadable folder
    // cannot pass the test.
    EXPECT_GT(files, 60);
    EXPECT_GT(shown, 40);
}

// Next and Previous show a file with the temperatures it showed first,
// whatever file was shown between: the display range, the level, the
// picture, the stored results and the browser's measurements, to the bit
// (model families of the fixtures).
TEST(ImageViewFixturesTest, ThePictureIsMadeWithTheImagesSceneWhateverWasMeasuredLast) {
    // Read-outs measure with a scene of their own; the picture, mapped by
    // temperature, stays the one the freshly opened file gives.
    const QDir fixtures(heatshelf_test::thermcoreFixtureDir());
    // The picture is drawn once, then redrawn after each read-out taken at a different emissivity
    // and distance; the bytes must not change.
    for (const char* name : {"k4_320.vni", "k8_640.vni", "k9.vni", "k11.vni"}) {
        SCOPED_TRACE(name);
        CIrImage holder(heatshelf_test::defaultDataDir());
        ASSERT_EQ(holder.Open(fixtures.filePath(QLatin1String(name))), 1);
        // The capacity comes from the image size, not the display size as in the sequence test.
        const int capacity = ThermcoreDibFileSize(holder.imageWidth(), holder.imageHeight());
        const auto picture = [&] {
            QByteArray block(capacity, '\0');
            int size = 0;
            EXPECT_EQ(holder.OutputDIB(reinterpret_cast<unsigned char*>(block.data()), capacity, &size, 3), 0);
            return block;
        };
        const QByteArray fresh = picture();
        float t = 0;
        holder.GetPointTemp(10, 10, 0.5f, 30.0f, &t);
        EXPECT_EQ(picture(), fresh) << "after a point read-out";
        std::vector<float> area(16);
        int count = static_cast<int>(area.size());
        // The rectangle (0,0)-(4,4) leaves out its far edges, giving 4 x 4 = 16 values, exactly
        // the buffer's size.
        holder.GetRectTemps(0, 0, 4, 4, 0.62f, 12.0f, area.data(), &count);
        EXPECT_EQ(picture(), fresh) << "after an area read-out";
    }
}

TEST(ImageViewFixturesTest, NextAndPreviousShowAFileWithItsOwnTemperatures) {
    const QDir fixtures(heatshelf_test::thermcoreFixtureDir());
    const struct {
        const char* family;
        const char* a;
        const char* b;
    } cases[] = {
        {"radiometric (K8) and own (K4)", "k8_full.vni", "k4_full.vni"},
        {"own (K4) and plane (K11)", "k4_full.vni", "k11.vni"},
        {"plane (K11) and radiometric (K9)", "k11.vni", "k9.vni"},
        {"radiometric (K8, 640 wide) and own (K4, 320 wide)", "k8_640.vni", "k4_320.vni"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(fixtures.filePath(QLatin1String(c.a)), folder.filePath(QStringLiteral("1.vni"))));
        ASSERT_TRUE(QFile::copy(fixtures.filePath(QLatin1String(c.b)), folder.filePath(QStringLiteral("2.vni"))));
        ImageViewCore view(heatshelf_test::defaultDataDir());
        view.SetFolder(folder.path());
        // Everything shown of the current file, as bytes.
        const auto read = [&view] {
            QByteArray out;
            const auto add = [&out](const auto& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
            for (float v : {view.rangeUpper(), view.rangeLower(), view.windowHigh(), view.windowLow(),
                            view.levelHigh(), view.levelLow()})
                add(v);
            out += view.pictureDib();
            for (int category = 0; category < 4; ++category) {
                for (const auto& row : BuildResultTable(category, &view.holder(), view.currentFile()).rows) {
                    for (const Cell& cell : row) out += cell.text.toUtf8() + '|' + QByteArray::number(cell.stringId);
                }
            }
            CIrImage& holder = view.holder();
            const int w = holder.imageWidth();
            const int h = holder.imageHeight();
            float t = 0;
            // w / 3 | 1 forces an odd coordinate; w = 320 gives 106 | 1 = 107.
            holder.GetPointTemp(w / 3 | 1, h / 3 | 1, 0.95f, 1.0f, &t);
            add(t);
            // The line (1,1)-(w-2,h-2) has at most max(w, h) - 3 points, so w + h slots are
            // enough.
            std::vector<float> line(static_cast<size_t>(w + h));
            int count = w + h;
            holder.GetLineTemps(1, 1, w - 2, h - 2, 0.95f, 1.0f, line.data(), &count);
            // Only the count points actually written are appended, not the whole buffer.
            out.append(reinterpret_cast<const char*>(line.data()), count * int(sizeof(float)));
            IRAnalysisItem area;
            area.x1 = 1;
            area.y1 = 1;
            area.x2 = w - 1;
            area.y2 = h - 1;
            area.emissivity = 0.95f;
            area.distance = 1.0f;
            holder.MeasureArea(&area);
            for (float v : {area.maxTemp, area.minTemp, area.avgTemp}) add(v);
            return out;
        };
        view.ChooseFile(kWalkFirst);
        ASSERT_TRUE(view.imageShown());
        const QByteArray first = read();
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            view.ChooseFile(kWalkNext);
            ASSERT_EQ(QFileInfo(view.currentFile()).fileName(), QStringLiteral("2.vni"));
            // The second file is read as well, so its read-outs set their own scene before the
            // walk goes back.
            read();
            view.ChooseFile(kWalkPrevious);
            ASSERT_EQ(QFileInfo(view.currentFile()).fileName(), QStringLiteral("1.vni"));
            EXPECT_EQ(read(), first);
        }
    }
}

}  // namespace
// Camera files named in GBK bytes (as archives made on Windows unpack)
// beside UTF-8 names: the folder's steps, the thumbnails and a file chosen
// by path (the command line, a recent file) show each of them with the
// picture its bytes make under a UTF-8 name.
TEST(ImageViewForeignNames, GbkNamedFilesAreStepsThumbnailsAndOpenByPath) {
    // The raw names are written with fopen, so their bytes reach the disk exactly as given, with
    // no Qt name conversion.
    QTemporaryDir app, folder;
    const suite::test::ForeignNamesCleanup cleanup(folder.path());
    QFile source(fixture(QStringLiteral("walk/a.VNI")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // Raw names: GBK "热像1.VNI" and "报告.vni", UTF-8 "中.VNI".
    const QList<QByteArray> raw = {"\xc8\xc8\xcf\xf1" "1.VNI", "\xb1\xa8\xb8\xe6.vni", "\xe4\xb8\xad.VNI"};
    for (const QByteArray& name : raw) {
        const QByteArray path = folder.path().toUtf8() + '/' + name;
        std::FILE* out = std::fopen(path.constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
        std::fclose(out);
    }
    // The picture a.VNI gives under its ordinary name; every foreign-named copy must render to the
    // same image.
    ImageViewCore reference{app.path()};
    reference.SetFolder(fixture(QStringLiteral("walk")));
    reference.SetCurrentFile(fixture(QStringLiteral("walk/a.VNI")));
    ASSERT_TRUE(reference.RenderCurrent());
    const QImage expected = reference.picture();

    const QStringList candidates = InfraredCandidates(ListFolder(folder.path()));
    ASSERT_EQ(candidates.size(), 3);
    QList<QByteArray> listed;
    // Encoding each listed QString back must give exactly one of the raw byte names, so the names
    // survive the round trip.
    for (const QString& name : candidates) listed << platform::EncodeFileName(name);
    for (const QByteArray& name : raw) EXPECT_TRUE(listed.contains(name)) << name.toHex().constData();

    ImageViewCore view{app.path()};
    view.SetFolder(folder.path());
    QSet<QByteArray> stepped;
    // Three steps over three files; the set of names must reach 3, so no file is visited twice and
    // none is skipped.
    for (int what : {kWalkFirst, kWalkNext, kWalkNext}) {
        view.ChooseFile(what);
        ASSERT_TRUE(view.imageShown()) << platform::EncodeFileName(view.currentFile()).toHex().constData();
        EXPECT_EQ(view.picture(), expected);
        stepped.insert(platform::EncodeFileName(QFileInfo(view.currentFile()).fileName()));
    }
    EXPECT_EQ(stepped.size(), 3);
    EXPECT_TRUE(view.walk().atLast);

    const std::vector<Thumbnail> thumbs = view.RenderThumbnails();
    ASSERT_EQ(thumbs.size(), 3u);
    for (const Thumbnail& t : thumbs) EXPECT_TRUE(listed.contains(platform::EncodeFileName(t.name)));

    for (const QByteArray& name : raw) {
        SCOPED_TRACE(name.toHex().constData());
        ImageViewCore byPath{app.path()};
        // Builds the path from raw bytes the way an outside caller would, then decodes it; the
        // file must open by that path alone.
        const QString path = platform::DecodeFileName(folder.path().toUtf8() + '/' + name);
        byPath.SetFolder(folder.path());
        byPath.SetCurrentFile(path);
        ASSERT_TRUE(byPath.RenderCurrent());
        EXPECT_EQ(byPath.picture(), expected);
    }
}

}  // namespace heatshelf
