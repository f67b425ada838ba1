// The 3D map without an OpenGL context: its record, link and area data, the
// height grid, drawing and handles, and the properties dialog.
#include "irimage/draw_3d_map.h"
#include "test_path.h"

#include "irimage/draw_ir.h"
#include "irimage/gl_map_wnd.h"
#include "irimage/height_grid.h"
#include "irimage/map_prop_dlg.h"
#include "irimage/map_view_factory.h"
#include "test_support.h"

#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/page_render.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"
#include "../../document/tests/pdf_images.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"
#include "platform/dib.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

using namespace irtest;

namespace {

// Builds a rectangle analysis whose emissivity 0.95, distance 1.0 and background 20 are the same
// values the data tests pass to GetPointTemp, so area temperatures can be checked pixel by pixel.
// The shape is left, top, right, bottom in image pixels, so {50, 60, 90, 80} spans 40 x 20.
IRAnalysisItem Rectangle(int number, IRShape shape)
{
    IRAnalysisItem item;
    item.kind = kAnalysisRect;
    item.number = number;
    item.shape = shape;
    item.emissivity = 0.95f;
    item.distance = 1.0f;
    item.background = 20.0f;
    return item;
}

// A report with a view, an image (k4_320, 320 x 240) and a map.
struct Report {
    TestEnvironment env;
    // doc takes env's address, so env must be declared above doc: members are built in declaration
    // order.
    CDI_RptDoc doc{&env, &RegistryWithMaps()};
    DrawView view;
    CDrawIR* ir = nullptr;
    CDraw3DMap* map = nullptr;

    explicit Report(bool withImage = true)
    {
        doc.SetView(&view);
        if (withImage) {
            // The image sits left of the map's frame on the same page, so the two frames never
            // overlap.
            auto image = std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4000, -3000));
            image->SetNumber(1);
            EXPECT_TRUE(image->LoadIRFile(Fixture("k4_320.vni")));
            image->AddAnalysis(Rectangle(1, {50, 60, 90, 80}));     // 40 x 20
            image->AddAnalysis(Rectangle(2, {100, 100, 110, 110})); // 10 x 10
            image->AddAnalysis(Rectangle(3, {5, 5, 5, 30}));        // empty
            ir = static_cast<CDrawIR*>(doc.AddNoUndo(std::move(image)));
        }
        // The map starts 400 x 200 units and unlinked; RebuildIRObjects below lets the view find
        // image 1 by its number.
        map = static_cast<CDraw3DMap*>(
            doc.AddNoUndo(std::make_unique<CDraw3DMap>(&view, DocRect(5000, -100, 5400, -300))));
        view.RebuildIRObjects();
    }
    // Members are destroyed view first, then doc, so the document is detached from the view here,
    // before the view goes.
    ~Report() { doc.SetView(nullptr); }

    // Rebuilds the analysis list without the rectangles of that number, keeping every other entry
    // in its order. Other kinds with the same number are kept.
    void RemoveRectangle(int number)
    {
        IRAnalysisArray kept;
        for (std::size_t i = 0; i < ir->Analyses().GetSize(); ++i)
            if (!(ir->Analyses()[i].kind == kAnalysisRect && ir->Analyses()[i].number == number))
                kept.Add(ir->Analyses()[i]);
        ir->ClearAnalyses();
        for (std::size_t i = 0; i < kept.GetSize(); ++i)
            ir->AddAnalysis(kept[i]);
    }
};

// The map's record exactly as Serialize writes it, for byte-by-byte comparison.
QByteArray Record(const CDraw3DMap& map)
{
    platform::ArchiveWriter w;
    map.Serialize(w);
    return w.takeData();
}

// Reads a record into the map and requires that every byte was consumed, so a layout that reads
// too little also fails.
void ReadRecord(CDraw3DMap& map, const QByteArray& bytes)
{
    platform::ArchiveReader r(bytes, RegistryWithMaps().ArchiveRegistry());
    map.Serialize(r);
    EXPECT_TRUE(r.atEnd());
}

QImage Picture(const CDrawIR& ir)
{
    // The image's DIB as a QImage, so grid colours can be compared with the shown pixels.
    return platform::DibToImage(ir.Dib());
}

// The page drawn at 100 % around an object.
QImage DrawObject(CDrawObj& obj)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    PageMapping mapping = PageMapping::ForZoom(1.0);
    const DocRect r = obj.position.Normalized();
    // Puts the window origin 105 units left of and above the frame's upper left corner, so the
    // frame lands near the image's upper left with a gray margin around it.
    mapping.windowOrigin = QPoint(r.left - 105, r.bottom + 105);
    PageDC dc(painter, mapping);
    obj.Draw(dc);
    return image;
}

// A colour no map draws by itself, so a pixel of this colour can only come from the snapshot.
QRgb SnapshotColour() { return qRgb(30, 160, 90); }

void GiveSnapshot(CDraw3DMap& map, int w = 300, int h = 200)
{
    QImage snap(w, h, QImage::Format_RGB32);
    snap.fill(SnapshotColour());
    // The flag is set only after the picture is stored, so m_bHasSnapshot never claims an empty
    // picture here.
    ASSERT_TRUE(map.m_snapshot.SetImage(snap));
    map.m_bHasSnapshot = 1;
}

} // namespace

// ---- record

