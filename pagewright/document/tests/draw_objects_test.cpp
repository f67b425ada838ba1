// The draw-object base, the rectangle shapes and the polygon: records,
// handles, cursors, hit tests, moving, colours and their undo records.
#include "test_support.h"

#include "document/page_dc.h"
#include "document/word_export.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace rpt_test;

namespace {

// Serializes the object through a fresh ArchiveWriter and returns the bytes, so tests can compare
// whole records as hex or byte for byte.
QByteArray Record(const CDrawObj& obj)
{
    platform::ArchiveWriter ar;
    obj.Serialize(ar);
    return ar.data();
}

// A white 200 x 200 image showing logical (0, 0) .. (2100, -2100) at 100 %.
struct Canvas {
    // The image is filled white before the painter begins on it; Done must be called before pixels
    // are read, because it ends the painter.
    Canvas() : image(200, 200, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    // Each call wraps the same painter at zoom 1.0, so several draws in one test land on one
    // image.
    PageDC Dc() { return PageDC(painter, PageMapping::ForZoom(1.0)); }
    QImage Done()
    {
        painter.end();
        return image;
    }
    // Pixel of a logical point.
    static QPoint At(int x, int y) { return {int(std::lround(x * 96.0 / 1008)), int(std::lround(-y * 96.0 / 1008))}; }
    // The image is declared before the painter, so the painter is destroyed first while the image
    // it paints on still exists.
    QImage image;
    QPainter painter;
};

// Counts pixels darker than mid-grey (qGray below 128), with both the right and bottom edges of
// the QRect included.
int DarkPixels(const QImage& image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}


// Test double whose property editor only counts its calls, so a test can see that OnOpen reaches
// it.
class PropertiesCounter : public CDrawObj {
public:
    using CDrawObj::CDrawObj;
    void OnEditProperties() override { ++opened; }
    int opened = 0;
};

} // namespace

TEST(DrawObj, DefaultsOfBothConstructors)
{
    const CDrawObj plain;
    EXPECT_EQ(plain.page, 1u);
    EXPECT_EQ(plain.penOn, 1);
    EXPECT_EQ(plain.pen, (LogPen{PS_INSIDEFRAME, 1, 1, 0}));
    EXPECT_EQ(plain.brushOn, 1);
    EXPECT_EQ(plain.brush, (LogBrush{BS_SOLID, 0xC0C0C0, 0}));
    EXPECT_EQ(plain.activeHandle, 1);
    EXPECT_EQ(plain.tableCell, 0u);
    EXPECT_EQ(plain.GetDocument(), nullptr);
    EXPECT_EQ(plain.GetView(), nullptr);
    EXPECT_EQ(plain.GetPopupMenuIndex(), 0);

    // With a view attached and a second page inserted, the placing constructor takes its page from
    // the view's current page.
    CDI_RptDoc doc;
    CountingView view;
    doc.SetView(&view);
    doc.InsertPage(0, QStringLiteral("Two"));
    const CDrawObj placed(&view, DocRect(1, 2, 3, 4));
    EXPECT_EQ(placed.page, 1u); // the current page
    EXPECT_EQ(placed.GetView(), &view);
    EXPECT_EQ(placed.position, DocRect(1, 2, 3, 4));
    // The view is detached before the view and the document go out of scope.
    doc.SetView(nullptr);
}

// The 56 bytes are four i32 coordinates (16), a u16 pen flag and four pen fields (18), a u16 brush
// flag and three brush fields (14), then page and tableCell as u32 (8).
TEST(DrawObj, BaseRecordIsFiftySixBytesAndReadsBack)
{
    CDrawObj obj(nullptr, DocRect(-5, 7000, 6000, -300));
    obj.pen = LogPen{PS_DASH, 2, 3, RGB(1, 2, 3)};
    obj.brushOn = 0;
    obj.brush = LogBrush{BS_HATCHED, RGB(4, 5, 6), 3};
    obj.page = 4;
    obj.tableCell = 1;
    Bytes want;
    want.i32(-5).i32(7000).i32(6000).i32(-300);
    // RGB(1, 2, 3) is written as 0x030201, with red in the low byte.
    want.u16(1).u32(PS_DASH).i32(2).i32(3).u32(0x030201);
    want.u16(0).u32(BS_HATCHED).u32(0x060504).i32(3);
    want.u32(4).u32(1);
    ASSERT_EQ(want.size(), 56);
    EXPECT_EQ(Record(obj).toHex(), want.data().toHex());

    // Reading sets the document first, widens the flags and leaves the view null.
    CDI_RptDoc doc;
    QByteArray bytes = want.data();
    // Offset 16 is the low byte of the pen flag, which follows the four 4-byte coordinates.
    bytes[16] = 2; // a pen flag of 2 stays 2
    // The reader carries the document's archive registry and the document itself, and the document
    // is what GetDocument returns after Serialize.
    platform::ArchiveReader ar(bytes, doc.Registry().ArchiveRegistry(), &doc);
    CDrawObj read;
    read.Serialize(ar);
    EXPECT_TRUE(ar.atEnd());
    EXPECT_EQ(read.GetDocument(), &doc);
    EXPECT_EQ(read.GetView(), nullptr);
    EXPECT_EQ(read.penOn, 2);
    EXPECT_EQ(read.position, obj.position);
    EXPECT_EQ(read.brush, obj.brush);
    // Writing the read object reproduces the edited bytes, so a pen flag of 2 survives a round
    // trip.
    EXPECT_EQ(Record(read), bytes);
}

TEST(DrawObj, HandlesRunClockwiseFromTheTopLeft)
{
    // Handle 0 and any handle past 8 (9 here) answer with the top-left corner, the same as handle
    // 1.
    const CDrawObj obj(nullptr, DocRect(1, 10, 4, 1)); // centre (2, 6): divisions truncate
    const QPoint want[] = {{1, 10}, {1, 10}, {2, 10}, {4, 10}, {4, 6}, {4, 1}, {2, 1}, {1, 1}, {1, 6}, {1, 10}};
    for (int h = 0; h <= 9; ++h)
        EXPECT_EQ(obj.GetHandle(h), want[h]) << h;
    // Only handles 1 to 8 are counted, even though 0 and 9 still return points.
    EXPECT_EQ(obj.GetHandleCount(), 8);
}

// The diagonal cursors of corners 1/5 and 3/7 swap when the rectangle is mirrored in exactly one
// direction and come back when it is mirrored in both; the edge cursors never change.
TEST(DrawObj, CursorsFollowTheMirroring)
{
    using C = HandleCursor;
    const struct {
        DocRect rect;
        C corner1, corner3;
    } cases[] = {
        {DocRect(0, 100, 100, 0), C::SizeNWSE, C::SizeNESW},  // as drawn on a page
        {DocRect(100, 100, 0, 0), C::SizeNESW, C::SizeNWSE},  // mirrored left-right
        {DocRect(0, 0, 100, 100), C::SizeNESW, C::SizeNWSE},  // mirrored top-bottom
        {DocRect(100, 0, 0, 100), C::SizeNWSE, C::SizeNESW},  // mirrored both ways
    };
    for (const auto& c : cases) {
        const CDrawObj obj(nullptr, c.rect);
        // Handles 0 and 10 lie outside 1 to 8 but still get handle 1's diagonal cursor, while 9
        // gets the I-beam.
        for (int h : {1, 5, 0, 10})
            EXPECT_EQ(obj.GetHandleCursor(h), c.corner1) << h;
        for (int h : {3, 7})
            EXPECT_EQ(obj.GetHandleCursor(h), c.corner3) << h;
        EXPECT_EQ(obj.GetHandleCursor(2), C::SizeNS);
        EXPECT_EQ(obj.GetHandleCursor(6), C::SizeNS);
        EXPECT_EQ(obj.GetHandleCursor(4), C::SizeWE);
        EXPECT_EQ(obj.GetHandleCursor(8), C::SizeWE);
        EXPECT_EQ(obj.GetHandleCursor(9), C::IBeam);
    }
}

TEST(DrawObj, MovingRecordsUndoUnlessUnchangedOrAsked)
{
    CDI_RptDoc doc;
    CountingView view;
    doc.SetView(&view);
    CDrawObj* obj = doc.AddNoUndo(std::make_unique<CDrawObj>(&view, DocRect(0, 100, 100, 0)));
    // Adding the object already invalidated the view, so the counter is reset and only the moves
    // are counted.
    view.invalidations = 0;
    // Moving to an identical rectangle invalidates nothing, records no undo step and leaves the
    // document unmodified.
    obj->MoveTo(DocRect(0, 100, 100, 0), 0, &view);
    EXPECT_EQ(view.invalidations, 0);
    EXPECT_EQ(doc.GetUndoCount(), 0);
    EXPECT_FALSE(doc.IsModified());

    obj->MoveTo(DocRect(10, 100, 100, 0), CDrawObj::kMoveNoUndo, &view);
    // A real move invalidates the view twice, and kMoveNoUndo keeps the undo count at zero.
    EXPECT_EQ(view.invalidations, 2);
    EXPECT_EQ(doc.GetUndoCount(), 0);
    // Even with a null view the move reaches the document's view, and without kMoveNoUndo it
    // records exactly one undo step.
    obj->MoveTo(DocRect(20, 100, 100, 0), 0, nullptr);
    EXPECT_EQ(view.invalidations, 4); // through the document
    EXPECT_EQ(doc.GetUndoCount(), 1);

    // A handle dragged past the opposite edge mirrors the rectangle.
    obj->MoveHandleTo(3, QPoint(-50, 100), CDrawObj::kMoveNoUndo, &view);
    // Handle 3 is the top-right corner, so x = -50 moves only the right edge, which leaves right
    // below left.
    EXPECT_EQ(obj->position, DocRect(20, 100, -50, 0));
    EXPECT_EQ(obj->activeHandle, 3);
    // An out-of-range handle number leaves the position unchanged.
    obj->MoveHandleTo(42, QPoint(999, 999), CDrawObj::kMoveNoUndo, &view);
    EXPECT_EQ(obj->position, DocRect(20, 100, -50, 0));
    doc.SetView(nullptr);
}

TEST(DrawObj, ColoursAndWidths)
{
    CDrawObj obj(nullptr, DocRect(0, 0, 1, 1));
    // 0xFFFFFFFF as the fill colour turns the brush off but is still stored, and a real colour
    // turns the brush back on.
    obj.SetFillColor(0xFFFFFFFF);
    EXPECT_EQ(obj.brushOn, 0);
    EXPECT_EQ(obj.brush.color, 0xFFFFFFFFu);
    EXPECT_EQ(obj.GetFillColor(), 0xFFFFFFFFu);
    obj.SetFillColor(RGB(1, 2, 3));
    EXPECT_EQ(obj.brushOn, 1);

    obj.pen.color = RGB(9, 9, 9);
    // For the line, 0xFFFFFFFF turns the pen off but keeps the previous colour, unlike
    // SetFillColor.
    obj.SetLineColor(0xFFFFFFFF);
    EXPECT_EQ(obj.penOn, 0);
    EXPECT_EQ(obj.pen.color, RGB(9, 9, 9));
    // Width 0 turns the pen off; a positive width sets both widthX and widthY and turns the pen
    // on.
    obj.SetLineWidth(0);
    EXPECT_EQ(obj.pen.widthX, 0);
    EXPECT_EQ(obj.penOn, 0);
    obj.SetLineWidth(3);
    EXPECT_EQ(obj.pen.widthY, 3);
    EXPECT_EQ(obj.penOn, 1);
    obj.SetLineColorRaw(0xFFFFFFFF);
    EXPECT_EQ(obj.penOn, 0);

    obj.brush.color = 0x010101;
    obj.pen.color = 0x123456;
    // Each colour is XORed with 0xFFFFFF, so 0x010101 becomes 0xFEFEFE; the fill, which was on,
    // goes off here and comes back on with the second call.
    obj.InvertColors();
    EXPECT_EQ(obj.brush.color, 0xFEFEFEu);
    EXPECT_EQ(obj.brushOn, 0);
    EXPECT_EQ(obj.pen.color, 0x123456u ^ 0xFFFFFF);
    obj.InvertColors();
    EXPECT_EQ(obj.brushOn, 1);
}

TEST(DrawObj, HitTestFindsTheBodyOrOnlyTheHandlesWhenSelected)
{
    CDrawObj obj(nullptr, DocRect(0, 1000, 2000, 0));
    CountingView view; // 100 %: a handle's box is 3 pixels, about 31 units, around it
    // The body hit includes the left and top edges but excludes the right and bottom ones.
    EXPECT_EQ(obj.HitTest(QPoint(0, 1000), &view, false, 0), 1);
    EXPECT_EQ(obj.HitTest(QPoint(1999, 1), &view, false, 0), 1);
    EXPECT_EQ(obj.HitTest(QPoint(2000, 500), &view, false, 0), 0); // right edge excluded
    EXPECT_EQ(obj.HitTest(QPoint(500, 0), &view, false, 0), 0);    // bottom edge excluded
    EXPECT_EQ(obj.HitTest(QPoint(1000, 500), &view, true, 0), 0);  // the body does not count
    // (5, 995) lies within the roughly 31-unit box of handle 1 at (0, 1000).
    EXPECT_EQ(obj.HitTest(QPoint(5, 995), &view, true, 0), 1);
    // (2010, 510) is within the box of handle 4, the middle of the right edge at (2000, 500).
    EXPECT_EQ(obj.HitTest(QPoint(2010, 510), &view, true, 0), 4);
    // 40 units from handle 6 at (1000, 0) is outside its box, and in selected mode the body no
    // longer counts.
    EXPECT_EQ(obj.HitTest(QPoint(1000, 40), &view, true, 0), 0);
    // With no view the handle at (1000, 0) is still found 10 units away.
    EXPECT_EQ(obj.HitTest(QPoint(1000, 10), nullptr, true, 0), 6);
}

TEST(DrawObj, IntersectionNormalisesBothRectangles)
{
    CDrawObj obj(nullptr, DocRect(100, 0, 0, 100)); // mirrored both ways
    // Both rectangles are normalised first, so a mirrored object still overlaps rectangles given
    // in either orientation.
    EXPECT_TRUE(obj.Intersects(DocRect(50, 60, 51, 61)));
    EXPECT_TRUE(obj.Intersects(DocRect(150, 150, 50, 50)));
    // The probe shares only the line x = 100 with the object, and touching is not overlap.
    EXPECT_FALSE(obj.Intersects(DocRect(100, 50, 101, 51))); // touching only
    EXPECT_FALSE(obj.Intersects(DocRect(50, 50, 50, 60)));   // empty
}

// Placing inside the page: moved the least, shrunk about the upper left
// corner with its shape kept when larger, normalised either way.
TEST(Geometry, KeptInsideMovesTheLeastAndShrinksKeepingTheShape)
{
    // In this y-up space the page spans y -10105 to -105, 10000 units tall, and is 8000 units
    // wide.
    const DocRect page(0, -10105, 8000, -105);
    struct Case {
        const char* what;
        DocRect in;
        DocRect out;
    };
    // Shrinking scales the other side by the same factor: 16000 x 2000 becomes 8000 x 1000 with
    // its top kept, and 1000 x 20000 becomes 500 x 10000.
    const Case cases[] = {
        {"inside: as it was", {1000, -200, 3000, -1200}, {1000, -1200, 3000, -200}},
        {"off the right edge", {7000, -200, 9000, -1200}, {6000, -1200, 8000, -200}},
        {"off the left and the top", {-500, 100, 500, -900}, {0, -1105, 1000, -105}},
        {"off the bottom", {1000, -9500, 2000, -11500}, {1000, -10105, 2000, -8105}},
        {"wider than the page", {4000, -1000, 20000, -3000}, {0, -2000, 8000, -1000}},
        {"taller than the page", {100, -105, 1100, -20105}, {100, -10105, 600, -105}},
        {"both, off the page", {-9000, 9000, 39000, -15000}, {0, -4105, 8000, -105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeptInside(c.in, page), c.out);
    }
    // No page to keep to: the rectangle as it was.
    EXPECT_EQ(KeptInside(DocRect(5, 9, 1, 3), DocRect()), DocRect(1, 3, 5, 9));
}

TEST(DrawObj, TrackerInvertsOneSquarePerHandle)
{
    // At 96/1008 pixels per unit, 420..1680 maps to pixels 40..160 of the canvas.
    CDrawObj obj(nullptr, DocRect(420, -420, 1680, -1680));
    Canvas normal;
    PageDC dc0 = normal.Dc();
    // The normal state draws no tracker at all.
    obj.DrawTracker(dc0, CDrawObj::normal);
    EXPECT_EQ(DarkPixels(normal.Done(), QRect(0, 0, 200, 200)), 0);

    Canvas selected;
    PageDC dc1 = selected.Dc();
    obj.DrawTracker(dc1, CDrawObj::selected);
    const QImage image = selected.Done();
    // The centre pixel of each of the eight handles turns dark on the white image.
    for (int h = 1; h <= 8; ++h) {
        const QPoint p = Canvas::At(obj.GetHandle(h).x(), obj.GetHandle(h).y());
        EXPECT_LT(qGray(image.pixel(p)), 128) << h;
    }
    // Logical 1050 maps to pixel 100, the middle of the object.
    EXPECT_EQ(qGray(image.pixel(Canvas::At(1050, -1050))), 255); // the inside is untouched
}

TEST(DrawObj, OpenEditsThePropertiesAndDoCommandRecordsAChange)
{
    CDI_RptDoc doc;
    CountingView view;
    doc.SetView(&view);
    // The cast holds because a PropertiesCounter was added; AddNoUndo returns it as the base type.
    auto* obj = static_cast<PropertiesCounter*>(doc.AddNoUndo(std::make_unique<PropertiesCounter>(&view, DocRect())));
    // Opening the object calls the overridden OnEditProperties exactly once.
    obj->OnOpen(&view);
    EXPECT_EQ(obj->opened, 1);
    // The base class Clone returns null rather than making a copy.
    EXPECT_EQ(obj->Clone(&doc), nullptr);
    // kFormatCommand returns 1 and records one undo step, which also marks the document modified.
    EXPECT_EQ(obj->DoCommand(CDrawObj::kFormatCommand, QStringLiteral("3"), 12), 1);
    EXPECT_EQ(doc.GetUndoCount(), 1);
    EXPECT_TRUE(doc.IsModified());
    // g_dragHandle is global, so it is set beforehand to prove that Remove resets it to 0.
    g_dragHandle = 5;
    doc.Remove(obj);
    obj->Remove();
    EXPECT_EQ(g_dragHandle, 0);
    doc.SetView(nullptr);
}

TEST(DrawObj, ColourTableInversion)
{
    const QByteArray withTable = "{\\rtf1{\\colortbl;\\red0\\green128\\blue255;\\red10\\green20\\blue30;}\\pard\\cf1 x}";
    // Each channel becomes 255 minus itself (0 to 255, 128 to 127, 10 to 245), and a space is
    // written after the colortbl word.
    const QByteArray inverted = InvertRtfColorTable(withTable);
    EXPECT_EQ(inverted,
              QByteArray("{\\rtf1{\\colortbl ;\\red255\\green127\\blue0;\\red245\\green235\\blue225;}\\pard\\cf1 x}"));
    // A second inversion restores the values, while the inserted space stays.
    EXPECT_EQ(InvertRtfColorTable(inverted), "{\\rtf1{\\colortbl ;\\red0\\green128\\blue255;\\red10\\green20\\blue30;}\\pard\\cf1 x}");

    const QByteArray plain = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\f0 text}";
    // Without a colour table, one is inserted with a single white entry, and cf1 is added after
    // the first pard.
    EXPECT_EQ(InvertRtfColorTable(plain),
              QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green255\\blue255;}\\pard\\cf1\\f0 text}"));
    // Text with no pard gives a null array rather than an edited copy.
    EXPECT_TRUE(InvertRtfColorTable("{\\rtf1 no paragraph}").isNull());

