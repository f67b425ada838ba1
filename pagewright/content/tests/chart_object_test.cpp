// The line-profile and histogram charts on a report: records, sampling of
// the linked image, drawing rules, the cursor, commands and the export.
#include "chart_test_support.h"
#include "run_to_end.h"
#include "test_path.h"

#include "content/draw_time_profile.h"

#include "irimage/temperature_text.h"
#include "platform/archive_reader.h"

#include <array>
#include <cmath>

#include <QJsonDocument>

using namespace chart_test;
using object_test::ReadFile;
using object_test::RecordOf;

namespace {

// Deserializes a record into obj through an archive reader bound to the test registry. The
// truncated-record test shows that short input throws platform::ArchiveError.
template <class T>
void ReadRecord(const QByteArray& bytes, T& obj)
{
    platform::ArchiveReader reader(bytes, Registry().ArchiveRegistry());
    obj.Serialize(reader);
}

// Collects each exported picture and its box, and ignores the border flag, so tests can check
// picture sizes and placement without writing a document.
class PictureExporter : public CWordExport {
public:
    void ExportImage(float left, float top, float width, float height, const QImage& picture, bool border) override
    {
        boxes.push_back({left, top, width, height});
        pictures.push_back(picture);
        (void)border;
    }
    std::vector<std::array<float, 4>> boxes;
    std::vector<QImage> pictures;
};

} // namespace

// The stored record must decode to exactly these fields, and writing the object again must
// reproduce the same bytes. Any change to field order or width breaks both halves. A line cursor
// of -1.0 is the value an unshown line carries, as in the sampling test.
TEST(ChartRecords, ProfileEqualsTheGoldenBytesAndReadsBack)
{
    const QByteArray golden = ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/profile.bin"));
    ASSERT_FALSE(golden.isEmpty());
    CDrawProfile read;
    ReadRecord(golden, read);
    EXPECT_EQ(read.position, DocRect(1000, -1000, 4000, -2500));
    EXPECT_EQ(read.page, 2u);
    EXPECT_EQ(read.m_nIRNumber, 3);
    EXPECT_EQ(read.m_bGrid, 0);
    EXPECT_EQ(read.m_nAlignment, 1);
    EXPECT_EQ(read.m_nScaleMode, 2);
    EXPECT_EQ(read.m_fCustomMax, 120.25f);
    EXPECT_EQ(read.m_fCustomMin, -5.5f);
    EXPECT_EQ(read.m_clrDivider, 0xFF0000u);
    EXPECT_EQ(read.m_fCursor, 0.25f);
    EXPECT_EQ(read.m_clrText, 0x0000FFu);
    EXPECT_EQ(read.m_lines[3].shown, 1);
    EXPECT_EQ(read.m_lines[2].shown, 0);
    EXPECT_EQ(read.m_clrLine[3], 0x800080u);
    EXPECT_EQ(read.m_fLineCursor[3], 0.75f);
    EXPECT_EQ(read.m_fLineCursor[1], -1.0f);
    EXPECT_EQ(RecordOf(read), golden);
}

// The record keeps a reversed custom range (maximum -10, minimum 20) as stored; reading does not
// reorder it.
TEST(ChartRecords, HistogramEqualsTheGoldenBytesAndReadsBack)
{
    const QByteArray golden = ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/histogram.bin"));
    ASSERT_FALSE(golden.isEmpty());
    CDrawHistogram read;
    ReadRecord(golden, read);
    EXPECT_EQ(read.m_nIRNumber, 2);
    EXPECT_EQ(read.m_bLineMode, 0);
    EXPECT_EQ(read.m_nLineNumber, 4);
    EXPECT_EQ(read.m_nAreaNumber, 5);
    EXPECT_EQ(read.m_bLevelValues, 0);
    EXPECT_EQ(read.m_bGrid, 0);
    EXPECT_EQ(read.m_nBins, 32);
    EXPECT_EQ(read.m_clrBar, 0x00FF00u);
    EXPECT_EQ(read.m_bCustomScale, 1);
    EXPECT_EQ(read.m_fCustomMax, -10.0f);
    EXPECT_EQ(read.m_fCustomMin, 20.0f);
    EXPECT_EQ(read.m_clrText, 0xFF0000u);
    EXPECT_EQ(RecordOf(read), golden);
}

