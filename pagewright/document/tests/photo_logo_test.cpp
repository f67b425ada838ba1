// Photo and logo objects: fitting the frame to a picture, the aspect-keeping
// handles, drawing rules, records, the two photo commands, context menus and
// the export pictures; the picture dialog and the image-number dialog; and
// reports holding embedded items.
#include "run_to_end.h"
#include "test_path.h"
#include "test_support.h"

#include "pdf_images.h"

#include "document/document_dialogs.h"
#include "document/draw_photo.h"
#include "document/embedded_item.h"
#include "document/ir_image_object.h"
#include "document/page_dc.h"
#include "document/page_render.h"

#include "platform/archive_writer.h"
#include "platform/dialog_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace rpt_test;

namespace {

// An infrared image as the view sees it, with a photo it can write.
class FakeImage : public CDrawObj, public IRImageObject {
public:
    // The frame is fixed; number is the image number the photo's image-number command looks for,
    // and photo decides whether WriteVisiblePhoto writes a file at all.
    FakeImage(DrawView* view, int number, bool photo) : CDrawObj(view, DocRect(0, -1000, 1000, -2000)), m_number(number), m_photo(photo) {}
    // The image number is the only state these overrides change; the image-number test gives one
    // image 5 and another 2 and looks them up through the view.
    int GetIRNumber() const override { return m_number; }
    void SetIRNumber(int number) override { m_number = number; }
    bool HasPicture() const override { return true; }
    QSize ImageSize() const override { return {}; }
    double PixelScaleX() const override { return 0; }
    double PixelScaleY() const override { return 0; }
    std::optional<float> PointTemperature(int, int) const override { return std::nullopt; }
    std::pair<float, float> ScaleRange() const override { return {0, 0}; }
    void AddPointAnalysis(QPoint) override {}
    void AddLineAnalysis(const DocRect&) override {}
    void AddAreaAnalysis(const DocRect&) override {}
    void AddEllipseAnalysis(const DocRect&) override {}
    void DeleteHandleOwner(int) override {}
    void SetIsothermAtPoint(int, int, int, int) override {}
    void MarkChanged() override {}
    // Writes a 640 by 480 JPEG named after the image number into the folder it is given and keeps
    // the path in written, so the test can check the folder was the document's scratch folder.
    QString WriteVisiblePhoto(const QString& folder) override
    {
        // Without a photo the path is empty; the image-number test shows the photo then takes the
        // number but keeps the picture it had.
        if (!m_photo)
            return {};
        written = QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(m_number));
        return WritePicture(written, 640, 480, "JPG");
    }

    // Empty until a photo has been written; read by the test after the command.
    QString written;

private:
    int m_number;
    bool m_photo;
};

} // namespace