    CDrawObj obj;
    obj.InvertColorTable(); // empty store: nothing
    EXPECT_EQ(obj.GetTextStore()->GetLength(), 0u);
    obj.GetTextStore()->Assign(withTable);
    // Two inversions restore the table; the store keeps a trailing NUL and its position is back at
    // 0.
    obj.InvertColorTable();
    obj.InvertColorTable();
    EXPECT_EQ(obj.GetTextStore()->ToByteArray(),
              QByteArray("{\\rtf1{\\colortbl ;\\red0\\green128\\blue255;\\red10\\green20\\blue30;}\\pard\\cf1 x}") +
                  QByteArray(1, '\0'));
    EXPECT_EQ(obj.GetTextStore()->GetPosition(), 0u);
}

TEST(DrawRect, RecordAndConstructorDefaults)
{
    CDrawRect rect(nullptr, DocRect(10, 20, 30, 40));
    // The rectangle constructor turns the brush off while the pen stays on.
    EXPECT_EQ(rect.brushOn, 0);
    EXPECT_EQ(rect.penOn, 1);
    EXPECT_EQ(rect.shape, CDrawRect::rectangle);
    EXPECT_EQ(rect.arrowStyle, 2);
    EXPECT_EQ(rect.roundness, QPoint(16, 16));
    rect.shape = CDrawRect::arrow;
    // Roundness values outside 16 bits are still written whole as i32.
    rect.roundness = QPoint(-1, 70000);
    rect.arrowStyle = 3;
    Bytes want;
    // The 56-byte base record is followed by a u16 shape and three i32 values: 56 + 2 + 12 = 70.
    want.baseRecord(DocRect(10, 20, 30, 40), 0).u16(4).i32(-1).i32(70000).i32(3);
    EXPECT_EQ(Record(rect).toHex(), want.data().toHex());
    EXPECT_EQ(want.size(), 70);
}