// A new profile shows only its first line and uses scale mode 1. A new histogram starts in line
// mode with 20 bins, shows out-of-range classes, and uses no custom scale. Neither chart fills its
// background.
TEST(ChartRecords, NewChartsCarryTheirDefaults)
{
    const CDrawProfile p;
    EXPECT_EQ(p.m_nIRNumber, 1);
    EXPECT_EQ(p.m_nScaleMode, 1);
    EXPECT_EQ(p.m_clrDivider, 0x00FF00u);
    EXPECT_EQ(p.m_lines[0].shown, 1);
    EXPECT_EQ(p.m_lines[1].shown, 0);
    EXPECT_EQ(p.m_clrLine[9], 0x5F2F93u);
    EXPECT_EQ(p.m_fCustomMin, 15.0f);
    EXPECT_EQ(p.penOn, 1);
    EXPECT_EQ(p.brushOn, 0);
    const CDrawHistogram h;
    EXPECT_EQ(h.m_nBins, 20);
    EXPECT_EQ(h.m_bLineMode, 1);
    EXPECT_EQ(h.m_clrBar, 0x646464u);
    EXPECT_EQ(h.m_bOutOfRange, 1);
    EXPECT_EQ(h.m_bCustomScale, 0);
    EXPECT_EQ(h.brushOn, 0);
}

// Cutting the last three bytes makes reading throw ArchiveError rather than return a partly filled
// object.
TEST(ChartRecords, ATruncatedRecordIsAnArchiveError)
{
    const QByteArray golden = ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/profile.bin"));
    CDrawProfile read;
    EXPECT_THROW(ReadRecord(golden.left(golden.size() - 3), read), platform::ArchiveError);
}

TEST(LineProfile, SamplesShownLinesAndAReloadHasNoneButKeepsTheCursors)
{
    ChartReport r;
    r.AddImage();
    r.AddLine(1, {10, 10, 10, 110});
    r.AddLine(2, {20, 50, 220, 50});
    r.AddLine(3, {30, 30, 30, 30}); // no length
    CDrawProfile* p = r.AddProfile();
    p->m_lines[1].shown = 1;
    p->m_lines[2].shown = 1;
    p->m_lines[4].shown = 1; // no such line
    p->m_fCursor = 0.5f;
    DrawOnce(*p);
    // The end point is not walked.
    EXPECT_EQ(p->m_nSampleCount[0], 100);
    EXPECT_EQ(p->m_nSampleCount[1], 200);
    EXPECT_EQ(p->m_nSampleCount[2], 0);
    EXPECT_EQ(p->m_nSampleCount[4], 0);
    EXPECT_EQ(p->GetMaxSampleCount(), 200);
    EXPECT_EQ(p->m_strLineName[0], QStringLiteral("线01"));
    EXPECT_EQ(p->m_strLineName[4], QStringLiteral("(无)"));
    EXPECT_EQ(p->m_strLineName[5], QStringLiteral("(无)"));
    // Lines 1, 2 and the zero-length 3 are counted; the missing 5 is not.
    EXPECT_EQ(p->m_nShownCount, 3);
    EXPECT_LE(p->m_lines[0].minimum, p->m_lines[0].maximum);
    // Left-aligned: line 2 spans the plot, line 1 half of it.
    EXPECT_NEAR(double(p->m_lines[0].plottedWidth) / p->m_lines[1].plottedWidth, 99.0 / 199.0, 0.01);
    EXPECT_NEAR(p->m_fLineCursor[1], 0.5f, 0.01f);
    EXPECT_NEAR(p->m_fLineCursor[0], 1.0f, 0.02f);
    EXPECT_EQ(p->m_fLineCursor[3], -1.0f);

    // Samples are not stored, so a reloaded chart has none until it is drawn. The per-line cursors
    // and the shared cursor survive the record.
    CDrawProfile reloaded;
    ReadRecord(RecordOf(*p), reloaded);
    EXPECT_EQ(reloaded.GetMaxSampleCount(), 0);
    EXPECT_EQ(reloaded.m_fLineCursor, p->m_fLineCursor);
    EXPECT_EQ(reloaded.m_fCursor, 0.5f);
}