TEST(Map3DRecord, AFixtureOfTheRecordTableLoadsItsFields)
{
    QByteArray bytes;
    // Appends v in little-endian order, lowest byte first.
    const auto u32 = [&bytes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(v >> (8 * i)));
    };
    const auto f32 = [&u32](float f) {
        std::uint32_t u = 0;
        // Copies the float's bit pattern unchanged, so the record holds the exact value and
        // equality checks below are exact.
        std::memcpy(&u, &f, 4);
        u32(u);
    };
    // Base record: position, pen on, pen, brush on, brush, page, cell.
    u32(100), u32(std::uint32_t(-200)), u32(900), u32(std::uint32_t(-800));
    // Pen on, then pen fields; the brush fields follow on the next line. Together with the
    // position and the page and cell words, the base record is 16 + 18 + 14 + 8 = 56 bytes.
    bytes.append("\x01\x00", 2), u32(6), u32(1), u32(1), u32(0x112233);
    bytes.append("\x01\x00", 2), u32(0), u32(0xFFFFFF), u32(0);
    u32(2), u32(0);
    u32(0); // no picture
    // The 32-byte block, bytes 2-3 holding junk that is not read.
    bytes.append("\x01\x01\xAB\xCD", 4);
    // Linked image number 3, area number 7, background colour.
    u32(3), u32(7), u32(0x00804020);
    // Zoom, X rotation and Y rotation; the 725 degrees shows the value is stored as given, not
    // wrapped.
    f32(64.0f), f32(-30.5f), f32(725.0f);
    // The changed flag, the last word of the 32-byte block.
    u32(1);
    bytes.append('\x05'); // any non-zero value is "has a snapshot"
    // Data width and height of the area the snapshot was made from.
    u32(40), u32(20);

    CDraw3DMap map;
    ReadRecord(map, bytes);
    EXPECT_EQ(map.position, DocRect(100, -200, 900, -800));
    EXPECT_EQ(map.page, 2u);
    EXPECT_EQ(map.m_bLinked, 1);
    EXPECT_EQ(map.m_bAreaSelected, 1);
    EXPECT_EQ(map.m_nIRNumber, 3);
    EXPECT_EQ(map.m_nAreaNumber, 7);
    EXPECT_EQ(map.m_clrBack, 0x00804020u);
    EXPECT_EQ(map.m_fZoom, 64.0f);
    EXPECT_EQ(map.m_fRotX, -30.5f);
    EXPECT_EQ(map.m_fRotY, 725.0f);
    EXPECT_EQ(map.m_bChanged, 1);
    EXPECT_EQ(map.m_bHasSnapshot, 1);
    EXPECT_EQ(map.m_nDataWidth, 40);
    EXPECT_EQ(map.m_nDataHeight, 20);

    // Written back: the same bytes but bytes 2-3 of the block as zero and
    // the snapshot flag as 1.
    QByteArray expected = bytes;
    // Offset 62: 56 bytes of base record, 4 bytes of picture count, then byte 2 of the block.
    expected[56 + 4 + 2] = 0;
    expected[56 + 4 + 3] = 0;
    // Offset 92: the byte right after the 32-byte block is the snapshot flag, written back as 1
    // although 5 was read.
    expected[56 + 4 + 32] = 1;
    EXPECT_EQ(Record(map), expected);
}

TEST(Map3DRecord, ANewMapStoresTheResetValuesAndTruncationIsAnError)
{
    // The record must be the same whether the map was made alone or added to a document with a
    // view.
    for (const bool withView : {false, true}) {
        Report r(false);
        CDraw3DMap fresh;
        CDraw3DMap& map = withView ? *r.map : fresh;
        const QByteArray bytes = Record(map);
        // 56 base bytes, 4 picture-count bytes, 32 block bytes, 1 snapshot flag and 8 bytes of
        // data size: 101 bytes.
        ASSERT_EQ(bytes.size(), 56 + 4 + 32 + 1 + 8);
        // The block starts at offset 60; its nine groups follow the field order of the fixture
        // above.
        const QByteArray block = bytes.mid(60, 32);
        EXPECT_EQ(block.toHex(), QByteArray("0000" "0000" "ffffffff" "ffffffff" "ffffff00" "0000803f"
                                            "00000000" "00000000" "00000000"));
        // The snapshot flag and both data sizes are zero in a new map.
        EXPECT_EQ(bytes.right(9), QByteArray(9, '\0'));
    }
    // A record cut anywhere is refused, never read past its end.
    const QByteArray whole = Record(CDraw3DMap());
    // Every prefix from 0 to 100 bytes must throw; n is printed to name the first length that is
    // read without error.
    for (int n = 0; n < whole.size(); ++n) {
        CDraw3DMap map;
        const QByteArray cut = whole.left(n);
        platform::ArchiveReader r(cut, RegistryWithMaps().ArchiveRegistry());
        EXPECT_THROW(map.Serialize(r), platform::ArchiveError) << n;
    }
}

namespace {

// Stands in for the word processor: it only records where each picture goes and the picture
// itself.
class MapPictureExport : public CWordExport {
public:
    void ExportImage(float l, float t, float w, float h, const QImage& picture, bool) override
    {
        places.push_back({l, t, w, h});
        pictures.push_back(picture);
    }
    std::vector<std::array<float, 4>> places;
    std::vector<QImage> pictures;
};

} // namespace

TEST(Map3DRecord, AMapWithASnapshotReloadsAndShowsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.rpt"));
    {
        Report r;
        ASSERT_TRUE(r.map->LinkToIR(1));
        GiveSnapshot(*r.map);
        ASSERT_TRUE(r.doc.SaveToPath(path));
    }
    // A document without an image of its own; everything comes from the file.
    Report r(false);
    ASSERT_TRUE(r.doc.OnOpenDocument(path));
    CDraw3DMap* map = nullptr;
    // Keeps the last map found; the saved file holds one map.
    for (CDrawObj* o : r.doc.GetObjects())
        if (auto* m = dynamic_cast<CDraw3DMap*>(o))
            map = m;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_bHasSnapshot, 1);
    EXPECT_EQ(map->m_snapshot.GetWidth(), 300);
    EXPECT_EQ(map->m_snapshot.GetHeight(), 200);
    EXPECT_EQ(map->m_snapshot.GetFileType(), platform::CDibImage::kTypeJpg) << "stored as any made picture";
    EXPECT_EQ(map->m_nIRNumber, 1);
    // Rebuilds the view's image list so the reloaded link to image 1 resolves before drawing.
    r.view.RebuildIRObjects();
    const QImage shown = DrawObject(*map);
    // The word-processor picture: the object alone at its size on the view,
    // and the pixel its right and lower lines take.
    const QImage exported = map->RenderExportImage();
    const DocRect client = r.view.DocToClient(map->position);
    // One pixel wider and taller than the frame on the view, because the right and lower lines are
    // drawn on the pixel past the frame's width.
    EXPECT_EQ(exported.size(), QSize(int(client.Width()) + 1, int(client.Height()) + 1));
    EXPECT_NEAR(exported.pixelColor(exported.width() / 2, exported.height() / 2).green(), 160, 8);
    // The export hands that picture to the word processor at the object's upper left.
    MapPictureExport exporter;
    map->ExportToWord(exporter);
    ASSERT_EQ(exporter.places.size(), 1u);
    const DocRect frame = map->position.Normalized();
    // One device pixel in document units at the view's zoom and dpi, the part the picture
    // overhangs the frame.
    const float pixel = float(1.0 / PageMapping::ForZoom(r.view.m_fZoom, r.view.m_dpi).Scale());
    // frame.bottom is the upper edge after Normalized, so the picture's upper left is (left,
    // bottom).
    EXPECT_EQ(exporter.places[0], (std::array<float, 4>{float(frame.left), float(frame.bottom),
                                                        float(frame.Width() + pixel), float(frame.Height() + pixel)}));
    EXPECT_EQ(exporter.pictures[0].size(), exported.size());
    QDir().mkpath(suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS));
    shown.copy(0, 0, 200, 100)
        .save(suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/map3d-on-page.png"));
    // (38, 38) lies inside the frame given DrawObject's 105-unit margin; its colour must be the
    // snapshot's (30, 160, 90) within 8.
    const QColor centre = shown.pixelColor(38, 38);
    EXPECT_NEAR(centre.green(), 160, 8);
    EXPECT_NEAR(centre.red(), 30, 8);
}