TEST(DrawRect, HandlesByShape)
{
    CDrawRect rect(nullptr, DocRect(0, 1000, 2000, 0));
    const struct {
        int shape;
        int count;
    } counts[] = {{0, 8}, {1, 9}, {2, 8}, {3, 2}, {4, 2}, {7, 8}};
    for (const auto& c : counts) {
        rect.shape = c.shape;
        EXPECT_EQ(rect.GetHandleCount(), c.count) << c.shape;
    }
    rect.shape = CDrawRect::line;
    // For a line, handle 2 is the second point, the right and bottom coordinates.
    EXPECT_EQ(rect.GetHandle(2), QPoint(2000, 0));
    // A line's handle 2 borrows the cursor of the box's handle 5.
    EXPECT_EQ(rect.GetHandleCursor(2), rect.CDrawObj::GetHandleCursor(5));
    // Handle 2 moves only right and bottom, and handle 1 moves only left and top.
    rect.MoveHandleTo(2, QPoint(50, 60), CDrawObj::kMoveNoUndo, nullptr);
    EXPECT_EQ(rect.position, DocRect(0, 1000, 50, 60));
    rect.MoveHandleTo(1, QPoint(-5, -6), CDrawObj::kMoveNoUndo, nullptr);
    EXPECT_EQ(rect.position, DocRect(-5, -6, 50, 60));

    rect.shape = CDrawRect::roundRectangle;
    rect.position = DocRect(0, 1000, 2000, 0);
    rect.roundness = QPoint(400, 200);
    // Handle 9 sits at right minus half the roundness and top minus half: 2000 - 200 = 1800, 1000
    // - 100 = 900.
    EXPECT_EQ(rect.GetHandle(9), QPoint(1800, 900));
    EXPECT_EQ(rect.GetHandleCursor(9), HandleCursor::SizeAll);
}