TEST(LineProfile, ResultRowsFormatAgainstTheMeasuringRangeAndShowNoCursorAtTheEnds)
{
    ChartReport r;
    r.AddImage();
    r.AddLine(1, {10, 10, 10, 110});
    r.AddLine(2, {30, 30, 30, 30});
    CDrawProfile* p = r.AddProfile();
    p->m_lines[1].shown = 1;
    DrawOnce(*p);
    ASSERT_GT(p->m_nSampleCount[0], 0);
    // At either end of the line, the cursor column shows "-", matching SampleAtCursor's exclusion
    // of 0 and 1.
    for (const float at : {0.0f, 1.0f}) {
        p->m_fLineCursor[0] = at;
        const std::vector<chart::TableRow> rows = p->ResultRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].last(), QStringLiteral("-"));
        // The line of no length has no values at all.
        EXPECT_EQ(rows[1], (QStringList{QStringLiteral("线02"), "-", "-", "-"}));
    }
    // 0.5 of 100 samples picks sample 50. It is formatted with the line's high and low label
    // limits.
    p->m_fLineCursor[0] = 0.5f;
    const float sample = p->Samples(0)[50];
    const QString expected = FormatTempLabel(sample, p->m_lines[0].labelHigh, p->m_lines[0].labelLow);
    EXPECT_EQ(p->ResultRows()[0].last(), expected);
}

// Without samples, the automatic scale falls back to 15..46 as AutoScale(0, 0) does. The image
// range is 15..45, without the extra degree.
TEST(LineProfile, AutomaticScaleWithoutSamplesIsFifteenToFortySix)
{
    ChartReport r;
    CDrawProfile* p = r.AddProfile(); // no image at all
    DrawOnce(*p);
    EXPECT_EQ(p->m_nAutoMin, 15);
    EXPECT_EQ(p->m_nAutoMax, 46);
    EXPECT_EQ(p->m_nImageMin, 15);
    EXPECT_EQ(p->m_nImageMax, 45);
}

// Drawing applies the minimum size: the profile goes from 1000 × 500 to 2000 × 1200 and the
// histogram from 500 × 500 to 1200 × 1200, keeping their edges at 0 and -2000. The document's
// modified flag must stay clear.
TEST(ChartDrawing, TheMinimumSizeChangesTheRectangleWithoutMarkingTheReport)
{
    ChartReport r;
    CDrawProfile* p = r.AddProfile(DocRect(0, 0, 1000, -500));
    CDrawHistogram* h = r.AddHistogram(DocRect(0, -2000, 500, -2500));
    ASSERT_FALSE(r.doc.IsModified());
    DrawOnce(*p);
    DrawOnce(*h);
    EXPECT_EQ(p->position, DocRect(0, -1200, 2000, 0));
    EXPECT_EQ(h->position, DocRect(0, -3200, 1200, -2000));
    EXPECT_FALSE(r.doc.IsModified());
}