// ---- link and data

TEST(Map3DLink, LinksOnlyToImagesWithAPictureAndListsNonEmptyRectangles)
{
    Report r;
    // An image that loads no file, so it has no picture to link to.
    auto empty = std::make_unique<CDrawIR>(&r.view, DocRect(0, 0, 100, -100));
    empty->SetNumber(2);
    r.doc.AddNoUndo(std::move(empty));
    r.view.RebuildIRObjects();

    EXPECT_FALSE(r.map->LinkToIR(2)) << "no picture";
    EXPECT_FALSE(r.map->LinkToIR(9)) << "no image";
    EXPECT_FALSE(r.map->SelectArea(1)) << "not linked";
    ASSERT_TRUE(r.map->LinkToIR(1));
    // Linking registers the map as the image's only dependent.
    EXPECT_EQ(r.ir->Dependents(), std::vector<IRImageDependent*>{r.map});
    // Linking again to the same image succeeds without a second registration.
    EXPECT_TRUE(r.map->LinkToIR(1));
    EXPECT_EQ(r.ir->Dependents().size(), 1u) << "registered once";
    // Image 1 has rectangles 1, 2 and 3; 4 does not exist.
    EXPECT_FALSE(r.map->SelectArea(4));
    ASSERT_TRUE(r.map->SelectArea(2));
    EXPECT_EQ(r.map->m_nAreaNumber, 2);

    // ListAreas appends to the vector and returns how many it added; the 99 checks that earlier
    // entries stay.
    std::vector<int> areas{99};
    EXPECT_EQ(r.map->ListAreas(1, areas), 2);
    EXPECT_EQ(areas, (std::vector<int>{99, 1, 2})) << "appended; the empty rectangle skipped";
    // Image 2 has no rectangles, so nothing is added.
    EXPECT_EQ(r.map->ListAreas(2, areas), 0);

    // Unlinking clears the flag, resets both numbers to -1 and removes the map from the image's
    // dependents.
    r.map->Unlink();
    EXPECT_EQ(r.map->m_bLinked, 0);
    EXPECT_EQ(r.map->m_nIRNumber, -1);
    EXPECT_EQ(r.map->m_nAreaNumber, -1);
    EXPECT_TRUE(r.ir->Dependents().empty());
}

TEST(Map3DLink, DeletingTheImageOrTheShownRectangleUnlinksAtTheNextDraw)
{
    {
        Report r;
        ASSERT_TRUE(r.map->LinkToIR(1));
        ASSERT_TRUE(r.map->SelectArea(1));
        GiveSnapshot(*r.map);
        // Linked to area 1 with a snapshot, the map shows the snapshot colour before the rectangle
        // goes.
        EXPECT_EQ(DrawObject(*r.map).pixel(38, 38), SnapshotColour());
        // Only the analysis list changes here; the map notices on its next Draw.
        r.RemoveRectangle(1);
        const QImage shown = DrawObject(*r.map);
        shown.copy(0, 0, 200, 100)
            .save(suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/map3d-unlinked.png"));
        // The draw that finds rectangle 1 gone unlinks and drops the snapshot.
        EXPECT_EQ(r.map->m_bLinked, 0);
        EXPECT_EQ(r.map->m_bHasSnapshot, 0);
        EXPECT_NE(shown.pixel(38, 38), SnapshotColour()) << "\"3D Map\" again";
        EXPECT_TRUE(r.ir->Dependents().empty());
    }
    {
        Report r;
        ASSERT_TRUE(r.map->LinkToIR(1));
        GiveSnapshot(*r.map);
        // The image leaves the document first, then its own Remove runs and the view forgets it,
        // so the map loses its image before the next draw.
        ASSERT_TRUE(r.doc.Remove(r.ir));
        r.ir->Remove();
        r.view.RebuildIRObjects();
        EXPECT_TRUE(r.map->Images().empty()) << "the image's end leaves the map";
        // Drawing is what finds the image missing and resets the link.
        DrawObject(*r.map);
        EXPECT_EQ(r.map->m_bLinked, 0);
        EXPECT_EQ(r.map->m_nIRNumber, -1);
    }
}

TEST(Map3DData, AreasArriveColumnByColumnAndTheWholeImageLeavesTwoPixels)
{
    Report r;
    QSize size;
    // The whole image is asked for with area flag false; the area number -1 is then not used.
    auto whole = r.map->GetAreaTemperatures(1, false, -1, &size);
    ASSERT_NE(whole, nullptr);
    // The 320 x 240 image yields 318 x 238 values, one pixel less on every side.
    EXPECT_EQ(size, QSize(318, 238));

    auto area = r.map->GetAreaTemperatures(1, true, 1, &size);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(size, QSize(40, 20));
    for (const QPoint p : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(17, 11), QPoint(39, 19)}) {
        float t = 0;
        r.ir->Image().GetPointTemp(50 + p.x(), 60 + p.y(), 0.95f, 1.0f, 20, &t);
        // Values run column by column: the index of (x, y) is x * 20 + y, so (17, 11) is entry 351
        // and (39, 19) is 799, the last.
        EXPECT_EQ(area[std::size_t(p.x() * 20 + p.y())], t) << p.x() << "," << p.y();
    }
    // Rectangle 3 is {5, 5, 5, 30}: zero width, so no data.
    EXPECT_EQ(r.map->GetAreaTemperatures(1, true, 3, &size), nullptr) << "empty rectangle";
    EXPECT_EQ(r.map->GetAreaTemperatures(1, true, 8, &size), nullptr) << "no such rectangle";
    EXPECT_EQ(r.map->GetAreaColors(1, true, 3, &size), nullptr);
    // No image numbered 5 is in the document.
    EXPECT_EQ(r.map->GetAreaTemperatures(5, false, -1, &size), nullptr) << "no image";

    // A rectangle reaching past the picture: its colours come from inside
    // the picture only (the sanitizers watch the reads).
    r.ir->AddAnalysis(Rectangle(9, {300, 230, 340, 250}));
    // Rectangle 9 runs 20 pixels past the right and 10 past the lower edge, yet yields its full 40
    // x 20 size.
    EXPECT_NE(r.map->GetAreaColors(1, true, 9, &size), nullptr);
    EXPECT_EQ(size, QSize(40, 20));
    // A rectangle 10000 pixels wide, larger than the whole picture, gives no colours at all.
    r.ir->AddAnalysis(Rectangle(10, {-5000, -5000, 5000, 5000}));
    EXPECT_EQ(r.map->GetAreaColors(1, true, 10, &size), nullptr) << "larger than the image";
}