// Each test gets a document joined to a recording environment and a counting view, a folder for
// its own files, a scratch folder as the environment's temporary folder, and a 640 by 480 JPEG.
class PhotoTest : public ::testing::Test {
protected:
    // m_doc is declared after m_env and m_view, so both are already built when the document takes
    // the environment here and the view below.
    PhotoTest() : m_doc(&m_env)
    {
        // The scratch folder is separate from m_dir so that ScratchFiles sees only what the
        // document's commands leave there.
        m_env.tempFolder = m_scratch.path();
        m_doc.SetView(&m_view);
        // Its 4:3 shape gives the fitted frames the tests expect, such as a 1000 by 1000 frame
        // turning into one 1333 wide.
        m_jpeg = WritePicture(Path("photo.jpg"), 640, 480, "JPG");
    }
    // Undoes the constructor's SetView before the members go; m_doc is destroyed before m_view,
    // which is declared earlier.
    ~PhotoTest() override { m_doc.SetView(nullptr); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Added without an undo step, so undo counts in the tests start at zero; selected because the
    // commands and context menus depend on what is selected.
    CDrawPhoto* AddPhoto(DocRect r)
    {
        auto* photo = static_cast<CDrawPhoto*>(m_doc.AddNoUndo(std::make_unique<CDrawPhoto>(&m_view, r)));
        m_view.Select(photo);
        return photo;
    }

    // Files only, not folders: the image-number test expects this to be empty once the command is
    // done.
    QStringList ScratchFiles() const { return QDir(m_scratch.path()).entryList(QDir::Files); }

    // Pictures the picture object does not read, beside the photo: a PNG
    // ("typed.png", and the same named "renamed.jpg"), the photo cut short
    // ("cut.jpg") and a TGA ("old.tga").
    bool WriteUnreadablePictures() const
    {
        // One blue PNG is saved twice: once under its own type and once with a .jpg name, so the
        // name does not match the contents.
        QImage png(30, 20, QImage::Format_RGB32);
        png.fill(Qt::blue);
        // The real JPEG is read so that its first 600 bytes can make a file cut short.
        QFile whole(m_jpeg);
        if (!png.save(Path("typed.png"), "PNG") || !png.save(Path("renamed.jpg"), "PNG") ||
            !whole.open(QIODevice::ReadOnly))
            return false;
        // Fails when the file does not open or is written short, so the caller's ASSERT catches a
        // setup that did not work.
        const auto write = [this](const char* name, const QByteArray& bytes) {
            QFile file(Path(QString::fromLatin1(name)));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // The explicit length of 18 is needed because the literal holds zero bytes, and a
        // QByteArray built from a plain char pointer would stop at the first of them.
        return write("cut.jpg", whole.read(600)) &&
               write("old.tga", QByteArray("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0", 18) + QByteArray(6, '\x7f'));
    }

    // The photo's choosers, answered by the tests (unset: cancelled).
    std::function<std::optional<QString>(const QString& folder)> m_pictureAnswer;
    // Like m_pictureAnswer: left unset, the chooser answers nullopt, which the photo treats as
    // cancelled.
    std::function<std::optional<int>(int number)> m_numberAnswer;
    // Built by a lambda that runs at once. The choosers only forward to the two answers above, so
    // a test changes them between commands. m_env is used only when a chooser is called, which
    // happens after construction.
    ScopedDocumentDialogs m_dialogs{[this] {
        DocumentDialogs d;
        // Each chooser checks that the photo passed the fixture's environment and not some other.
        d.choosePicture = [this](DocumentEnvironment& env, const QString& folder) -> std::optional<QString> {
            EXPECT_EQ(&env, &m_env);
            return m_pictureAnswer ? m_pictureAnswer(folder) : std::nullopt;
        };
        d.chooseImageNumber = [this](DocumentEnvironment& env, int number) -> std::optional<int> {
            EXPECT_EQ(&env, &m_env);
            return m_numberAnswer ? m_numberAnswer(number) : std::nullopt;
        };
        return d;
    }()};

    // Holds the test's own pictures; m_scratch, below, is what the document sees as its temporary
    // folder.
    QTemporaryDir m_dir;
    QTemporaryDir m_scratch;
    RecordingEnvironment m_env;
    CountingView m_view;
    CDI_RptDoc m_doc;
    // The JPEG's path in m_dir; the chooser test expects the next chooser to open in m_dir because
    // this was the last picture chosen.
    QString m_jpeg;
};

namespace {

// Renders the current page of doc at zoom with the page's top-left corner at
// pixel (0, 0).
QImage RenderPage(CDI_RptDoc& doc, double zoom, int width = 800, int height = 600)
{
    // A white 800 by 600 background, so anything drawn shows against it.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageMapping mapping = PageMapping::ForZoom(zoom);
    // The pages test maps document points to pixels with the same origin, so both agree on where a
    // point lands.
    mapping.windowOrigin = QPoint(0, -105);
    PageDC dc(painter, mapping);
    // Drawing changes objects: the first draw enlarges small frames and sets image numbers, which
    // is why the tests render just to check fields.
    doc.Draw(dc, doc.GetView());
    return image;
}

// The folder is made on every call; save's result is not checked, so an artifact that fails to
// save does not fail a test.
void SaveArtifact(const QImage& image, const QString& name)
{
    QDir().mkpath(suite::test::qTestPath(DOCUMENT_TEST_ARTIFACTS));
    image.save(suite::test::qTestPath(DOCUMENT_TEST_ARTIFACTS "/") + name);
}

} // namespace

TEST_F(PhotoTest, APictureFitsTheFrameKeepingTheLeftAndUpperEdges)
{
    struct Case {
        DocRect frame;
        QSize picture;
        DocRect fitted;
    };
    // Frames as the tools make them (top the smaller y); the edge at the
    // larger y is the upper edge on the page.
    const Case cases[] = {
        {{1000, -3000, 2000, -2000}, {640, 480}, {1000, -3000, 2333, -2000}}, // too narrow: the width follows
        {{1000, -3000, 3000, -2000}, {640, 480}, {1000, -3500, 3000, -2000}}, // too flat: grows downwards
        {{3000, -2000, 1000, -3000}, {640, 480}, {1000, -3500, 3000, -2000}}, // mirrored frames are normalised
        {{1000, -2000, 2000, -2000}, {640, 480}, {1000, -2750, 2000, -2000}}, // no height: no division
        {{1000, -3000, 1000, -2000}, {480, 640}, {1000, -3000, 1750, -2000}},
    };
    // Worked example: the first frame is 1000 by 1000 and the picture is 4:3, so the width becomes
    // 1000 × 640 / 480 = 1333 and the right edge 2333. The second is 2000 by 1000, so the height
    // becomes 1500 and the lower edge -2000 − 1500 = -3500. A zero height takes 750 from the
    // width; a zero width with a 3:4 picture takes 750 from the height.
    for (const Case& c : cases) {
        const QString file = WritePicture(Path(QStringLiteral("p%1x%2.bmp").arg(c.picture.width()).arg(c.picture.height())),
                                          c.picture.width(), c.picture.height(), "BMP");
        // Built on the stack and never added to the document, so only LoadPicture's fitting
        // changes position.
        CDrawPhoto photo(&m_view, c.frame);
        ASSERT_TRUE(photo.LoadPicture(file));
        EXPECT_EQ(photo.position, c.fitted) << c.frame.left << "," << c.frame.top;
        EXPECT_EQ(photo.pictureWidth, c.picture.width());
        EXPECT_EQ(photo.pictureHeight, c.picture.height());
        EXPECT_TRUE(photo.HasPicture());
    }
}

// Printed (here to a 1200 dpi PDF), a photo goes at no more than 300 dots
// per inch of its frame, and a photo with fewer pixels than that at its own
// size: paper shows no more of it, and the file stays small.
TEST_F(PhotoTest, PrintedPhotosGoAtNoMoreThanThreeHundredDotsPerInch)
{
    struct Case {
        QSize picture;
        DocRect frame; // 4:3, as the picture
        QSize printed;
    };
    // Worked example: 4 inches at 300 dpi would be 1200 dots, more than the picture's 320 pixels,
    // so it goes at 320 by 240. At 2 inches the limit is 600 dots, below the 2000 pixels, so it
    // goes at 600 by 450.
    const Case cases[] = {
        {{320, 240}, {1000, -4024, 5032, -1000}, {320, 240}},   // 4 x 3 inches: its own pixels
        {{2000, 1500}, {1000, -8000, 3016, -6488}, {600, 450}}, // 2 x 1.5 inches: 300 dpi
    };
    // Both photos stay in the document and print on one page; the images read back follow the
    // order they were added.
    for (const Case& c : cases) {
        const QString file = WritePicture(Path(QStringLiteral("print%1.bmp").arg(c.picture.width())), c.picture.width(),
                                          c.picture.height(), "BMP");
        CDrawPhoto* photo = AddPhoto(c.frame);
        ASSERT_TRUE(photo->LoadPicture(file));
    }
    const QString pdf = Path(QStringLiteral("photos.pdf"));
    {
        // The writer's block ends before pdfimages reads the file, so the file is complete when it
        // is read.
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        ASSERT_TRUE(PrintPages(m_doc, writer, false));
    }
    const std::vector<pdf_test::PdfImage> images = pdf_test::PdfImages(pdf, m_dir.path());
    ASSERT_EQ(images.size(), std::size(cases));
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        // Within the pixel the frame's pen takes off.
        EXPECT_LE(images[i].width, cases[i].printed.width());
        EXPECT_LE(images[i].height, cases[i].printed.height());
        // The allowance of 8 across and 6 down keeps the 4:3 shape of the pictures.
        EXPECT_GE(images[i].width, cases[i].printed.width() - 8);
        EXPECT_GE(images[i].height, cases[i].printed.height() - 6);
    }
}

TEST_F(PhotoTest, APictureThatDoesNotLoadChangesNothing)
{
    CDrawPhoto photo(&m_view, DocRect(1000, -3000, 2000, -2000));
    ASSERT_TRUE(photo.LoadPicture(m_jpeg));
    // The fit from the good JPEG; every failed load below must leave it and the picture's fields
    // as they are.
    const DocRect fitted = photo.position;
    // Starts like a BMP, but the rest is not a picture.
    QFile bad(Path("bad.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM this is no picture");
    bad.close();
    // A zero-width BMP: a recognised picture without area.
    QByteArray empty(54, '\0');
    empty[0] = 'B', empty[1] = 'M', empty[10] = 54, empty[14] = 40, empty[22] = 1, empty[26] = 1, empty[28] = 24;
    QFile zero(Path("zero.bmp"));
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    zero.write(empty);
    zero.close();
    // Four kinds of failure: contents that do not read, a picture without area, a file that does
    // not exist, and a folder.
    for (const QString& path : {Path("bad.bmp"), Path("zero.bmp"), Path("missing.jpg"), m_dir.path()}) {
        EXPECT_FALSE(photo.LoadPicture(path)) << path.toStdString();
        EXPECT_EQ(photo.position, fitted);
        EXPECT_EQ(photo.pictureWidth, 640);
        EXPECT_EQ(photo.pictureHeight, 480);
        // The ratio kept from the good picture, 640 / 480; it is what the aspect-keeping handles
        // use.
        EXPECT_FLOAT_EQ(photo.widthPerHeight, 640.0f / 480.0f);
        EXPECT_TRUE(photo.HasPicture());
        EXPECT_EQ(photo.Picture().GetWidth(), 640);
    }
}

TEST_F(PhotoTest, HandlesKeepTheAspectAndRefuseMovesWithinFiftyUnits)
{
    struct Case {
        int handle;
        QPoint to;
        DocRect expected;
    };
    // The fitted frame: left 1000, lower -3000, right 2333, upper -2000.
    const DocRect start(1000, -3000, 2333, -2000);
    // Worked examples: handle 2 to -3500 makes the frame 1500 high, so it becomes 2000 wide with
    // right edge 3000. Handle 5 to -1000 makes it 2000 high, and 2000 × 4 / 3 = 2666.7 is cut to
    // 2666, giving right edge 3666. Handle 7 with left 0 makes it 2333 wide, and 2333 × 3 / 4 =
    // 1749.75 is cut to 1749, giving upper edge -3000 + 1749 = -1251. Handle 9 is no handle.
    const Case cases[] = {
        {1, {0, -4000}, {-333, -4000, 2333, -2000}},
        {1, {-2000, -3100}, {-2000, -5249, 2333, -2000}}, // wide: the lower edge follows the width
        {2, {0, -3500}, {1000, -3500, 3000, -2000}},
        {3, {3000, -3100}, {1000, -3500, 3000, -2000}},
        {4, {3000, 0}, {1000, -3500, 3000, -2000}},
        {5, {3000, -1000}, {1000, -3000, 3666, -1000}},
        {6, {0, -1500}, {1000, -3000, 3000, -1500}},
        {7, {0, -1500}, {0, -3000, 2333, -1251}},
        {8, {0, 0}, {0, -3749, 2333, -2000}},
        // Within 50 units of the opposite edge: nothing moves.
        {1, {2300, -4000}, start},
        {1, {0, -2049}, start},
        {2, {0, -2049}, start},
        {3, {1049, -4000}, start},
        {4, {1049, 0}, start},
        {5, {3000, -2951}, start},
        {6, {0, -2951}, start},
        {7, {2284, -1000}, start},
        {8, {2284, 0}, start},
        {9, {5000, 5000}, start},
    };
    // A fresh photo for each case, so each move starts from the same fitted frame.
    for (const Case& c : cases) {
        CDrawPhoto photo(&m_view, DocRect(1000, -3000, 2000, -2000));
        ASSERT_TRUE(photo.LoadPicture(m_jpeg));
        ASSERT_EQ(photo.position, start);
        photo.MoveHandleTo(c.handle, c.to, CDrawObj::kMoveNoUndo, &m_view);
        EXPECT_EQ(photo.position, c.expected) << "handle " << c.handle;
    }
    // Without a picture the handles move freely.
    CDrawPhoto empty(&m_view, start);
    empty.MoveHandleTo(4, QPoint(1010, 0), CDrawObj::kMoveNoUndo, &m_view);
    EXPECT_EQ(empty.position, DocRect(1000, -3000, 1010, -2000));
}

TEST_F(PhotoTest, SmallFramesAreEnlargedWhenDrawnAndNumbersShowAtLeastOne)
{
    CDrawPhoto* photo = AddPhoto(DocRect(1000, -1300, 1100, -1200));
    auto* logo = static_cast<CDrawLogo*>(m_doc.AddNoUndo(std::make_unique<CDrawLogo>(&m_view, DocRect(3000, -1200, 2900, -1300))));
    // Worked example: the photo's 100 by 100 frame becomes 400 by 400, and the logo's mirrored 100
    // by 100 frame is normalised and becomes 200 by 200. Each keeps its left and upper edges.
    RenderPage(m_doc, 1.0);
    EXPECT_EQ(photo->position, DocRect(1000, -1600, 1400, -1200));
    EXPECT_EQ(logo->position, DocRect(2900, -1400, 3100, -1200));

    // Number 0 shows as 1 and stays 1, only with a picture and the switch on.
    photo->imageNumber = 0;
    RenderPage(m_doc, 1.0);
    EXPECT_EQ(photo->imageNumber, 0); // no picture: no number
    ASSERT_TRUE(photo->LoadPicture(m_jpeg));
    m_doc.SetShowNumbers(false);
    RenderPage(m_doc, 1.0);
    EXPECT_EQ(photo->imageNumber, 0);
    m_doc.SetShowNumbers(true);
    RenderPage(m_doc, 1.0);
    EXPECT_EQ(photo->imageNumber, 1);
    RenderPage(m_doc, 1.0);
    EXPECT_EQ(photo->imageNumber, 1);
    // A frame as large as stored values go is drawn without a giant copy.
    CDrawPhoto* huge = AddPhoto(DocRect(-2000000000, -2000000000, 2000000000, 2000000000));
    ASSERT_TRUE(huge->LoadPicture(m_jpeg));
    RenderPage(m_doc, 1.0);
    EXPECT_TRUE(huge->ExportPicture().isNull());
    // Taken out of the document before the repaint check below, which looks only at the small
    // photo.
    m_doc.Remove(huge);
    huge->Remove();
    // A repaint of the photo covers its number right of the upper corner.
    const DocRect painted = m_view.PaintedArea(photo);
    EXPECT_GE(painted.right, photo->position.Normalized().right + 4 * 128);
    EXPECT_GE(painted.bottom, photo->position.Normalized().bottom);
}

TEST_F(PhotoTest, RecordsSaveAndReloadByteForByteKeepingThePictureFile)
{
    QFile original(m_jpeg);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = original.readAll();
    CDrawPhoto* photo = AddPhoto(DocRect(1000, -3000, 2000, -2000));
    ASSERT_TRUE(photo->LoadPicture(m_jpeg));
    photo->imageNumber = 7;
    CDrawPhoto* bmpPhoto = AddPhoto(DocRect(3000, -3000, 4000, -2000));
    // 1700 by 10 pixels, a very wide BMP, gives a second photo whose picture is not a JPEG.
    ASSERT_TRUE(bmpPhoto->LoadPicture(WritePicture(Path("wide.bmp"), 1700, 10, "BMP")));
    AddPhoto(DocRect(5000, -3000, 6000, -2000)); // empty
    m_doc.AddNoUndo(std::make_unique<CDrawLogo>(&m_view, DocRect(100, -200, 300, -400)));
    // Holds four objects: the JPEG photo, the BMP photo, the empty photo and a logo, in the order
    // they were added.
    const QByteArray first = m_doc.StoreContents();
    EXPECT_TRUE(first.contains(jpegBytes)); // the file's own bytes, not a re-encoding

    CDI_RptDoc copy(&m_env);
    QString error;
    ASSERT_TRUE(copy.LoadContents(first, &error)) << error.toStdString();
    ASSERT_EQ(copy.GetObjects().size(), 4u);
    const auto* read = dynamic_cast<const CDrawPhoto*>(copy.GetObjects()[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->imageNumber, 7);
    EXPECT_EQ(read->pictureWidth, 640);
    EXPECT_EQ(read->pictureHeight, 480);
    EXPECT_TRUE(read->HasPicture());
    EXPECT_EQ(read->Picture().GetOriginalBytes(), jpegBytes);
    EXPECT_FALSE(dynamic_cast<const CDrawPhoto*>(copy.GetObjects()[2])->HasPicture());
    EXPECT_NE(dynamic_cast<const CDrawLogo*>(copy.GetObjects()[3]), nullptr);
    // Storing what was loaded gives the same bytes, so nothing is lost or changed on the way
    // through.
    EXPECT_EQ(copy.StoreContents(), first);

    // The dump tool prints the photo's fields and re-saves it unchanged.
    ASSERT_TRUE(m_doc.OnSaveDocument(Path("photos.rpt")));
    const suite::test::RunResult dump =
        suite::test::RunProgram(suite::test::qTestPath(DOCUMENT_TEST_RPTDUMP), {Path("photos.rpt")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QJsonObject photoJson =
        QJsonDocument::fromJson(dump.out).object()[QStringLiteral("objects")].toArray()[0].toObject();
    EXPECT_EQ(photoJson[QStringLiteral("class")].toString(), QStringLiteral("CDrawPhoto"));
    EXPECT_EQ(photoJson[QStringLiteral("imageNumber")].toInt(), 7);
    EXPECT_EQ(photoJson[QStringLiteral("pictureSize")].toArray(), (QJsonArray{640, 480}));
    // The --save run writes the report again, and its Contents stream must match the document's
    // own bytes.
    ASSERT_EQ(suite::test::RunToEnd(suite::test::qTestPath(DOCUMENT_TEST_RPTDUMP),
                                    {Path("photos.rpt"), QStringLiteral("--save"), Path("again.rpt")}),
              0);
    EXPECT_EQ(ReadStream(Path("again.rpt"), QStringLiteral("Contents")), first);
}

TEST_F(PhotoTest, ChoosingAPictureIsOneUndoStepBackToTheEmptyPhoto)
{
    CDrawPhoto* photo = AddPhoto(DocRect(1000, -3000, 2000, -2000));
    QString offered;
    m_pictureAnswer = [&](const QString& folder) {
        offered = folder;
        return m_jpeg;
    };
    // OnEditProperties opens the picture chooser, which the test answers with the JPEG.
    photo->OnEditProperties();
    EXPECT_EQ(offered, platform::DocumentsFolder()) << "no picture chosen yet";
    // The environment keeps the chosen path; the next chooser opens in its folder.
    EXPECT_EQ(m_env.picPath, m_jpeg);
    ASSERT_TRUE(photo->HasPicture());
    EXPECT_EQ(photo->position, DocRect(1000, -3000, 2333, -2000));
    EXPECT_EQ(m_doc.GetUndoCount(), 1);

    m_doc.OnEditUndo();
    ASSERT_EQ(m_doc.GetObjects().size(), 1u);
    // Looked up again after undo instead of reusing the old pointer, and checked to be a photo.
    photo = dynamic_cast<CDrawPhoto*>(m_doc.GetObjects()[0]);
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(photo->HasPicture());
    EXPECT_TRUE(photo->Picture().IsEmpty());
    EXPECT_EQ(photo->position, DocRect(1000, -3000, 2000, -2000));
    m_doc.OnEditRedo();
    photo = dynamic_cast<CDrawPhoto*>(m_doc.GetObjects()[0]);
    EXPECT_TRUE(photo->HasPicture());
    EXPECT_EQ(photo->position, DocRect(1000, -3000, 2333, -2000));

    // Cancelled, or a file that is no picture: no step.
    m_view.Select(photo);
    const int steps = m_doc.GetUndoCount();
    // Cancelled: no picture, no step.
    m_pictureAnswer = [](const QString&) { return std::nullopt; };
    photo->DoCommand(CDrawPhoto::kChoosePicture, QString(), 0);
    // A file that does not exist: the load fails, but the chooser still opens beside the last
    // picture chosen.
    m_pictureAnswer = [&](const QString& folder) {
        offered = folder;
        return m_dir.path() + QStringLiteral("/nothing.jpg");
    };
    photo->DoCommand(CDrawPhoto::kChoosePicture, QString(), 0);
    EXPECT_EQ(offered, m_dir.path()) << "the next chooser opens beside the picture last chosen";
    EXPECT_EQ(m_doc.GetUndoCount(), steps);
    EXPECT_TRUE(photo->HasPicture());
}

// A file the picture object cannot read is named in a message that says
// why; the photo keeps the picture it had, and no step is recorded.
TEST_F(PhotoTest, AnUnreadablePictureIsNamedAndThePhotoKeepsItsPicture)
{
    CDrawPhoto* photo = AddPhoto(DocRect(1000, -3000, 2000, -2000));
    ASSERT_TRUE(photo->LoadPicture(m_jpeg));
    const DocRect position = photo->position;
    // The picture's handle before the attempts; each failed attempt must leave it as it is.
    const QByteArray before = photo->Picture().GetHandle();

    ASSERT_TRUE(WriteUnreadablePictures());

    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"typed.png", "不是能读取的图片文件（可读取 BMP、GIF、JPG、PCX 图片）"},
        {"cut.jpg", "已损坏"},
        {"old.tga", "的图片格式不能读取"},
        {"gone.bmp", "找不到文件"},
    };
    // Each case must give exactly one message, naming the file with the platform's separators and
    // saying why it failed, and must record no step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Path(QString::fromLatin1(c.file));
        m_env.messages.clear();
        const int steps = m_doc.GetUndoCount();
        // Captures path by reference; path lives until the end of the loop body, after the command
        // has returned.
        m_pictureAnswer = [&](const QString&) { return path; };
        photo->DoCommand(CDrawPhoto::kChoosePicture, QString(), 0);
        ASSERT_EQ(m_env.messages.size(), 1u);
        EXPECT_TRUE(m_env.messages[0].text.contains(QDir::toNativeSeparators(path))) << m_env.messages[0].text.toStdString();
        EXPECT_TRUE(m_env.messages[0].text.contains(QString::fromUtf8(c.says))) << m_env.messages[0].text.toStdString();
        EXPECT_EQ(photo->Picture().GetHandle(), before);
        EXPECT_EQ(photo->position, position);
        EXPECT_EQ(m_doc.GetUndoCount(), steps);
    }
}

TEST_F(PhotoTest, ImageNumberTakesAnExistingImageAndItsPhotoThroughAScratchFile)
{
    // Images numbered 2 and 5: 5 is above the count and valid, 1 and 3 are
    // missing.
    auto* withPhoto = static_cast<FakeImage*>(m_doc.AddNoUndo(std::make_unique<FakeImage>(&m_view, 5, true)));
    m_doc.AddNoUndo(std::make_unique<FakeImage>(&m_view, 2, false));
    // Lets the view list the two images just added, so that the number chooser can find them.
    m_view.RebuildIRObjects();
    CDrawPhoto* photo = AddPhoto(DocRect(1000, -3000, 2000, -2000));
    int offered = 0;
    // Sets the number chooser to record the number it is offered and answer with number.
    const auto answer = [&](int number) {
        m_numberAnswer = [&offered, number](int current) {
            offered = current;
            return number;
        };
    };

    // 3 is neither image: the number ends at 1, the number the chooser was offered, and no step is
    // recorded.
    answer(3);
    photo->DoCommand(CDrawPhoto::kImageNumber, QString(), 0);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(photo->imageNumber, 1);
    EXPECT_EQ(m_doc.GetUndoCount(), 0);

    // 5 has a photo: it goes through the scratch folder and is loaded and fitted like a chosen
    // picture, giving 2333. The scratch file is gone afterwards, and one step is recorded.
    answer(5);
    photo->DoCommand(CDrawPhoto::kImageNumber, QString(), 0);
    EXPECT_EQ(photo->imageNumber, 5);
    EXPECT_TRUE(photo->HasPicture());
    EXPECT_EQ(photo->pictureWidth, 640);
    EXPECT_EQ(photo->position, DocRect(1000, -3000, 2333, -2000));
    EXPECT_TRUE(withPhoto->written.startsWith(m_scratch.path()));
    EXPECT_TRUE(ScratchFiles().isEmpty());
    EXPECT_EQ(m_doc.GetUndoCount(), 1);

    // An image without a photo: the number changes, the picture stays.
    answer(2);
    photo->DoCommand(CDrawPhoto::kImageNumber, QString(), 0);
    EXPECT_EQ(photo->imageNumber, 2);
    EXPECT_TRUE(photo->HasPicture());
    EXPECT_EQ(m_doc.GetUndoCount(), 2);

    // Cancelled: the number stays 2 and no step is added.
    m_numberAnswer = [](int) { return std::nullopt; };
    photo->DoCommand(CDrawPhoto::kImageNumber, QString(), 0);
    EXPECT_EQ(photo->imageNumber, 2);
    EXPECT_EQ(m_doc.GetUndoCount(), 2);
    // The photo was added last, so it is the back object; undoing the step for 2 brings back 5.
    m_doc.OnEditUndo();
    EXPECT_EQ(dynamic_cast<CDrawPhoto*>(m_doc.GetObjects().back())->imageNumber, 5);
}

TEST_F(PhotoTest, ContextMenusOnlyWithAtMostOneObjectSelected)
{
    CDrawPhoto* photo = AddPhoto(DocRect(1000, -3000, 2000, -2000));
    auto* logo = static_cast<CDrawLogo*>(m_doc.AddNoUndo(std::make_unique<CDrawLogo>(&m_view, DocRect(0, -200, 200, -400))));
    // With nothing selected, each object still gives its own menu: 6 for the photo, 7 for the
    // logo.
    m_view.ClearSelection();
    EXPECT_EQ(photo->GetPopupMenuIndex(), 6);
    EXPECT_EQ(logo->GetPopupMenuIndex(), 7);
    m_view.Select(photo);
    EXPECT_EQ(photo->GetPopupMenuIndex(), 6);
    // The true adds the logo to the selection; with two objects selected, neither gives a menu.
    m_view.Select(logo, true);
    EXPECT_EQ(photo->GetPopupMenuIndex(), 0);
    EXPECT_EQ(logo->GetPopupMenuIndex(), 0);
    // Other commands do nothing and record nothing.
    EXPECT_EQ(logo->DoCommand(CDrawPhoto::kChoosePicture, QString(), 0), 1);
    EXPECT_EQ(photo->DoCommand(12345, QString(), 0), 1);
    EXPECT_EQ(m_doc.GetUndoCount(), 0);
}

TEST_F(PhotoTest, PagesAndExportPicturesShowThePlaceholdersPicturesAndNumbers)
{
    ASSERT_TRUE(m_doc.GetLogo().Load(WritePicture(Path("logo.bmp"), 200, 100, "BMP")));
    AddPhoto(DocRect(500, -2500, 2500, -1000));
    CDrawPhoto* filled = AddPhoto(DocRect(3000, -2500, 5000, -1000));
    ASSERT_TRUE(filled->LoadPicture(m_jpeg));
    filled->imageNumber = 3;
    auto* logo = static_cast<CDrawLogo*>(
        m_doc.AddNoUndo(std::make_unique<CDrawLogo>(&m_view, DocRect(500, -4500, 2500, -3000))));
    m_view.ClearSelection();
    const QImage page = RenderPage(m_doc, 1.0);
    SaveArtifact(page, QStringLiteral("photo-logo-page.png"));
    // The filled photo's halves: red left, blue right; the logo's too.
    const auto at = [&page](int x, int y) {
        const QPointF d = [&] {
            PageMapping m = PageMapping::ForZoom(1.0);
            m.windowOrigin = QPoint(0, -105);
            return m.ToDevice(x, y);
        }();
        return page.pixelColor(int(d.x()), int(d.y()));
    };
    // 3300 and 4700 lie in the left and right halves of the filled frame, which runs from 3000 to
    // 5000.
    EXPECT_EQ(at(3300, -1800).red() > 200 && at(3300, -1800).blue() < 60, true);
    EXPECT_EQ(at(4700, -1800).blue() > 200 && at(4700, -1800).red() < 60, true);
    // Inside the logo object's frame, drawn with the document's logo loaded above.
    EXPECT_EQ(at(1000, -3700).red() > 200, true);

    // Export size follows the view's zoom, so it is set just for this export and put back
    // afterwards.
    m_view.m_fZoom = 2.0f;
    const QImage exported = filled->ExportPicture();
    EXPECT_EQ(exported.size(), QSize(381, 286)); // 2000 x 1500 units at 200 %
    EXPECT_EQ(exported.pixelColor(20, exported.height() / 2).red() > 200, true);
    EXPECT_EQ(exported.pixelColor(exported.width() - 20, exported.height() / 2).blue() > 200, true);
    SaveArtifact(exported, QStringLiteral("photo-export.png"));
    m_view.m_fZoom = 1.0f;
    const QImage logoPicture = logo->ExportPicture();
    EXPECT_EQ(logoPicture.size(), QSize(190, 143));
    SaveArtifact(logoPicture, QStringLiteral("logo-export.png"));
    // The first object added, the photo without a picture; its export shows the object's brush.
    const QImage empty = dynamic_cast<CDrawPhoto*>(m_doc.GetObjects()[0])->ExportPicture();
    SaveArtifact(empty, QStringLiteral("photo-empty-export.png"));
    EXPECT_EQ(empty.pixelColor(empty.width() / 2, 10), QColor(0xC0, 0xC0, 0xC0)); // the object's brush
}

TEST(EmbeddedItems, AReportHoldingOneIsRefusedWithItsOwnMessage)
{
    RecordingEnvironment env;
    CDI_RptDoc doc(&env);
    // The document holds one rectangle; its stored bytes must be the same after each refused load.
    AddShape(doc, nullptr, CDrawRect::rectangle, DocRect(0, 0, 100, -100));
    const QByteArray before = doc.StoreContents();

    // A separate document for the archive writer, so the document being loaded is not involved in
    // writing.
    CDI_RptDoc writerDoc(&env);
    // Both embedded-item classes must be refused the same way.
    for (const DrawClass* cls : {&CDrawOleObj::kClass, &CDrawItem::kClass}) {
        platform::ArchiveWriter ar(&writerDoc);
        const Bytes header = ContentsHeader(1, 6.0f);
        ar.writeBytes(header.data());
        std::unique_ptr<CDrawObj> item = cls == &CDrawOleObj::kClass ? std::unique_ptr<CDrawObj>(new CDrawOleObj)
                                                                     : std::unique_ptr<CDrawObj>(new CDrawItem);
        const CDrawObj* list[] = {item.get()};
        ar.writeObjectList(list);
        ar.writeI32(2540);
        ar.writeI32(2540);
        ar.writeU16(0); // no item: a reader could not step over a real one
        ar.writeCount(1);
        ar.writeBytes(Bytes().pageRecord("Report1").data());
        QString error;
        // Refused with the embedded-item message, and the document's contents stay as before.
        EXPECT_FALSE(doc.LoadContents(ar.data(), &error));
        EXPECT_EQ(error, QString::fromUtf8("报表中含有嵌入对象，本平台不能打开。"));
        EXPECT_EQ(doc.StoreContents(), before);
        // The clipboard form refuses it too, quietly.
        std::vector<std::unique_ptr<CDrawObj>> pasted;
        platform::ArchiveWriter clip(&writerDoc);
        clip.writeObjectList(list);
        // Refused as well when read as archived objects, with no message checked and nothing
        // handed back.
        EXPECT_FALSE(doc.ReadArchivedObjects(clip.data(), pasted));
        EXPECT_TRUE(pasted.empty());
    }
}

// The logo the user chose is the report's: saved in a stream of its own
// beside an unchanged Contents, shown again when the report is reopened; a
// report without the stream shows the program's logo. A picture that does
// not load is named and leaves the chosen logo, in the window and the file.
TEST_F(PhotoTest, TheChosenLogoIsKeptInTheReportAndSurvivesAnUnreadablePicture)
{
    // Empty when the file does not open.
    const auto fileBytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto stream = [](const QString& path, const QString& name) {
        QByteArray bytes;
        std::unique_ptr<platform::Storage> root = platform::openCompoundFile(path);
        if (root == nullptr || !root->readStream(name, bytes, 1 << 24))
            return QByteArray("<none>");
        return bytes;
    };
    // The program folder's logo.jpg is what a new document shows when it has no logo of its own.
    QDir().mkpath(Path("program"));
    const QString programLogo = WritePicture(Path("program/logo.jpg"), 40, 20, "JPG");
    m_env.programFolder = Path("program");
    ASSERT_TRUE(m_doc.OnNewDocument());
    EXPECT_EQ(m_doc.GetLogo().GetOriginalBytes(), fileBytes(programLogo));
    m_doc.AddNoUndo(std::make_unique<CDrawLogo>(&m_view, DocRect(1000, -1000, 3000, -2000)));

    // Without a chosen logo the file has no logo stream and shows the
    // program's.
    const QString plain = Path("plain.rpt");
    ASSERT_TRUE(m_doc.SaveToPath(plain));
    EXPECT_EQ(stream(plain, QStringLiteral("Logo")), QByteArray("<none>"));

    // Choosing a logo marks the document changed, so the logo gets saved.
    ASSERT_TRUE(m_doc.ChooseLogoFile(m_jpeg));
    EXPECT_TRUE(m_doc.IsModified());
    const QByteArray chosen = fileBytes(m_jpeg);
    EXPECT_EQ(m_doc.GetLogo().GetOriginalBytes(), chosen);
    const QString saved = Path("logo.rpt");
    ASSERT_TRUE(m_doc.SaveToPath(saved));
    // The logo lives only in its own stream: Contents is the same with or without it.
    EXPECT_EQ(stream(saved, QStringLiteral("Contents")), m_doc.StoreContents());
    EXPECT_EQ(stream(saved, QStringLiteral("Contents")), stream(plain, QStringLiteral("Contents")));
    // Worked example: the Logo stream is a 4-byte little-endian length followed by the file's
    // bytes, so a 1000-byte file would give E8 03 00 00 and then the 1000 bytes.
    QByteArray record(4, '\0');
    qToLittleEndian<quint32>(quint32(chosen.size()), record.data());
    EXPECT_EQ(stream(saved, QStringLiteral("Logo")), record + chosen);

    {
        // Opened in a block so both documents are gone before the unreadable pictures are tried on
        // m_doc.
        CDI_RptDoc reopened(&m_env);
        ASSERT_TRUE(reopened.OnOpenDocument(saved));
        EXPECT_TRUE(reopened.HasOwnLogo());
        EXPECT_EQ(reopened.GetLogo().GetOriginalBytes(), chosen);
        CDI_RptDoc without(&m_env);
        ASSERT_TRUE(without.OnOpenDocument(plain));
        EXPECT_FALSE(without.HasOwnLogo());
        EXPECT_EQ(without.GetLogo().GetOriginalBytes(), fileBytes(programLogo));
    }

    // Pictures that do not load: a PNG, one named .jpg, a cut JPEG, a TGA.
    ASSERT_TRUE(WriteUnreadablePictures());
    // Each failure gives one message naming the file and leaves the chosen logo's bytes.
    for (const char* name : {"typed.png", "renamed.jpg", "cut.jpg", "old.tga"}) {
        SCOPED_TRACE(name);
        const QString path = Path(QString::fromLatin1(name));
        m_env.messages.clear();
        EXPECT_FALSE(m_doc.ChooseLogoFile(path));
        ASSERT_EQ(m_env.messages.size(), 1u);
        EXPECT_TRUE(m_env.messages[0].text.contains(QDir::toNativeSeparators(path)))
            << m_env.messages[0].text.toStdString();
        EXPECT_EQ(m_doc.GetLogo().GetOriginalBytes(), chosen);
    }
    // Saved again after the failures; reopening it shows the logo chosen earlier, so the failed
    // attempts left nothing in the file.
    ASSERT_TRUE(m_doc.SaveToPath(saved));
    CDI_RptDoc again(&m_env);
    ASSERT_TRUE(again.OnOpenDocument(saved));
    EXPECT_EQ(again.GetLogo().GetOriginalBytes(), chosen);
}