// The area is 50 by 40, so area mode gives 2000 samples for every range. A NaN maximum fails max >
// min, so it also takes the empty-bin branch. Its below and above sum is not checked.
TEST(ChartDrawing, AReversedOrHugeCustomRangeDrawsWithoutFillingABin)
{
    ChartReport r;
    r.AddImage();
    r.AddArea(1, {10, 10, 60, 50});
    CDrawHistogram* h = r.AddHistogram();
    h->m_bLineMode = 0;
    h->m_bCustomScale = 1;
    for (const auto& [max, min] : {std::pair{20.0f, 20.0f}, std::pair{10.0f, 40.0f}, std::pair{3e38f, -3e38f},
                                   std::pair{std::nanf(""), 10.0f}}) {
        h->m_fCustomMax = max;
        h->m_fCustomMin = min;
        const QImage image = DrawOnce(*h);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(h->m_nSampleCount, 50 * 40);
        if (!(max > min)) {
            for (float f : h->m_frequencies)
                EXPECT_EQ(f, 0.0f);
            if (!std::isnan(max)) {
                EXPECT_FLOAT_EQ(h->m_fBelow + h->m_fAbove, 1.0f);
            }
        }
    }
    // A huge custom scale on the profile: the axis does not walk every degree.
    r.AddLine(1, {10, 10, 100, 10});
    CDrawProfile* p = r.AddProfile();
    p->m_nScaleMode = 2;
    p->m_fCustomMax = 3e38f;
    p->m_fCustomMin = -3e38f;
    DrawOnce(*p);
    EXPECT_EQ(p->m_nSampleCount[0], 90);
    // A stored cursor and range that are no numbers draw too.
    p->m_fCustomMax = std::nanf("");
    p->m_fCursor = std::nanf("");
    DrawOnce(*p);
    // A NaN cursor must not produce a position strictly inside 0..1.
    EXPECT_FALSE(p->ProfileCursorPosition(1) > 0.0f && p->ProfileCursorPosition(1) < 1.0f);
}

// The line goes from (10, 100) to (100, 10). Line mode must yield the same 90 values, in the same
// order, as the profile's walk from the first stored point.
TEST(Histogram, LineModeSamplesBetweenTheEndPointsAsStored)
{
    ChartReport r;
    r.AddImage();
    // A line rising to the right: (10, 100) to (100, 10).
    r.AddLine(1, {10, 100, 100, 10});
    CDrawHistogram* h = r.AddHistogram();
    CDrawProfile* p = r.AddProfile();
    DrawOnce(*h);
    DrawOnce(*p);
    ASSERT_EQ(h->m_nSampleCount, 90);
    ASSERT_EQ(p->m_nSampleCount[0], 90);
    EXPECT_EQ(h->m_samples, p->Samples(0));
}

TEST(Histogram, AMissingImageOrAnalysisLeavesNoBars)
{
    ChartReport r;
    CDrawHistogram* h = r.AddHistogram();
    DrawOnce(*h);
    EXPECT_EQ(h->m_fPercentMax, 100.0f);
    EXPECT_EQ(h->m_nSampleCount, 0);
    r.AddImage();
    h->m_nLineNumber = 7;
    DrawOnce(*h);
    EXPECT_EQ(h->m_nSampleCount, 0);
    EXPECT_EQ(h->m_fPercentMax, 0.0f);
}

// Format command key "7" sets the text colour, returns 1 and marks the document modified. Key "1"
// leaves the colour unchanged.
TEST(ChartCommands, KeySevenSetsTheTextColourAndRecordsTheChange)
{
    ChartReport r;
    CDrawProfile* p = r.AddProfile();
    CDrawHistogram* h = r.AddHistogram();
    EXPECT_EQ(p->DoCommand(CDrawObj::kFormatCommand, QStringLiteral("7"), 0x00FF00), 1);
    EXPECT_EQ(h->DoCommand(CDrawObj::kFormatCommand, QStringLiteral("7"), 0xFF0000), 1);
    EXPECT_EQ(p->m_clrText, 0x00FF00u);
    EXPECT_EQ(h->m_clrText, 0xFF0000u);
    EXPECT_TRUE(r.doc.IsModified());
    // Other keys leave the colour.
    p->DoCommand(CDrawObj::kFormatCommand, QStringLiteral("1"), 0x123456);
    EXPECT_EQ(p->m_clrText, 0x00FF00u);

    // Alone, each chart reports its own menu index (4 for the profile, 5 for the histogram).
    // Select(h, true) adds the histogram to the selection, and with two objects selected both
    // report 0.
    EXPECT_EQ(p->GetPopupMenuIndex(), 4);
    EXPECT_EQ(h->GetPopupMenuIndex(), 5);
    r.view.Select(p);
    r.view.Select(h, true);
    EXPECT_EQ(p->GetPopupMenuIndex(), 0);
    EXPECT_EQ(h->GetPopupMenuIndex(), 0);
}