TEST(DrawRect, DraggingTheCornerHandleSetsTheRoundness)
{
    CDI_RptDoc doc;
    CountingView view;
    doc.SetView(&view);
    auto* rect = static_cast<CDrawRect*>(doc.AddNoUndo(std::make_unique<CDrawRect>(&view, DocRect(0, 1000, 2000, 0))));
    rect->shape = CDrawRect::roundRectangle;
    view.Select(rect);
    const struct {
        QPoint to;
        QPoint roundness;
    } cases[] = {
        {QPoint(1800, 900), QPoint(400, 200)},
        {QPoint(100, 100), QPoint(2000, 1000)}, // below the middle: the largest corner
        {QPoint(5000, 5000), QPoint(2, 2)},     // past the outer edge: the smallest
        {QPoint(1500, 700), QPoint(1000, 600)},
    };
    for (const auto& c : cases) {
        // Roundness is twice the distance from the right and top edges, limited to the box: (1500,
        // 700) gives (1000, 600), (100, 100) caps at (2000, 1000), and points outside clamp to (2,
        // 2).
        rect->MoveHandleTo(9, c.to, 0, &view);
        EXPECT_EQ(rect->roundness, c.roundness) << c.to.x();
    }
    // Each of the four drags records its own undo step, and the box itself is never moved.
    EXPECT_EQ(doc.GetUndoCount(), 4);
    EXPECT_EQ(rect->position, DocRect(0, 1000, 2000, 0));
    doc.OnEditUndo();
    // One undo restores the roundness from before the last drag, (2, 2).
    EXPECT_EQ(static_cast<CDrawRect*>(doc.GetObjects()[0])->roundness, QPoint(2, 2));
    doc.SetView(nullptr);
}

