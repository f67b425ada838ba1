// The texts of the curve charts: at every size a user can draw them, and at
// the zooms of the screen, every label and value stays clear of the other
// texts, of every rule (frames, ticks, the plot) and inside the chart; the
// texts of a table row share one baseline.
#include "chart_test_support.h"

#include "content/chart_helpers.h"
#include "content/chart_table.h"
#include "content/draw_time_profile.h"

#include <algorithm>
#include <string>

using namespace chart_test;

namespace {

constexpr double kUnitsPerPixel = 10.5;

DocRect Pixels(int left, int top, int width, int height)
{
    // A chart drawn width x height pixels at 100 %, its upper left corner
    // at (left, top) pixels of the page.
    const auto u = [](int px) { return int(std::lround(px * kUnitsPerPixel)); };
    return DocRect(u(left), -u(top) - u(height), u(left) + u(width), -u(top));
}

// The object drawn on a screen mapping at zoom, what was drawn recorded.
QImage DrawRecorded(CDrawObj& obj, double zoom, PageDrawRecord& record)
{
    const DocRect r = obj.position.Normalized();
    PageMapping mapping = PageMapping::ForZoom(zoom);
    mapping.windowOrigin = QPoint(r.left, r.bottom);
    mapping.viewportOrigin = QPointF(10, 10);
    const QSize size(int(r.Width() * mapping.Scale()) + 20, int(r.Height() * mapping.Scale()) + 20);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageDC dc(painter, mapping);
    dc.SetRecord(&record);
    obj.Draw(dc);
    return image;
}

bool Overlap(const DocRect& a, const DocRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether the segment passes through the inside of the box (running along
// its edge does not).
bool Crosses(const QLineF& s, const DocRect& box)
{
    QPointF a = s.p1();
    QPointF b = s.p2();
    if (!ClipSegment(a, b, QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom))))
        return false;
    const QPointF mid = (a + b) / 2;
    return mid.x() > box.left && mid.x() < box.right && mid.y() > box.top && mid.y() < box.bottom;
}

std::string Describe(const PageDrawRecord::Text& t)
{
    return t.text.toStdString() + " [" + std::to_string(t.ink.left) + ", " + std::to_string(t.ink.top) + ", " +
           std::to_string(t.ink.right) + ", " + std::to_string(t.ink.bottom) + "]";
}

// No two texts overlap, no stroke runs through a text, every text lies
// inside the chart.
void ExpectClear(const PageDrawRecord& record, const DocRect& chart)
{
    const DocRect c = chart.Normalized();
    for (std::size_t i = 0; i < record.texts.size(); ++i) {
        const PageDrawRecord::Text& a = record.texts[i];
        EXPECT_TRUE(a.ink.left >= c.left && a.ink.right <= c.right && a.ink.top >= c.top && a.ink.bottom <= c.bottom)
            << Describe(a) << " leaves the chart";
        for (std::size_t j = i + 1; j < record.texts.size(); ++j)
            EXPECT_FALSE(Overlap(a.ink, record.texts[j].ink)) << Describe(a) << " meets " << Describe(record.texts[j]);
        for (const QLineF& s : record.strokes) {
            EXPECT_FALSE(Crosses(s, a.ink)) << Describe(a) << " is crossed by the rule (" << s.x1() << ", " << s.y1()
                                            << ") - (" << s.x2() << ", " << s.y2() << ")";
        }
    }
}

const PageDrawRecord::Text* FindText(const PageDrawRecord& record, const QString& text)
{
    for (const PageDrawRecord::Text& t : record.texts) {
        if (t.text == text)
            return &t;
    }
    return nullptr;
}

} // namespace

TEST(ChartLayout, LineProfileTextsStayClearAtEverySize)
{
    struct Case {
        const char* what;
        DocRect rect;
        int lines;
        bool legend;
        bool numbers;
        int scaleMode;
    };
    const Case cases[] = {
        {"205 x 240 pixels, one line", Pixels(40, 400, 205, 240), 1, true, true, 1},
        {"the wizard's profile before any line", DocRect(4474, -6920, 7487, -4820), 0, true, true, 1},
        {"the wizard's profile with a line", DocRect(4474, -6920, 7487, -4820), 1, true, true, 1},
        {"205 x 240 pixels without the legend", Pixels(40, 400, 205, 240), 1, false, true, 1},
        {"the least size, three lines", DocRect(500, -6000, 2500, -4800), 3, true, true, 1},
        {"the least size without the legend", DocRect(500, -6000, 2500, -4800), 3, false, true, 1},
        {"wide and low", Pixels(40, 400, 700, 115), 2, true, true, 0},
        {"narrow and tall, custom 0 to 60", Pixels(40, 400, 200, 600), 3, true, true, 2},
        {"large, custom 0 to 60, no numbers", Pixels(40, 400, 600, 420), 1, true, false, 2},
    };
    for (const Case& c : cases) {
        ChartReport r;
        r.AddImage();
        for (int i = 1; i <= c.lines; ++i)
            r.AddLine(i, {10, 10 + 40 * i, 300, 30 + 40 * i});
        r.doc.SetShowNumbers(c.numbers);
        CDrawProfile* p = r.AddProfile(c.rect);
        for (int i = 0; i < c.lines; ++i)
            p->m_lines[std::size_t(i)].shown = 1;
        p->m_bLegend = c.legend ? 1 : 0;
        p->m_nScaleMode = c.scaleMode;
        p->m_fCustomMin = 0;
        p->m_fCustomMax = 60;
        for (const double zoom : {1.0, 0.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.what << " at zoom " << zoom);
            PageDrawRecord record;
            DrawRecorded(*p, zoom, record);
            ASSERT_FALSE(p->m_rcPlot.IsEmpty());
            ASSERT_NE(FindText(record, QStringLiteral("Cursor")), nullptr) << "the table has its header";
            ASSERT_NE(FindText(record, QStringLiteral("MAX")), nullptr);
            EXPECT_EQ(FindText(record, QStringLiteral("NO.1")) != nullptr, c.numbers);
            ExpectClear(record, p->position);
        }
    }
}