// The line is 200 units long. A point 10 units inside the cursor bar hits the cursor handle, and a
// point 200 units left of the bar does not.
TEST(LineProfile, TheCursorBarIsHandleNineAndDraggingItMovesTheImageMarkers)
{
    ChartReport r;
    r.AddImage();
    r.AddLine(1, {10, 10, 210, 10});
    CDrawProfile* p = r.AddProfile();
    DrawOnce(*p);
    const DocRect bar = p->m_rcCursorBar;
    const QPoint onBar(bar.left + 10, (bar.top + bar.bottom) / 2);
    EXPECT_EQ(p->HitTest(onBar, &r.view, false, 0), CDrawProfile::kCursorHandle);
    EXPECT_NE(p->HitTest(QPoint(bar.left - 200, onBar.y()), &r.view, false, 0), CDrawProfile::kCursorHandle);

    const DocRect plot = p->m_rcPlot;
    // Handle 9 dragged a quarter of the way across the plot sets the shared cursor to 0.25.
    // Because this line spans the plot, its own position is also 0.25.
    p->MoveHandleTo(9, QPoint(plot.left + int(plot.Width() / 4), 0), 0, &r.view);
    EXPECT_NEAR(p->m_fCursor, 0.25f, 0.001f);
    EXPECT_NEAR(p->ProfileCursorPosition(1), 0.25f, 0.01f);
    // Collecting the image's profile links exposes the first link as used, with its marker at the
    // same 0.25.
    r.ir->CollectProfileLinks();
    EXPECT_TRUE(r.ir->ProfileLinks()[0].used);
    EXPECT_NEAR(r.ir->ProfileLinks()[0].positions[0], 0.25f, 0.01f);
    // Drags beyond the plot clamp the cursor to 0 and 1.
    p->MoveHandleTo(9, QPoint(plot.left - 1000, 0), 0, &r.view);
    EXPECT_EQ(p->m_fCursor, 0.0f);
    p->MoveHandleTo(9, QPoint(plot.right + 1000, 0), 0, &r.view);
    EXPECT_EQ(p->m_fCursor, 1.0f);
    // Line numbers outside 1..10 report -1.
    EXPECT_EQ(p->ProfileCursorPosition(0), -1.0f);
    EXPECT_EQ(p->ProfileCursorPosition(11), -1.0f);
}

// The object is 1008 by 504 units and the picture 96 by 48 pixels, which is 10.5 units per pixel
// on both axes. Export does not apply the minimum size, and the box starts at the object's own
// first coordinates.
TEST(ChartExport, PicturesOfTheObjectSizeWithoutTheNumberAndTheHistogramRules)
{
    ChartReport r;
    r.AddImage();
    r.AddLine(1, {10, 10, 210, 10});
    CDrawProfile* p = r.AddProfile(DocRect(1008, -1008, 2016, -1512)); // below the least size
    PictureExporter exporter;
    p->ExportToWord(exporter);
    ASSERT_EQ(exporter.pictures.size(), 1u);
    EXPECT_EQ(exporter.pictures[0].size(), QSize(96, 48));
    // No least size for the export.
    EXPECT_EQ(p->position, DocRect(1008, -1008, 2016, -1512));
    EXPECT_FLOAT_EQ(exporter.boxes[0][0], 1008.0f);
    EXPECT_FLOAT_EQ(exporter.boxes[0][1], -1008.0f);

    // The export of this histogram draws only its frame, so the centre pixel must be fully
    // transparent.
    CDrawHistogram* h = r.AddHistogram(DocRect(0, 0, 500, -1000));
    const QImage frame = h->RenderExportImage();
    ASSERT_FALSE(frame.isNull());
    // Only the frame: the middle is clear, as the page leaves it.
    EXPECT_EQ(qAlpha(frame.pixel(frame.width() / 2, frame.height() / 2)), 0);
    // Linked to image 9, which this report lacks, the histogram exports a null picture.
    h->SetLinkedIRNumber(9);
    EXPECT_TRUE(h->RenderExportImage().isNull());
}