TEST(Map3DData, PictureColoursComeFromTheSamePixelsInEveryPictureForm)
{
    // A 6 x 4 image, its pixel (x, y) coloured (x, y, 7): as a 24-bit DIB
    // at its own size (rows padded to 20 bytes) and doubled (12 x 8).
    const auto makeDib = [](int scale) {
        // Red holds the source column and green the source row, so any read pixel tells where it
        // came from.
        QImage image(6 * scale, 4 * scale, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x / scale, y / scale, 7));
        // A 24-bit DIB with 3-byte pixels: 6 x 3 = 18 bytes per row, padded to 20 at scale 1.
        return platform::BitmapToDIB(image, 24);
    };
    for (const int scale : {1, 2}) {
        const QByteArray dib = makeDib(scale);
        const QRect region(1, 1, 4, 2);
        // The grid size passed is 6 x 4 at both scales, so at scale 2 colours are taken from the
        // 12 x 8 picture scaled to the grid, the same pixels as at scale 1.
        auto colors = CDraw3DMap::PictureColors(dib, QSize(6, 4), region);
        ASSERT_NE(colors, nullptr);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 4; ++col) {
                // The result is row by row, 3 bytes per point; for region width 4 the point (col,
                // row) starts at 3 * (row * 4 + col).
                const std::uint8_t* p = colors.get() + 3 * (row * 4 + col);
                // Row 0 is the region's lowest row (image row 2).
                EXPECT_EQ(p[2], 1 + col) << scale;
                // Green is the source row: row 0 is image row 2, row 1 is image row 1.
                EXPECT_EQ(p[1], 2 - row) << scale;
                EXPECT_EQ(p[0], 7);
            }
        }
        // Beyond the picture: the nearest edge pixel, nothing read outside.
        auto outside = CDraw3DMap::PictureColors(dib, QSize(6, 4), QRect(4, 2, 5, 5));
        ASSERT_NE(outside, nullptr);
        // Byte 14 is the red of point 4 on row 0: region column 8, clamped to the last image
        // column 5.
        EXPECT_EQ(outside[3 * 4 + 2], 5) << "column 8 clamped to 5";
        // Byte 61 is the green of row 4 (3 * 5 bytes per row), the region's top row, image row 2,
        // inside the picture.
        EXPECT_EQ(outside[3 * 5 * 4 + 1], 2) << "top row of the region is image row 2";
        // Byte 1 is the green of row 0, the region's row 6, below the picture, clamped to image
        // row 3.
        EXPECT_EQ(outside[1], 3) << "rows below the picture clamped to its last";
    }
    // 30 bytes of text are not a DIB, so no colours come back.
    EXPECT_EQ(CDraw3DMap::PictureColors(QByteArray(30, 'x'), QSize(6, 4), QRect(0, 0, 2, 2)), nullptr);
}

// ---- height grid

TEST(Map3DGrid, FlatDataLiesAtZeroAndTheFactorSpansTheMeanSide)
{
    std::vector<float> flat(12 * 8, 23.5f);
    std::vector<std::uint8_t> colors(12 * 8 * 3, 0);
    CHeightGrid grid;
    // Min and max are equal, so the span is zero.
    grid.Build(12, 8, colors.data(), flat.data(), 23.5f, 23.5f);
    // With no span the factor is 10, and every height is 0.
    EXPECT_EQ(grid.Factor(), 10.0f);
    // The loop reaches one step outside the grid on every side: HeightAt answers 0 there too, not
    // garbage.
    for (int y = -1; y <= 8; ++y)
        for (int x = -1; x <= 12; ++x)
            EXPECT_EQ(grid.HeightAt(x, y), 0.0f);

    // Span 5.7 is truncated to 5: factor ((12 + 8) / 2) / 5 = 2.
    std::vector<float> temps(12 * 8, 10.2f);
    // Entry 5 with height 8 is column 0, row 5 of the column-by-column data.
    temps[5] = 15.9f;
    grid.Build(12, 8, colors.data(), temps.data(), 10.2f, 15.9f);
    EXPECT_EQ(grid.Factor(), 2.0f);
    // Entry 5 is column 0, row 5; grid row 0 is the data's last row (7).
    EXPECT_FLOAT_EQ(grid.HeightAt(0, 7 - 5), (15.9f - 10.2f) * 2);
    EXPECT_TRUE(grid.CanDraw());
    // Temperatures without colours build a grid that cannot draw.
    grid.Build(12, 8, nullptr, temps.data(), 10.2f, 15.9f);
    EXPECT_FALSE(grid.CanDraw()) << "no colours: nothing to draw";
    // A zero width leaves nothing to draw, and HeightAt falls back to 0 anywhere.
    grid.Build(0, 8, colors.data(), temps.data(), 0, 1);
    EXPECT_FALSE(grid.CanDraw());
    EXPECT_EQ(grid.HeightAt(3, 3), 0.0f);
}

TEST(Map3DGrid, AnAreaRisingAlongXRisesAlongTheGridsXOnly)
{
    // 40 x 20, column by column, rising with the column only.
    const int w = 40, h = 20;
    std::vector<float> temps(std::size_t(w * h));
    // Column i holds 20 + i in each of its 20 rows, so min 20 and max 59.
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            temps[std::size_t(i * h + j)] = 20.0f + float(i);
    std::vector<std::uint8_t> colors(std::size_t(w * h * 3), 0);
    CHeightGrid grid;
    // Span 39; the factor is whatever Build derives, and each row must then read x * Factor, with
    // no slope along y.
    grid.Build(w, h, colors.data(), temps.data(), 20.0f, 59.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            EXPECT_FLOAT_EQ(grid.HeightAt(x, y), float(x) * grid.Factor()) << x << "," << y;
        }
    }
}

TEST(Map3DGrid, EveryPointTakesTheHeightAndColourOfItsImagePixel)
{
    Report r;
    const QImage picture = Picture(*r.ir);
    ASSERT_FALSE(picture.isNull());
    for (const bool area : {true, false}) {
        QSize size, colorSize;
        auto temps = r.map->GetAreaTemperatures(1, area, 1, &size);
        auto colors = r.map->GetAreaColors(1, area, 1, &colorSize);
        ASSERT_NE(temps, nullptr);
        ASSERT_NE(colors, nullptr);
        ASSERT_EQ(size, colorSize);
        // Min and max are taken over the data itself, so the lowest point's height is 0.
        float min = temps[0], max = temps[0];
        for (int i = 0; i < size.width() * size.height(); ++i) {
            min = std::min(min, temps[std::size_t(i)]);
            max = std::max(max, temps[std::size_t(i)]);
        }
        CHeightGrid grid;
        grid.Build(size.width(), size.height(), colors.get(), temps.get(), min, max);
        // The data of area 1 starts at image pixel (50, 60); the whole image's data is checked
        // from (0, 0).
        const QPoint origin = area ? QPoint(50, 60) : QPoint(0, 0);
        for (const QPoint g : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(3, size.height() - 1),
                               QPoint(size.width() / 2, size.height() / 3)}) {
            // Grid row 0 is the lowest image row of the area.
            const QPoint px(origin.x() + g.x(), origin.y() + size.height() - 1 - g.y());
            float t = 0;
            // The whole image is read with the image's own emissivity and distance, an area with
            // its rectangle's 0.95 and 1.0.
            const float e = area ? 0.95f : r.ir->m_fEmissivity;
            const float d = area ? 1.0f : r.ir->m_fDistance;
            r.ir->Image().GetPointTemp(px.x(), px.y(), e, d, 20, &t);
            EXPECT_FLOAT_EQ(grid.HeightAt(g.x(), g.y()), (t - min) * grid.Factor()) << area;
            const QRgb c = picture.pixel(px);
            // The colour of a grid point is the shown picture's pixel at the same place, as red,
            // green, blue.
            EXPECT_EQ(grid.ColorAt(g.x(), g.y()), (CHeightGrid::Color{std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)),
                                                                      std::uint8_t(qBlue(c))}))
                << area << " " << px.x() << "," << px.y();
        }
    }
}