TEST(DrawRect, PenWidthsAndArrowHeads)
{
    // Negative widths keep their sign, and the largest int saturates rather than overflowing.
    EXPECT_EQ(ScaledPenWidth(1), 10);
    EXPECT_EQ(ScaledPenWidth(3), 31);
    EXPECT_EQ(ScaledPenWidth(-2), -21);
    EXPECT_EQ(ScaledPenWidth(0x7FFFFFFF), 0x7FFFFFFF); // saturates

    // Point 0 is the tip at the second argument, points 1 and 2 are the barbs, and point 3 is the
    // middle of the base.
    const ArrowHead head = ComputeArrowHead(QPoint(1000, 0), QPoint(0, 0), 10);
    EXPECT_EQ(head[0], QPoint(0, 0));
    // The default pen gives a head 97 units long, 30 degrees each side.
    EXPECT_EQ(head[1], QPoint(84, 48));
    EXPECT_EQ(head[2], QPoint(84, -48));
    EXPECT_EQ(head[3], QPoint(84, 0));
    // With equal end points the head collapses onto that point.
    const ArrowHead degenerate = ComputeArrowHead(QPoint(5, 5), QPoint(5, 5), 10);
    EXPECT_EQ(degenerate[3], QPoint(5, 5));
}

TEST(DrawRect, IntersectionByShape)
{
    CDrawRect line(nullptr, DocRect(0, 0, 1000, 0)); // zero height
    line.shape = CDrawRect::line;
    // A zero-height line still hits within a 10-unit band: y 5..8 hits, y 20..30 does not.
    EXPECT_TRUE(line.Intersects(DocRect(500, 5, 510, 8)));
    EXPECT_FALSE(line.Intersects(DocRect(500, 20, 510, 30)));
    line.position = DocRect(0, 1000, 1000, 0); // diagonal, band of 10 units each side
    EXPECT_TRUE(line.Intersects(DocRect(500, 505, 501, 506)));
    EXPECT_FALSE(line.Intersects(DocRect(500, 530, 501, 531)));
    line.shape = CDrawRect::arrow;
    // The arrow is tested as its line from (0, 1000) to (1000, 0), which passes (100, 900); (100,
    // 100) is far from it.
    EXPECT_TRUE(line.Intersects(DocRect(100, 905, 101, 906)));
    EXPECT_FALSE(line.Intersects(DocRect(100, 100, 101, 101)));

    CDrawRect ellipse(nullptr, DocRect(0, 1000, 1000, 0));
    ellipse.shape = CDrawRect::ellipse;
    EXPECT_TRUE(ellipse.Intersects(DocRect(500, 500, 501, 501)));
    // (20, 980) lies inside the bounding box but outside the ellipse.
    EXPECT_FALSE(ellipse.Intersects(DocRect(20, 980, 21, 981)));
    ellipse.shape = CDrawRect::roundRectangle;
    ellipse.roundness = QPoint(400, 400);
    // With roundness 400, the rounded corner misses (10, 990), while the plain rectangle below
    // hits it.
    EXPECT_FALSE(ellipse.Intersects(DocRect(10, 990, 11, 991)));
    EXPECT_TRUE(ellipse.Intersects(DocRect(500, 990, 501, 991)));
    ellipse.shape = CDrawRect::rectangle;
    EXPECT_TRUE(ellipse.Intersects(DocRect(10, 990, 11, 991)));
    // An unknown shape number intersects nothing.
    ellipse.shape = 9;
    EXPECT_FALSE(ellipse.Intersects(DocRect(500, 500, 501, 501)));
}