namespace {

// The share of dark pixels along each side of a picture: top, left,
// bottom, right.
std::array<double, 4> FrameCoverage(const QImage& picture)
{
    // A pixel counts as dark when it is more than half opaque and its grey level is under 160.
    const auto dark = [&](int x, int y) {
        const QRgb p = picture.pixel(x, y);
        return qAlpha(p) > 128 && qGray(p) < 160 ? 1 : 0;
    };
    const int w = picture.width();
    const int h = picture.height();
    std::array<int, 4> counts{};
    // Top and bottom rows go in slots 0 and 2, left and right columns in slots 1 and 3, each as a
    // share of that side's length.
    for (int x = 0; x < w; ++x) {
        counts[0] += dark(x, 0);
        counts[2] += dark(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        counts[1] += dark(0, y);
        counts[3] += dark(w - 1, y);
    }
    return {double(counts[0]) / w, double(counts[1]) / h, double(counts[2]) / w, double(counts[3]) / h};
}

} // namespace

// A chart's picture shows its whole frame, all four sides, on the picture's
// outermost pixels, whatever fraction of a pixel the object's size leaves.
TEST(ChartExport, PicturesKeepAllFourSidesOfTheFrame)
{
    // Odd coordinates such as 503 and -4005 make the sizes leave fractions of a pixel. Each
    // chart's outermost row and column must still be more than 95% dark.
    ChartReport r;
    r.AddImage();
    r.AddLine(1, {10, 10, 210, 10});
    r.AddArea(1, {20, 20, 120, 100});
    for (const DocRect& rect : {DocRect(500, -4000, 2652, -1480), DocRect(500, -4000, 2500, -2800),
                                DocRect(503, -4005, 3611, -1777)}) {
        SCOPED_TRACE(testing::Message() << rect.Width() << " x " << rect.Height());
        CDrawProfile* p = r.AddProfile(rect);
        CDrawHistogram* h = r.AddHistogram(rect);
        h->m_bLineMode = 0;
        auto* tp = r.Add(std::make_unique<CDrawTimeProfile>(&r.view, rect));
        for (const QImage& picture : {p->RenderExportImage(), h->RenderExportImage(), tp->RenderExportImage()}) {
            ASSERT_FALSE(picture.isNull());
            const std::array<double, 4> sides = FrameCoverage(picture);
            for (int side = 0; side < 4; ++side)
                EXPECT_GT(sides[std::size_t(side)], 0.95) << "side " << side << " (top, left, bottom, right)";
        }
    }
}

namespace {

// A chart's export picture laid on a ground of one colour.
QImage PictureOver(const QImage& picture, QRgb ground)
{
    // Clear parts of the picture show the ground colour, as the page would show what lies under
    // the chart.
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(ground);
    QPainter(&image).drawImage(0, 0, picture);
    return image;
}

} // namespace

// Each chart's export picture shows what the page shows of it: its frame,
// its number ("NO.n"), its plot and tables, and where the page paints
// nothing (a chart without a fill) the object under it, not white. The
// pictures are compared over a coloured ground inside their outermost
// pixels (where the picture draws the frame on its last whole pixels).
TEST(ChartExport, PicturesShowWhatThePageShowsOverWhatLiesUnder)
{
    // The image is numbered 9 and all three charts link to it, which gives the "NO.9" label
    // checked in the corner.
    ChartReport r;
    r.AddImage(9);
    r.AddLine(1, {10, 10, 210, 10});
    r.AddArea(1, {20, 20, 120, 100});
    const DocRect rect(500, -6000, 7000, -2500);
    CDrawProfile* p = r.AddProfile(rect);
    CDrawHistogram* h = r.AddHistogram(rect);
    auto* tp = r.Add(std::make_unique<CDrawTimeProfile>(&r.view, rect));
    p->SetLinkedIRNumber(9);
    h->SetLinkedIRNumber(9);
    tp->SetLinkedIRNumber(9);
    // Drawn once first: the page settles the charts' sizes and curves.
    for (CDrawObj* chart : std::initializer_list<CDrawObj*>{p, h, tp})
        (void)DrawOnce(*chart, QSize(10, 10));
    const struct {
        const char* what;
        CDrawObj* chart;
        std::function<QImage()> picture;
    } charts[] = {
        {"line profile", p, [&] { return p->RenderExportImage(); }},
        {"histogram", h, [&] { return h->RenderExportImage(); }},
        {"time profile", tp, [&] { return tp->RenderExportImage(); }},
    };
    // A coloured ground that is neither white nor black, so any clear region that turned white or
    // black shows up as a difference.
    constexpr QRgb kGround = qRgb(40, 200, 90);
    for (const auto& c : charts) {
        SCOPED_TRACE(c.what);
        const QImage picture = c.picture();
        ASSERT_FALSE(picture.isNull());
        const QImage exported = PictureOver(picture, kGround);
        const QImage page = DrawOnce(*c.chart, picture.size(), kGround, QPointF(0, 0));
        // The loops skip the outermost pixels, where the picture puts the frame on its last whole
        // pixels. A difference counts only when a channel differs by more than 2 levels, and only
        // the first three differences are reported, to keep the failure output short.
        int differ = 0, ink = 0;
        for (int y = 1; y + 1 < picture.height(); ++y)
            for (int x = 1; x + 1 < picture.width(); ++x) {
                ink += page.pixel(x, y) != kGround;
                // Antialiased pixels may round one level apart over a
                // clear picture.
                const QRgb a = page.pixel(x, y), b = exported.pixel(x, y);
                const bool apart = std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                                   std::abs(qBlue(a) - qBlue(b)) > 2;
                if (apart && ++differ <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") of " << picture.width() << " x " << picture.height()
                                  << ": page " << QColor(page.pixel(x, y)).name().toStdString() << ", picture "
                                  << QColor(exported.pixel(x, y)).name().toStdString();
            }
        // Over 1000 non-ground pixels proves the page actually drew the chart, so the comparison
        // is not between two empty images.
        EXPECT_GT(ink, 1000) << "the page shows the chart";
        EXPECT_EQ(differ, 0) << "pixels that differ from the page";
        // The number's corner, as the page has it.
        const QRect corner(picture.width() * 3 / 4, picture.height() - 40, picture.width() / 4 - 2, 38);
        int number = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                number += qGray(exported.pixel(x, y)) < 100;
        EXPECT_GT(number, 20) << "NO.9 in the lower right corner";
    }
}

// Saves a real report file and runs the dump program on it. The output must name both chart
// classes and print the edited custom maximum and bin count.
TEST(ChartDump, RptdumpPrintsTheChartSettings)
{
    ChartReport r;
    CDrawProfile* p = r.AddProfile();
    p->m_nScaleMode = 2;
    p->m_fCustomMax = 80.5f;
    CDrawHistogram* h = r.AddHistogram();
    h->m_nBins = 33;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("charts.rpt"));
    ASSERT_TRUE(r.doc.SaveToPath(path));
    const suite::test::RunResult dump = suite::test::RunProgram(suite::test::qTestPath(CONTENT_RPTDUMP), {path});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QString out = QString::fromUtf8(dump.out);
    EXPECT_TRUE(out.contains(QStringLiteral("CDrawProfile"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"customMax\": 80.5"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("CDrawHistogram")));
    EXPECT_TRUE(out.contains(QStringLiteral("\"bins\": 33")));
}