// ---- drawing and handles

TEST(Map3DDraw, ASmallFrameGrowsTo600AndHandlesKeepTheSnapshotsAspect)
{
    Report r;
    // Drawing enlarges the 400 x 200 frame to 600 x 600, keeping its left and upper edges at 5000
    // and -100.
    DrawObject(*r.map);
    EXPECT_EQ(r.map->position, DocRect(5000, -700, 5600, -100)) << "600 x 600, upper edge kept";

    // A 300 x 200 snapshot: dragging keeps width / height at 1.5.
    GiveSnapshot(*r.map);
    // 1500 x 1000 already has the snapshot's 1.5 aspect, so each case starts from a frame in
    // proportion.
    r.map->position = DocRect(0, 0, 1500, 1000);
    struct Case {
        int handle;
        QPoint to;
        DocRect expected;
    };
    // Handle 4 to x 1800 gives width 1800 and height 1200, reaching down to -200. Handle 5 to
    // (3000, 1100): 3000 / 1100 is wider than 1.5, so the height follows as 2000. Handle 1 keeps
    // the corner (1500, 1000): width 1800, height 1200.
    const Case cases[] = {
        {4, {1800, 500}, {0, -200, 1800, 1000}},    // right edge: the height follows
        {6, {700, 1200}, {0, 0, 1800, 1200}},       // the edge at 1000: the width follows
        {5, {3000, 1100}, {0, 0, 3000, 2000}},      // corner, too wide: the height follows
        {5, {1600, 3000}, {0, 0, 4500, 3000}},      // corner, too tall: the width follows
        {1, {-300, -10}, {-300, -200, 1500, 1000}}, // the opposite corner stays
        {4, {30, 0}, {0, 0, 1500, 1000}},           // would leave 30 units: refused
        {6, {0, 20}, {0, 0, 1500, 1000}},           // would leave 20 units: refused
    };
    for (const Case& c : cases) {
        r.map->position = DocRect(0, 0, 1500, 1000);
        // kMoveNoUndo leaves the document's undo list alone, so the loop can reset position
        // freely.
        r.map->MoveHandleTo(c.handle, c.to, CDrawObj::kMoveNoUndo, &r.view);
        EXPECT_EQ(r.map->position, c.expected) << c.handle << " to " << c.to.x() << "," << c.to.y();
    }
    // Without a snapshot the base behaviour: any shape.
    r.map->m_bHasSnapshot = 0;
    r.map->position = DocRect(0, 0, 1500, 1000);
    // Without a snapshot the right edge moves alone: 3000 x 1000, aspect no longer kept.
    r.map->MoveHandleTo(4, {3000, 0}, CDrawObj::kMoveNoUndo, &r.view);
    EXPECT_EQ(r.map->position, DocRect(0, 0, 3000, 1000));
}

// A move repaints the object's painted area at its old and new places, so
// everything the map paints, its "NO.n" beside the frame included, must lie
// inside that area.
TEST(Map3DDraw, EverythingTheMapPaintsLiesInItsPaintedArea)
{
    Report r;
    ASSERT_TRUE(r.map->LinkToIR(1));
    GiveSnapshot(*r.map);
    // 1500 x 1000 units leaves room right of the frame for the number within the 800 x 600 image.
    r.map->position = DocRect(1000, -100, 2500, -1100);
    for (const bool numbers : {true, false}) {
        SCOPED_TRACE(numbers ? "numbers shown" : "numbers hidden");
        // The document's number setting is read by the map while drawing, so each pass draws with
        // or without "NO.1".
        r.doc.SetShowNumbers(numbers);
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        PageMapping mapping = PageMapping::ForZoom(1.0);
        // Document origin at the image's corner, so LPtoDP of the painted area matches the
        // drawing.
        mapping.windowOrigin = QPoint(0, 0);
        PageDC dc(painter, mapping);
        r.map->Draw(dc);
        // The area is mapped while the painter is still active; the painter then ends so every
        // pixel is written before being scanned.
        const QRectF area = dc.LPtoDP(r.view.PaintedArea(r.map));
        painter.end();
        // The bounding box of every pixel that is no longer gray.
        QRect painted;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != QColor(Qt::gray).rgb())
                    painted |= QRect(x, y, 1, 1);
        ASSERT_FALSE(painted.isEmpty());
        EXPECT_TRUE(area.toAlignedRect().contains(painted))
            << "painted " << painted.x() << "," << painted.y() << " " << painted.width() << "x" << painted.height()
            << " area " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
        // The number lies right of the frame: the area reaches past it only
        // while the number is shown.
        const QRectF frame = dc.LPtoDP(r.map->position);
        // The number lies more than 50 device pixels past the frame's right edge, so only a shown
        // number pushes the area that far.
        EXPECT_EQ(area.right() > frame.right() + 50, numbers);
    }
}

namespace {

// The program's answer to the properties dialog: the user pressed OK on a
// preview of the given size.
class PreviewOkEnvironment : public TestEnvironment {
public:
    // Stands in for the user: gives the map a snapshot of the preview's size, then answers OK.
    bool RunDialog(QDialog&) override
    {
        if (map != nullptr)
            GiveSnapshot(*map, snapshot.width(), snapshot.height());
        return true;
    }
    CDraw3DMap* map = nullptr;
    QSize snapshot;
};

// The first page of a PDF as a PDF reader shows it at dpi; null when it
// could not be read.
QImage PdfPage(const QString& pdf, const QString& prefix, int dpi)
{
    // Renders page 1 only at dpi into prefix.png; -singlefile keeps the page number out of the
    // file name.
    if (!pdf_test::RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                       QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix}))
        return {};
    // A failed run returns a null image above, which the caller checks.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The ink of a dark pen (or text) in the pixels of a rectangle.