// A custom range is labelled at both ends, where the user put them.
TEST(ChartLayout, CustomRangeLabelsBothEnds)
{
    ChartReport r;
    r.AddImage();
    r.AddLine(1, {10, 50, 300, 70});
    CDrawProfile* p = r.AddProfile(Pixels(40, 400, 300, 260));
    p->m_nScaleMode = 2;
    p->m_fCustomMin = 0;
    p->m_fCustomMax = 60;
    PageDrawRecord record;
    DrawRecorded(*p, 1.0, record);
    const PageDrawRecord::Text* top = FindText(record, QStringLiteral("60"));
    const PageDrawRecord::Text* bottom = FindText(record, QStringLiteral("0"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    const DocRect plot = p->m_rcPlot;
    // 60 of 0..61 near the upper side; 0 at the lower side, not below it.
    const int y60 = plot.top + int(plot.Height() * 60 / 61);
    EXPECT_LE(top->ink.top, y60);
    EXPECT_GE(top->ink.bottom, y60 - 5);
    EXPECT_GE(bottom->ink.top, plot.top);
    EXPECT_LE(bottom->ink.top, plot.top + 10);
    EXPECT_LT(bottom->ink.right, plot.left);
}

namespace {

// The vertical extent (image rows) of the dark pixels in columns left..right
// between rows top..bottom; {-1, -1} when there are none.
std::pair<int, int> InkRows(const QImage& image, int left, int right, int top, int bottom)
{
    int first = -1;
    int last = -1;
    for (int y = std::max(0, top); y <= std::min(image.height() - 1, bottom); ++y) {
        for (int x = std::max(0, left); x <= std::min(image.width() - 1, right); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

TEST(ChartLayout, TimeProfileTablesKeepTheirRowsInsideAndOnOneBaseline)
{
    const QStringList files = TimeFolderFiles();
    ASSERT_GE(files.size(), 2);
    struct Case {
        const char* what;
        DocRect rect;
        bool axisTable;
        bool legend;
    };
    const Case cases[] = {
        {"the least size", DocRect(500, -9000, 2500, -7800), false, true},
        {"small, with the captions", DocRect(500, -9000, 3000, -7000), true, false},
        {"wide, both tables", Pixels(40, 400, 700, 300), true, true},
        {"300 x 260 pixels", Pixels(40, 400, 300, 260), false, true},
    };
    for (const Case& c : cases) {
        ChartReport r;
        auto image = std::make_unique<CDrawIR>(&r.view, DocRect(500, -500, 4500, -3500));
        image->SetNumber(1);
        CDrawIR* ir = r.Add(std::move(image));
        r.view.RebuildIRObjects();
        ASSERT_TRUE(ir->LoadIRFile(files[0]));
        ir->ClearAnalyses();
        ir->OpenFiles(files.mid(1), true);
        ir->AddAnalysis(Analysis(1, 1, "点", {30, 30, 30, 30}));
        ir->AddAnalysis(Analysis(2, 1, "线01", {10, 10, 200, 10}));
        ir->RecomputeAll();
        auto* tp = r.Add(std::make_unique<CDrawTimeProfile>(&r.view, c.rect));
        tp->m_bAxisTable = c.axisTable ? 1 : 0;
        tp->m_bLegend = c.legend ? 1 : 0;
        for (const double zoom : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.what << " at zoom " << zoom);
            PageDrawRecord record;
            const QImage image = DrawRecorded(*tp, zoom, record);
            ASSERT_FALSE(tp->m_rcPlot.IsEmpty());
            ExpectClear(record, tp->position);

            // The header's Chinese and Latin words sit on one baseline: their
            // lowest pixels lie within the little a Chinese glyph reaches
            // below it (a face's own baseline would put it a quarter of
            // the font's height lower).
            const PageDrawRecord::Text* line = FindText(record, QStringLiteral("线"));
            const PageDrawRecord::Text* max = FindText(record, QStringLiteral("MAX"));
            ASSERT_NE(line, nullptr);
            ASSERT_NE(max, nullptr);
            PageMapping mapping = PageMapping::ForZoom(zoom);
            mapping.windowOrigin = QPoint(tp->position.Normalized().left, tp->position.Normalized().bottom);
            mapping.viewportOrigin = QPointF(10, 10);
            const double em = max->ink.Height() / chart::ChartFaceMetrics().capHeight * mapping.Scale();
            const auto rows = [&](const DocRect& ink) {
                const int margin = int(max->ink.Height() / 5);
                const QPointF a = mapping.ToDevice(ink.left, ink.bottom + margin);
                const QPointF b = mapping.ToDevice(ink.right, ink.top - margin);
                return InkRows(image, int(a.x()) + 1, int(b.x()) - 1, int(a.y()), int(b.y()));
            };
            if (em < 8)
                continue; // too small a font to tell a baseline by pixels
            const auto chinese = rows(line->ink);
            const auto latin = rows(max->ink);
            ASSERT_GE(chinese.second, 0);
            ASSERT_GE(latin.second, 0);
            EXPECT_GE(chinese.second, latin.second - 1);
            EXPECT_LE(chinese.second - latin.second, std::max(1.0, 0.15 * em))
                << "线 ends at row " << chinese.second << ", MAX at row " << latin.second << ", em " << em;
        }
    }
}