TEST(DrawRect, ArrowHeadsStandWhereTheStyleSays)
{
    // From the first point (200, -1000) to the second (1800, -1000).
    const auto darkNear = [](const QImage& image, int x) {
        const QPoint p = Canvas::At(x, -1000);
        // Samples two 5 x 2 pixel strips just above and just below the line near x, where only the
        // barbs of a head can reach.
        return DarkPixels(image, QRect(p.x() - 2, p.y() - 3, 5, 2)) + DarkPixels(image, QRect(p.x() - 2, p.y() + 2, 5, 2));
    };
    const struct {
        int style;
        bool atFirst, atSecond;
    } cases[] = {{1, false, true}, {2, true, false}, {3, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        CDrawRect arrow(nullptr, DocRect(200, -1000, 1800, -1000));
        arrow.shape = CDrawRect::arrow;
        arrow.arrowStyle = c.style;
        Canvas canvas;
        PageDC dc = canvas.Dc();
        arrow.Draw(dc);
        const QImage image = canvas.Done();
        EXPECT_EQ(darkNear(image, 270) > 0, c.atFirst) << c.style;
        EXPECT_EQ(darkNear(image, 1730) > 0, c.atSecond) << c.style;
        // Whatever the style, the shaft is drawn through the middle.
        EXPECT_GT(DarkPixels(image, QRect(Canvas::At(1000, -1000) - QPoint(0, 1), QSize(1, 3))), 0);
    }

    // Shorter than 5 units both ways: nothing at all.
    CDrawRect tiny(nullptr, DocRect(1000, -1000, 1004, -1004));
    tiny.shape = CDrawRect::arrow;
    Canvas canvas;
    PageDC dc = canvas.Dc();
    tiny.Draw(dc);
    EXPECT_EQ(DarkPixels(canvas.Done(), QRect(0, 0, 200, 200)), 0);
}

TEST(DrawRect, ShapesThatCannotMakeTheirPenDrawNothing)
{
    CDrawRect rect(nullptr, DocRect(200, -200, 1800, -1800));
    // An unknown pen style, and then a pattern brush lacking its pattern, each leave the canvas
    // untouched.
    rect.pen.style = 42;
    Canvas canvas;
    PageDC dc = canvas.Dc();
    rect.Draw(dc);
    rect.pen.style = PS_SOLID;
    rect.brushOn = 1;
    rect.brush.style = 3; // a pattern brush without its pattern
    rect.Draw(dc);
    EXPECT_EQ(DarkPixels(canvas.Done(), QRect(0, 0, 200, 200)), 0);
}

TEST(DrawRect, WordExportOfRectanglesLinesAndArrows)
{
    const struct {
        int shape;
        int style;
        const char* call;
    } cases[] = {
        {0, 2, "rect 15.25,34.75 9.5x9.5 0.75 255"}, // the outline's middle, half its rule inside
        {1, 2, nullptr},
        {2, 2, nullptr},
        {3, 2, "line 10,20 30,40 0.75 255"},
        {4, 1, "arrow 10,20 30,40 0.75 255 111 222"},
        {4, 2, "arrow 10,20 30,40 0.75 255 222 111"},
        {4, 3, "arrow 10,20 30,40 0.75 255 222 222"},
        {4, 0, "arrow 10,20 30,40 0.75 255 111 111"},
    };
    for (const auto& c : cases) {
        CDrawRect rect(nullptr, DocRect(10, 20, 30, 40));
        rect.shape = c.shape;
        rect.arrowStyle = c.style;
        rect.pen.color = 255;
        RecordingExport exporter;
        rect.ExportToWord(exporter);
        // Shapes 1 and 2 emit no call, and for arrows the two trailing values trade places between
        // styles 1 and 2 and are equal for 3 and 0.
        EXPECT_EQ(exporter.calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList()) << c.shape;
    }
}

TEST(DrawPoly, RecordHandlesAndMoving)
{
    CDrawPoly poly(nullptr, DocRect(0, 0, 0, 0));
    EXPECT_EQ(poly.brushOn, 0);
    // The repeated point (100, 0) is dropped, leaving three points.
    for (QPoint p : {QPoint(0, 0), QPoint(100, 0), QPoint(100, 0), QPoint(50, -80)})
        poly.AddPoint(p, nullptr);
    EXPECT_EQ(poly.points.size(), 3u);
    // Capacity starts at 10 regardless of the point count.
    EXPECT_EQ(poly.pointCapacity, 10);
    EXPECT_EQ(poly.position, DocRect(0, -80, 100, 0)); // left, smallest y, right, largest y
    EXPECT_EQ(poly.GetHandleCount(), 3);
    EXPECT_EQ(poly.GetHandle(2), QPoint(100, 0));
    // The polygon's handles are its points, and handle 1 shows the plain arrow cursor.
    EXPECT_EQ(poly.GetHandleCursor(1), HandleCursor::Arrow);

    Bytes want;
    // After the base record come a u16 point count, a u16 capacity and an i32 pair per point.
    want.baseRecord(DocRect(0, -80, 100, 0), 0, 0, 0).u16(3).u16(10);
    want.i32(0).i32(0).i32(100).i32(0).i32(50).i32(-80);
    EXPECT_EQ(Record(poly).toHex(), want.data().toHex());

    // Only the offset of left and top counts, (+10, +20) here; the target's size is ignored.
    poly.MoveTo(DocRect(10, -60, 500, 700), CDrawObj::kMoveNoUndo, nullptr); // translated only
    EXPECT_EQ(poly.points, (std::vector<QPoint>{{10, 20}, {110, 20}, {60, -60}}));
    // Handle 3 moves the third point, and the bounding box is recomputed around the new points.
    poly.MoveHandleTo(3, QPoint(60, -200), 0, nullptr);
    EXPECT_EQ(poly.position, DocRect(10, -200, 110, 20));
    // A handle past the point count changes nothing.
    poly.MoveHandleTo(7, QPoint(1, 1), 0, nullptr);
    EXPECT_EQ(poly.points.size(), 3u);

    EXPECT_TRUE(poly.Intersects(DocRect(55, -10, 65, 0)));
    // (12, -190) is inside the bounding box but outside the triangle, so the test follows the
    // polygon itself.
    EXPECT_FALSE(poly.Intersects(DocRect(12, -190, 14, -188)));
    // A polygon with no points intersects nothing.
    EXPECT_FALSE(CDrawPoly().Intersects(DocRect(0, 0, 10, 10)));
}

TEST(DrawPoly, CloneCopiesIntoTheDocumentWithUndo)
{
    CDI_RptDoc doc;
    CountingView view;
    doc.SetView(&view);
    auto* poly = static_cast<CDrawPoly*>(doc.AddNoUndo(std::make_unique<CDrawPoly>(&view, DocRect())));
    for (QPoint p : {QPoint(0, 0), QPoint(100, 0), QPoint(50, -80)})
        poly->AddPoint(p, &view);
    poly->pen.color = RGB(7, 8, 9);
    poly->brushOn = 1;
    // Counted after the points are added, so only the clone's own undo step is measured.
    const int steps = doc.GetUndoCount();
    // Cloning into the document appends the copy, selects it in the view and records one undo
    // step; its record matches the source.
    CDrawObj* copy = poly->Clone(&doc);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(doc.GetObjects().back(), copy);
    EXPECT_EQ(view.GetSelection(), std::vector<CDrawObj*>{copy});
    EXPECT_EQ(doc.GetUndoCount(), steps + 1);
    EXPECT_EQ(Record(*copy), Record(*poly));

    // With no document, Clone returns a detached copy that the caller holds in a unique_ptr.
    std::unique_ptr<CDrawObj> loose(poly->Clone(nullptr));
    EXPECT_EQ(Record(*loose), Record(*poly));
    doc.SetView(nullptr);
}