bool DarkIn(const QImage& image, const QRect& area)
{
    // Clipped to the image first, so rectangles reaching past an edge read only existing pixels.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                return true;
    return false;
}

// Each of the four lines of a frame drawn at `frame` (device pixels) shows
// at a quarter, half and three quarters of its length.
void ExpectWholeOutline(const QImage& image, const QRect& frame, const char* where)
{
    for (const double f : {0.25, 0.5, 0.75}) {
        // Points at a quarter, half and three quarters of the width and height.
        const int x = frame.left() + int(frame.width() * f);
        const int y = frame.top() + int(frame.height() * f);
        // Each probe is 3 pixels across the line, allowing one pixel of rounding either way.
        EXPECT_TRUE(DarkIn(image, QRect(frame.left() - 1, y, 3, 1))) << where << ": left line at " << f;
        EXPECT_TRUE(DarkIn(image, QRect(frame.right() - 1, y, 3, 1))) << where << ": right line at " << f;
        EXPECT_TRUE(DarkIn(image, QRect(x, frame.top() - 1, 1, 3))) << where << ": upper line at " << f;
        EXPECT_TRUE(DarkIn(image, QRect(x, frame.bottom() - 1, 1, 3))) << where << ": lower line at " << f;
    }
}

class LabelledExport : public CWordExport {
public:
    void ExportImage(float l, float t, float w, float h, const QImage& picture, bool) override
    {
        places.push_back({l, t, w, h});
        pictures.push_back(picture);
    }
    void ExportText(const TextBox& box, const TextRunList& runs) override
    {
        QString text;
        for (const TextRun& run : runs.runs)
            text += run.text;
        texts.push_back({box, text});
    }
    // Records each outline with its pen weight in points.
    void ExportRectangle(float l, float t, float w, float h, float weight, COLORREF) override
    {
        frames.push_back({l, t, w, h, weight});
    }
    std::vector<std::array<float, 5>> frames;
    std::vector<std::array<float, 4>> places;
    std::vector<QImage> pictures;
    std::vector<std::pair<TextBox, QString>> texts;
};

} // namespace

// The properties' OK fits the frame to the preview's shape: a frame near
// the page's right or lower edge stays on the page with its "NO.n", and the
// page as printed and the word-processor export show the whole outline and
// the whole number.
TEST(Map3DDraw, AfterOkTheFrameAndItsNumberStayOnThePageWhole)
{
    struct Case {
        const char* what;
        QSize snapshot;
        int fromRight;  // the frame's left edge, from the page's right edge
        int fromBottom; // its lower edge, from the page's lower edge
        int width, height;
    };
    // Each case sets the preview's size, the frame's distance from the page's right and lower
    // edges, and its size before OK; the first two place the frame near an edge.
    const Case cases[] = {
        {"a wide preview near the right edge", {600, 200}, 3000, 3000, 1500, 2000},
        {"a tall preview near the lower edge", {200, 600}, 5000, 1500, 2500, 1000},
        {"a preview that fits", {300, 200}, 5000, 5000, 1500, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own environment, document and view, so nothing carries over between
        // cases.
        PreviewOkEnvironment env;
        CDI_RptDoc doc(&env, &RegistryWithMaps());
        DrawView view;
        doc.SetView(&view);
        doc.SetShowNumbers(true);
        auto image = std::make_unique<CDrawIR>(&view, DocRect(100, -200, 4000, -3100));
        image->SetNumber(1);
        ASSERT_TRUE(image->LoadIRFile(Fixture("k4_320.vni")));
        doc.AddNoUndo(std::move(image));
        const DocRect page = doc.PageArea().Normalized();
        const int left = page.right - c.fromRight;
        // page.top is the page's lower edge after Normalized, so lower is fromBottom units above
        // it.
        const int lower = page.top + c.fromBottom;
        auto* map = static_cast<CDraw3DMap*>(doc.AddNoUndo(
            std::make_unique<CDraw3DMap>(&view, DocRect(left, lower + c.height, left + c.width, lower))));
        view.RebuildIRObjects();
        ASSERT_TRUE(map->LinkToIR(1));
        env.map = map;
        env.snapshot = c.snapshot;
        // Installs the OpenGL map window's maker, so the properties command can open its dialog.
        UseMapViewFactory(&CGLMapWnd::Make);
        // Runs the dialog through env, which supplies the snapshot and presses OK.
        map->OnEditProperties();

        const DocRect frame = map->position.Normalized();
        // The frame's aspect matches the preview's within 0.01: 3, 1/3 or 1.5 here.
        EXPECT_NEAR(double(frame.Width()) / frame.Height(), double(c.snapshot.width()) / c.snapshot.height(), 0.01);
        EXPECT_EQ(frame.left, left) << "the left edge stays";
        EXPECT_EQ(frame.bottom, lower + c.height) << "the upper edge stays";
        // The number's area beside the frame; a zero width would mean no number is placed.
        const DocRect label = map->LabelArea().Normalized();
        ASSERT_GT(label.Width(), 0);
        EXPECT_LE(label.right, page.right) << "the number on the page";
        EXPECT_GE(frame.top, page.top) << "the lower edge on the page";

        // The page as printed into a PDF and shown by a PDF reader at 300 dpi,
        // its upper left corner at (0, 0).
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        {
            QPdfWriter writer(pdf);
            // The PDF is written at 1200 dpi but read back at 300, so coordinates below use a 300
            // dpi mapping.
            writer.setResolution(1200);
            ASSERT_TRUE(PrintPages(doc, writer, false));
        }
        const QImage printed = PdfPage(pdf, dir.filePath(QStringLiteral("page")), 300);
        ASSERT_FALSE(printed.isNull());
        PageMapping mapping = PageMapping::ForResolution(300);
        // page.bottom is the page's upper edge, so device (0, 0) is the page's upper left, as in
        // the PDF image.
        mapping.windowOrigin = QPoint(page.left, page.bottom);
        const QRect onPaper =
            QRectF(mapping.ToDevice(frame.left, frame.bottom), mapping.ToDevice(frame.right, frame.top)).toRect();
        ExpectWholeOutline(printed, onPaper, "printed");
        const QRect number = QRectF(mapping.ToDevice(label.left, label.bottom), mapping.ToDevice(label.right, label.top))
                                 .toAlignedRect();
        // The number's first 4 pixels are skipped so the frame's right line, close beside it,
        // cannot count as the number.
        EXPECT_TRUE(DarkIn(printed, number.adjusted(4, 0, 0, 0))) << "the number is printed";
        const QRect pageOnPaper =
            QRectF(mapping.ToDevice(page.left, page.bottom), mapping.ToDevice(page.right, page.top)).toRect();
        // A 4-pixel strip at the page's right edge must hold no ink from the frame or the number.
        EXPECT_FALSE(DarkIn(printed, QRect(pageOnPaper.right() - 3, 0, 4, printed.height())))
            << "nothing runs off the page";

        // The word-processor export: the picture at the frame, the outline a
        // rectangle of its own where the page draws it (a pen of one pixel,
        // 10.5 units, 0.75 pt: its middle half the rule inside the frame);
        // the number is a text of its own beside it, on the page.
        LabelledExport exporter;
        map->ExportToWord(exporter);
        ASSERT_EQ(exporter.pictures.size(), 1u);
        ASSERT_EQ(map->pen.widthX, 1);
        // Half the 10.5-unit pen, 5.25: the outline rectangle is inset by it on every side, so its
        // stroke's middle runs where the page draws its line.
        const float half = 10.5f / 2;
        ASSERT_EQ(exporter.frames.size(), 1u);
        // The upper edge is frame.bottom, so moving inward means subtracting half; width and
        // height lose a whole pen.
        EXPECT_EQ(exporter.frames[0], (std::array<float, 5>{float(frame.left) + half, float(frame.bottom) - half,
                                                             float(frame.Width()) - 2 * half,
                                                             float(frame.Height()) - 2 * half, 0.75f}));
        EXPECT_FLOAT_EQ(exporter.places[0][0], float(frame.left));
        EXPECT_LE(exporter.places[0][0] + exporter.places[0][2], float(page.right));
        ASSERT_EQ(exporter.texts.size(), 1u);
        EXPECT_EQ(exporter.texts[0].second, QStringLiteral("NO.1"));
        const CWordExport::TextBox& box = exporter.texts[0].first;
        // The number's text starts at or past the frame's right edge and ends on the page.
        EXPECT_GE(box.left, float(frame.right));
        EXPECT_LE(box.left + box.width, float(page.right));
        doc.SetView(nullptr);
    }
}

TEST(Map3DDraw, PopupMenuAndPropertiesCommand)
{
    Report r;
    r.view.Select(r.map);
    // With only the map selected its menu is entry 8.
    EXPECT_EQ(r.map->GetPopupMenuIndex(), 8);
    r.view.Select(r.ir, true);
    // Selecting the image with the second argument true, the map's answer becomes 0.
    EXPECT_EQ(r.map->GetPopupMenuIndex(), 0);
}

// ---- properties dialog

namespace {

// Opens the dialog on the map as the program would (shown, initialised),
// with the OpenGL window linked into the test.
struct OpenDialog {
    // Declared above dlg, so this runs before dlg is constructed and the dialog finds the map
    // window's maker already set.
    bool linked = (UseMapViewFactory(&CGLMapWnd::Make), true);
    C3DMapPropDlg dlg;
    explicit OpenDialog(CDraw3DMap* map)
    {
        // The map must be set before show, which the file's comment above calls initialising the
        // dialog.
        dlg.SetMapObject(map);
        dlg.show();
    }
    template <class T>
    T* Item(int id)
    {
        return dlg.GetDlgItemAs<T>(id);
    }
    void ChooseArea(int number)
    {
        auto* combo = Item<QComboBox>(C3DMapPropDlg::kIdAreaCombo);
        const int entry = combo->findText(QString::number(number));
        ASSERT_GE(entry, 0);
        combo->setCurrentIndex(entry);
        // setCurrentIndex alone never emits activated, which Qt sends only for user choices, so
        // the signal is emitted by hand as a click would.
        emit combo->activated(entry);
    }
};

} // namespace

TEST(Map3DDialog, WithoutImagesEverythingIsDisabledAndOkOnlyCloses)
{
    Report r(false);
    const QByteArray before = Record(*r.map);
    OpenDialog d(r.map);
    // Every input and OK itself are disabled when the document holds no image.
    for (const int id : std::initializer_list<int>{C3DMapPropDlg::kIdImageCombo, C3DMapPropDlg::kIdAreaCombo, C3DMapPropDlg::kIdRadioImage,
                         C3DMapPropDlg::kIdRotationX, C3DMapPropDlg::kIdRotationY, C3DMapPropDlg::kIdZoom,
                         C3DMapPropDlg::kIdColor, int(CDialog::kIdOk)})
        EXPECT_FALSE(d.dlg.GetDlgItem(id)->isEnabled()) << id;
    // Accepting the dialog directly, since its OK button is disabled.
    static_cast<QDialog&>(d.dlg).accept();
    EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
    // OK without images closes the dialog and writes nothing into the map.
    EXPECT_EQ(Record(*r.map), before);
}

TEST(Map3DDialog, AnAreaSetsTheZoomFromItsLongerSide)
{
    Report r;
    OpenDialog d(r.map);
    auto* images = d.Item<QComboBox>(C3DMapPropDlg::kIdImageCombo);
    ASSERT_EQ(images->count(), 1);
    EXPECT_EQ(images->currentText(), QStringLiteral("1"));
    // The dialog opens on the whole image, 318 x 238, with zoom 10.
    EXPECT_EQ(d.dlg.m_dataSize, QSize(318, 238)) << "the whole image first";
    EXPECT_EQ(d.Item<QDoubleSpinBox>(C3DMapPropDlg::kIdZoom)->value(), 10.0);
    // Rectangles 1 and 2 only; the empty rectangle 3 is not offered.
    EXPECT_EQ(d.Item<QComboBox>(C3DMapPropDlg::kIdAreaCombo)->count(), 2) << "non-empty rectangles";

    struct Case {
        int area;
        QSize size;
        double zoom;
    };
    // Area 1 (40 x 20) gives zoom 64, area 2 (10 x 10) gives zoom 100.
    for (const Case c : {Case{1, {40, 20}, 64}, Case{2, {10, 10}, 100}}) {
        d.ChooseArea(c.area);
        EXPECT_EQ(d.dlg.m_dataSize, c.size);
        EXPECT_EQ(d.dlg.m_fZoom, c.zoom);
        EXPECT_EQ(d.Item<QDoubleSpinBox>(C3DMapPropDlg::kIdZoom)->value(), c.zoom);
        // The preview's scale is the zoom times 0.1: 64 gives 6.4.
        EXPECT_FLOAT_EQ(d.dlg.Preview()->Scale(), float(c.zoom * 0.1));
        EXPECT_EQ(d.dlg.Preview()->Grid().Width(), c.size.width());
    }
    // The preview's events come back into the edits.
    d.dlg.OnPreviewChanged(CMapView::kRotationY, 10.0f);
    // A scale of 1.331 shows in the zoom edit as 13.31, ten times the scale.
    d.dlg.OnPreviewChanged(CMapView::kScale, 1.331f);
    // An event with code 2 is sent too; the checks below cover only the Y rotation and zoom edits.
    d.dlg.OnPreviewChanged(2, 99.0f);
    EXPECT_EQ(d.Item<QDoubleSpinBox>(C3DMapPropDlg::kIdRotationY)->value(), 10.0);
    EXPECT_NEAR(d.Item<QDoubleSpinBox>(C3DMapPropDlg::kIdZoom)->value(), 13.31, 1e-3);
}

TEST(Map3DDialog, CancelLeavesTheMapAndOkStoresTheSettings)
{
    Report r;
    ASSERT_TRUE(r.map->LinkToIR(1));
    // Values set on the map before opening, to see that the dialog starts from them.
    r.map->m_fRotX = 15;
    r.map->m_fZoom = 20;
    const QByteArray before = Record(*r.map);
    {
        OpenDialog d(r.map);
        EXPECT_EQ(d.Item<QDoubleSpinBox>(C3DMapPropDlg::kIdRotationX)->value(), 15.0) << "from the map";
        // Zoom 20 from the map gives preview scale 2.0.
        EXPECT_FLOAT_EQ(d.dlg.Preview()->Scale(), 2.0f);
        d.ChooseArea(1);
        d.Item<QDoubleSpinBox>(C3DMapPropDlg::kIdRotationY)->setValue(45);
        d.dlg.OnColorChosen(0x0000FF);
        EXPECT_TRUE(d.dlg.m_bModified);
        // Rejected after changes: the map's record must stay byte for byte as before.
        static_cast<QDialog&>(d.dlg).reject();
    }
    EXPECT_EQ(Record(*r.map), before);

    // A second dialog making the same choices, this time accepted.
    OpenDialog d(r.map);
    d.ChooseArea(1);
    d.Item<QDoubleSpinBox>(C3DMapPropDlg::kIdRotationY)->setValue(45);
    d.dlg.OnColorChosen(0x0000FF);
    static_cast<QDialog&>(d.dlg).accept();
    EXPECT_EQ(r.map->m_bLinked, 1);
    EXPECT_EQ(r.map->m_bAreaSelected, 1);
    EXPECT_EQ(r.map->m_nAreaNumber, 1);
    // The zoom stored is the one area 1 gave, 64, not the map's earlier 20.
    EXPECT_EQ(r.map->m_fZoom, 64.0f);
    EXPECT_EQ(r.map->m_fRotY, 45.0f);
    EXPECT_EQ(r.map->m_clrBack, 0x0000FFu);
    EXPECT_EQ(r.map->m_bChanged, 1);
    // The data size stored is area 1's, 40 x 20.
    EXPECT_EQ(r.map->m_nDataWidth, 40);
    EXPECT_EQ(r.map->m_nDataHeight, 20);
    // Offscreen there is no OpenGL context, so no snapshot is claimed.
    EXPECT_EQ(r.map->m_bHasSnapshot != 0, !r.map->m_snapshot.IsEmpty());
}

namespace {

// Records the messages' texts and the dialogs asked to run (none runs).
class ModuleEnvironment : public TextEnvironment {
public:
    // Counts each dialog asked for and answers cancel, so no dialog ever runs.
    bool RunDialog(QDialog&) override
    {
        ++dialogs;
        return false;
    }
    int dialogs = 0;
};

} // namespace

TEST(Map3DModule, AMissingOrBrokenModuleIsNamedWithWhereItWasLookedFor)
{
    QTemporaryDir empty;
    QTemporaryDir broken;
    // A file with the module's name that is not a shared object, so finding it succeeds and
    // loading it fails.
    QFile junk(QDir(broken.path()).filePath(QString::fromLatin1(kMapViewModuleName)));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared object");
    junk.close();
    struct Case {
        QStringList folders;
        QString says;
        QString names;
    };
    // The empty folder alone gives the not-found text naming the folder; with the broken folder
    // after it the load-failure text names the junk file's path.
    const Case cases[] = {
        {{empty.path()}, QStringLiteral("找不到三维图的显示模块"), empty.path()},
        {{empty.path(), broken.path()}, QStringLiteral("无法载入"), junk.fileName()},
        {{}, QStringLiteral("找不到三维图的显示模块"), QString::fromLatin1(kMapViewModuleName)},
    };
    for (const Case& c : cases) {
        QString why;
        // A failed lookup returns no factory and fills why.
        EXPECT_EQ(LoadMapViewFactory(c.folders, &why), nullptr);
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
        EXPECT_TRUE(why.contains(c.names)) << why.toStdString();
    }
}

TEST(Map3DModule, WithoutTheModuleThePropertiesCommandSaysWhyAndChangesNothing)
{
    // Clears any factory installed by earlier tests, so the lookup below looks for the module
    // itself.
    UseMapViewFactory(nullptr);
    QString why;
    ASSERT_EQ(MapViewFactory(&why), nullptr) << "no module beside the test program";

    ModuleEnvironment env;
    CDI_RptDoc doc{&env, &RegistryWithMaps()};
    DrawView view;
    doc.SetView(&view);
    auto* map = static_cast<CDraw3DMap*>(doc.AddNoUndo(std::make_unique<CDraw3DMap>(&view, DocRect(0, 0, 3000, -3000))));
    const QByteArray before = Record(*map);
    view.Select(map);
    // The command still reports 1 although nothing opens.
    EXPECT_EQ(map->DoCommand(CDraw3DMap::kCmdSettings, QString(), 0), 1);
    EXPECT_EQ(env.dialogs, 0);
    // The user sees exactly one message, the factory's own reason.
    EXPECT_EQ(env.texts, QStringList{why});
    EXPECT_EQ(Record(*map), before);
    // Nothing changed, so nothing is recorded for undo.
    EXPECT_FALSE(doc.CanUndo());
    doc.SetView(nullptr);
}

TEST(Map3DModule, ADialogWithoutThePreviewShowsWhyAndOkStoresNoPicture)
{
    // No factory, so the dialog builds without its preview.
    UseMapViewFactory(nullptr);
    QString why;
    ASSERT_EQ(MapViewFactory(&why), nullptr) << "no module beside the test program";
    Report r;
    C3DMapPropDlg dlg;
    dlg.SetMapObject(r.map);
    dlg.show();
    // Where the preview would be, a label shows the same reason the factory gave.
    auto* label = qobject_cast<QLabel*>(dlg.GetDlgItem(C3DMapPropDlg::kIdPreview));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), why);
    // Without a preview, the image and area settings still load the whole image's 318 x 238 data.
    EXPECT_EQ(dlg.m_dataSize, QSize(318, 238)) << "the settings still work";
    static_cast<QDialog&>(dlg).accept();
    // OK links the map to the image the dialog chose, image 1, though no snapshot could be made.
    EXPECT_EQ(r.map->m_bLinked, 1);
    EXPECT_EQ(r.map->m_bHasSnapshot, 0);
    EXPECT_TRUE(r.map->m_snapshot.IsEmpty());
}
