// Where the image view draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "heatshelf/view_geometry.h"

namespace heatshelf {
namespace {

// Measures text at six pixels for each character, so every label width below follows from the
// string length alone: the six characters of ' 20.0C' come to 36.
int sixPerCharacter(const QString& s) { return 6 * static_cast<int>(s.size()); }

// Both accepted cases place the picture five pixels in from the client's top-left corner (0,0 to
// 5,5 and 10,20 to 15,25), and the expected right and bottom edges pin down the size as well.
TEST(ViewGeometryTest, PictureIsFourByThreeInTheClient) {
    // Wide client: bounded by the height. 1000 x 600: o = 625, f = 305.
    EXPECT_EQ(PictureRect({0, 0, 1000, 600}), (Rect{5, 5, 406, 305}));
    // Tall client: bounded by the width. 400 x 900: o = 235, f = 470.
    EXPECT_EQ(PictureRect({10, 20, 410, 920}), (Rect{15, 25, 245, 196}));
    // A 10 by 10 client leaves no room once the inset is taken, so the result is an empty optional
    // instead of a rectangle.
    EXPECT_FALSE(PictureRect({0, 0, 10, 10})) << "a picture that would be inverted";
    // Ample width does not help a short client: with a height of 40 there is again no rectangle.
    EXPECT_FALSE(PictureRect({0, 0, 300, 40}));
}

TEST(ViewGeometryTest, ColourBarUnderThePicture) {
    // The wide bar starts three rows below the picture's bottom (305 to 308) and is 15 rows tall.
    // A bar this wide carries a tick scale.
    const auto wide = ColourBarFor({5, 5, 406, 305});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->bar, (Rect{59, 308, 349, 323}));
    EXPECT_TRUE(wide->ticks);
    const auto narrow = ColourBarFor({0, 0, 140, 100});  // 29 wide: widened, no scale
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->bar.width(), 79);
    EXPECT_FALSE(narrow->ticks);
    // The threshold lies between widths 62 and 63. At 62 the bar would be a single pixel and is
    // refused, while 63 is the narrowest width accepted here.
    EXPECT_FALSE(ColourBarFor({0, 0, 60, 100})) << "inverted";
    EXPECT_FALSE(ColourBarFor({0, 0, 62, 100})) << "1 pixel";
    EXPECT_TRUE(ColourBarFor({0, 0, 63, 100}));
}

// Across the 200 inside columns the index climbs from 0 at the first to 254 at the last, and
// column 200 gives 126. Inverting gives 255 minus that: 255 and 1. Outside the bar the index is
// clamped: left of it gives 0, and right of it gives 255 (0 inverted).
TEST(ViewGeometryTest, BarIndicesRunAcrossThePalette) {
    const Rect bar{100, 0, 301, 10};  // columns 101..300 inside
    const struct {
        int x;
        bool invert;
        int index;
    } cases[] = {{101, false, 0}, {300, false, 254}, {200, false, 126}, {101, true, 255},
                 {300, true, 1},  {0, false, 0},     {5000, false, 255}, {5000, true, 0}};
    for (const auto& c : cases) EXPECT_EQ(BarPaletteIndex(c.x, bar, c.invert), c.index) << c.x << c.invert;
    // A bar with one inside column (11) puts it at the very start of the palette: 0, or 255
    // inverted.
    const Rect two{10, 0, 12, 5};
    EXPECT_EQ(BarPaletteIndex(11, two, false), 0);
    EXPECT_EQ(BarPaletteIndex(11, two, true), 255);
}

TEST(ViewGeometryTest, TickStepsFollowTheTable) {
    const struct {
        double span;
        int width;
        double label, minor;
    } cases[] = {{40, 200, 10, 2}, {48, 200, 20, 4}, {27.9, 200, 5, 1}, {8, 200, 2, 0.5},
                 {4, 200, 1, 0.2}, {3.2, 200, 1, 0.1}, {100, 50, 20, 4}};
    // Label steps are 1, 2 or 5 times a power of ten. The minor step divides the label step into
    // whole parts: five in most rows, four for 2 over 0.5, and ten for 1 over 0.1.
    for (const auto& c : cases) {
        const auto s = TickStepsFor(c.span, c.width);
        ASSERT_TRUE(s) << c.span;
        EXPECT_EQ(s->label, c.label) << c.span;
        EXPECT_EQ(s->minor, c.minor) << c.span;
    }
    const auto s = TickStepsFor(40, 200);
    EXPECT_EQ(s->n, 4);
    EXPECT_EQ(s->a, 10);
    // Width 50 is the narrowest that still gets steps (the 100-over-50 row), and 49 gets none. A
    // span that is zero, negative, infinite or NaN also gets none.
    EXPECT_FALSE(TickStepsFor(40, 49));
    EXPECT_FALSE(TickStepsFor(0, 200));
    EXPECT_FALSE(TickStepsFor(-5, 200));
    EXPECT_FALSE(TickStepsFor(std::numeric_limits<double>::infinity(), 200));
    EXPECT_FALSE(TickStepsFor(std::nan(""), 200));
}

// A bar with ticks and the room the view gives its labels.
ColourBar withTicks(const Rect& bar) { return ColourBar{bar, true}; }
// The label room runs from 0 to 10000, so the room beside the bar never limits a label in the
// tests that use these bounds.
constexpr int kLeft = 0;
constexpr int kRight = 10000;

TEST(ViewGeometryTest, ScaleOfTwentyToSixtyOnTwoHundredPixels) {
    const Rect bar{100, 50, 300, 65};
    const Scale s = ScaleFor(20.0f, 60.0f, withTicks(bar), QStringLiteral("C"), sixPerCharacter, kLeft, kRight);
    // The low label has one decimal and the unit, and a leading space makes the number five
    // characters wide. At six pixels a character, the whole label is 36 wide.
    EXPECT_EQ(s.low.text, QStringLiteral(" 20.0C"));
    // Three free pixels between the bar's outline (100 to 299) and either
    // end label.
    EXPECT_EQ(s.low.at, QPoint(100 - 3 - 36, 50));
    EXPECT_EQ(s.low.width, 36);
    EXPECT_EQ(s.high.at, QPoint(303, 50));
    EXPECT_EQ(s.high.width, 36);
    ASSERT_EQ(s.major.size(), 5u) << "20, 30, 40, 50, 60: both ends ticked";
    // The scale is five pixels a degree, so 30 lands at 100 + 10 * 5 = 150. The 60 tick would land
    // on 300, the bar's right edge, and is expected on column 299 instead.
    const int xs[] = {100, 150, 200, 250, 299};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s.major[i].x, xs[i]);
        EXPECT_EQ(s.major[i].label, QString::number(20 + 10 * static_cast<int>(i)));
        EXPECT_TRUE(s.major[i].labelShown);
        // Each two-character label is 12 wide, so centring puts it 6 left of its tick. Its top is
        // row 77, one below where the major ticks end at 76.
        EXPECT_EQ(s.major[i].labelAt, QPoint(xs[i] - 6, 77));
        EXPECT_EQ(s.major[i].bottom, 76);
    }
    ASSERT_EQ(s.minor.size(), 21u) << "every 2 degrees, both ends included";
    // The second minor tick is 2 degrees in: 100 + 2 * 5 = 110. Twenty steps of 2 over 40 degrees
    // plus both ends make the 21 ticks.
    EXPECT_EQ(s.minor[1].x, 110);
    EXPECT_EQ(s.minor.back().x, 299) << "on the outline's last column";
    // Minor ticks end at row 71, five rows short of the major ticks' 76.
    EXPECT_EQ(s.minor[1].bottom, 71);
}

TEST(ViewGeometryTest, LowLabelEndsBeforeTheBar) {
    const Rect bar{100, 50, 300, 65};
    const QString unit = QString::fromUtf8("\u2103");
    const struct {
        float low;
        int perCharacter;  // the font's width of each character
        int x;
    } cases[] = {
        {17.7f, 5, 100 - 36},       // narrow font: six pixels a character
        {17.7f, 6, 100 - 3 - 36},   // six: three pixels clear of the bar
        {17.7f, 8, 100 - 3 - 48},   // wider font: the label moves left
        {-23.7f, 9, 100 - 3 - 54},
    };
    // At five pixels a character the 30-wide label still starts at 64, so it ends six short of the
    // bar. From six pixels up, its right end stays three clear of the bar at 97, and it starts
    // further left as the font widens.
    for (const auto& c : cases) {
        const auto width = [&c](const QString& t) { return c.perCharacter * static_cast<int>(t.size()); };
        const Scale s = ScaleFor(c.low, 130.0f, withTicks(bar), unit, width, kLeft, kRight);
        EXPECT_EQ(s.low.at, QPoint(c.x, 50)) << c.low << " " << c.perCharacter;
        EXPECT_LE(s.low.at.x() + s.low.width, bar.left - kEndLabelGap) << c.low << " " << c.perCharacter;
        EXPECT_EQ(s.low.width, width(s.low.text)) << "room for the whole label";
    }
}

// Labels wider than the room beside the bar (four- and five-digit
// temperatures) keep inside it: they are drawn smaller. Under a bar too
// narrow for ticks, the labels stand under its ends, apart.
TEST(ViewGeometryTest, EndLabelsKeepInsideTheirRoom) {
    const QString unit = QString::fromUtf8("\u2103");
    const auto seven = [](const QString& t) { return 7 * static_cast<int>(t.size()); };
    const auto eight = [](const QString& t) { return 8 * static_cast<int>(t.size()); };
    // The picture from 5 to 400: the bar from 59 to 343, the combo at 406.
    const Scale wide = ScaleFor(6840.2f, 10517.9f, withTicks({59, 308, 343, 323}), unit, eight, 0, 406);
    EXPECT_EQ(wide.low.text, QStringLiteral("6840.2") + unit);
    EXPECT_EQ(wide.high.text, QStringLiteral("10517.9") + unit);
    EXPECT_GE(wide.low.at.x(), 0);
    EXPECT_LE(wide.low.at.x() + wide.low.width, 59 - kEndLabelGap);
    EXPECT_EQ(wide.high.at.x(), 346);
    EXPECT_EQ(wide.high.width, 406 - 346) << "up to the combo, narrower than the label's 64";
    EXPECT_FALSE(wide.high.alignRight);

    const ColourBar narrow{{34, 120, 122, 135}, false};  // 88 wide
    const Scale under = ScaleFor(20.5f, 37.9f, narrow, unit, seven, 0, 159);
    EXPECT_TRUE(under.major.empty());
    EXPECT_TRUE(under.minor.empty());
    // Without ticks, both labels drop to three rows under the bar's bottom (135 to 138).
    EXPECT_EQ(under.low.at.y(), 138);
    EXPECT_EQ(under.high.at.y(), 138);
    // Each label is six characters of seven pixels, 42 wide. The low label starts at 34 and the
    // high one at 122 - 42 = 80, so they cover 34 to 76 and 80 to 122, four pixels apart.
    EXPECT_EQ(under.low.width, 42);
    EXPECT_EQ(under.high.width, 42);
    EXPECT_LT(under.low.at.x() + under.low.width, under.high.at.x());
    EXPECT_GE(under.low.at.x(), 0);
    EXPECT_LE(under.high.at.x() + under.high.width, 159);
    EXPECT_TRUE(under.high.alignRight);
    EXPECT_EQ(under.low.at.x(), 34) << "under the bar's left end";
    EXPECT_EQ(under.high.at.x() + under.high.width, 122) << "under the bar's right end";
}

// Whether step is 1, 2 or 5 times a power of ten.
bool isNiceStep(double step) {
    // The small epsilon keeps an exact power such as 1000 from flooring to the power below when
    // its logarithm comes out just under 3. For 0.02 the power is 0.01 and m is 2.
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / power;
    return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

// Over tiny, ordinary, negative and four- and five-digit windows, on wide
// and narrow bars: the labels run in one step of 1, 2 or 5 times a power
// of ten from the first to the last, every one of them shown, none within
// kMinLabelGap of the next; the ticks stay apart and the minor ticks
// divide the labels' step.
TEST(ViewGeometryTest, TicksAreEvenAndApart) {
    const auto sevenPerCharacter = [](const QString& t) { return 7 * static_cast<int>(t.size()); };
    const struct {
        const char* what;
        float low, high;
        int width;
        double label;  // the labels' step; 0: whatever fits
        double minor;  // the minor ticks' step; -1: whatever fits
    } cases[] = {
        {"as the table says", 20.0f, 60.0f, 200, 10, 2},
        {"a slider pulled to both ends", -100.1f, 150.0f, 290, 50, 10},
        {"the same on a wide bar", -100.1f, 150.0f, 700, 20, 4},
        {"negative", -45.3f, -12.8f, 290, 5, 1},
        {"across zero", -3.0f, 2.5f, 290, 1, 0.2},
        {"a degree", 24.5f, 25.5f, 290, 0.2, -1},
        {"a tenth of a degree", 61.80f, 61.90f, 290, 0.02, -1},
        {"thousands", 6840.2f, 10517.9f, 284, 1000, 200},
        {"0 to 1000 on 100 pixels", 0.0f, 1000.0f, 100, 500, 100},
        {"0 to 600 on 200 pixels", 0.0f, 600.0f, 200, 100, 20},
        {"100 to 700 on 200 pixels", 100.0f, 700.0f, 200, 100, 20},
        {"hundreds of thousands", -200000.0f, 900000.0f, 600, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a bar 40 pixels in from the left with the requested width, and no unit,
        // so the labels are bare numbers.
        const Rect bar{40, 0, 40 + c.width, 10};
        const Scale s = ScaleFor(c.low, c.high, withTicks(bar), QString(), sevenPerCharacter, kLeft, kRight);
        ASSERT_GE(s.major.size(), 2u) << "two labels at least";
        // The labels' step is read back from the first two printed labels, so it carries their
        // rounding, and the comparisons below allow a millionth of a step.
        const double step = s.major[1].label.toDouble() - s.major[0].label.toDouble();
        EXPECT_TRUE(isNiceStep(step)) << step;
        if (c.label != 0) {
            EXPECT_NEAR(step, c.label, c.label * 1e-6);
        }
        // There must be no room for another whole step before the first label or after the last
        // one; otherwise a label is missing at that end.
        EXPECT_LE(s.major.front().label.toDouble() - step, c.low + step * 1e-6) << "one missing at the start";
        EXPECT_GE(s.major.back().label.toDouble() + step, c.high - step * 1e-6) << "one missing at the end";
        for (size_t i = 0; i < s.major.size(); ++i) {
            const Tick& t = s.major[i];
            EXPECT_TRUE(t.labelShown) << t.label.toStdString();
            // The width is halved in integers, so a 14-pixel label such as '20' starts 7 left of
            // its tick.
            EXPECT_EQ(t.labelAt.x() + sevenPerCharacter(t.label) / 2, t.x) << "centred under its tick";
            if (i == 0) continue;
            const Tick& before = s.major[i - 1];
            EXPECT_NEAR(t.label.toDouble() - before.label.toDouble(), step, step * 1e-6) << t.label.toStdString();
            // The pixel distance per step is step * width / span. For 20 to 60 on 200 pixels that
            // is 10 * 200 / 40 = 50, and tick rounding may move it by one.
            EXPECT_NEAR(t.x - before.x, step * c.width / (c.high - c.low), 1.0) << "evenly spaced";
            EXPECT_GE(t.labelAt.x() - (before.labelAt.x() + sevenPerCharacter(before.label)), kMinLabelGap)
                << before.label.toStdString() << " and " << t.label.toStdString() << " touch";
        }
        for (size_t i = 1; i < s.minor.size(); ++i) EXPECT_GE(s.minor[i].x - s.minor[i - 1].x, kMinTickGap);
        if (c.minor == 0) {
            EXPECT_TRUE(s.minor.empty());
        } else if (!s.minor.empty()) {
            ASSERT_GE(s.minor.size(), 2u);
            // The minor step is recovered from pixels: the mean spacing, converted to degrees by
            // span / width. For 20 to 60 that is 199 / 20 * 40 / 200, about 1.99.
            const double minor = double(s.minor.back().x - s.minor.front().x) / double(s.minor.size() - 1) *
                                 (c.high - c.low) / c.width;
            if (c.minor > 0) {
                EXPECT_NEAR(minor, c.minor, c.minor / 2);
            }
            const double parts = step / minor;
            // The tolerance of 0.35 absorbs whole-pixel tick placement. The minor ticks must still
            // split a labelled step into a near-whole number of parts.
            EXPECT_NEAR(parts, std::round(parts), 0.35) << "minor ticks of " << minor << " in a step of " << step;
        } else {
            // An empty minor list is accepted only in rows whose minor step reads -1, 'whatever
            // fits'.
            EXPECT_LT(c.minor, 0) << "no minor ticks";
        }
    }
    // NiceStepAtLeast gives the smallest 1, 2 or 5 times a power of ten that is not below its
    // argument: 7 gives 10, 10 stays 10, 0.3 gives 0.5 and 120 gives 200. Minus one comes back
    // unchanged.
    EXPECT_EQ(NiceStepAtLeast(7), 10);
    EXPECT_EQ(NiceStepAtLeast(10), 10);
    EXPECT_EQ(NiceStepAtLeast(0.3), 0.5);
    EXPECT_EQ(NiceStepAtLeast(120), 200);
    EXPECT_EQ(NiceStepAtLeast(-1), -1);
}

TEST(ViewGeometryTest, NoScaleForABadWindow) {
    const Rect bar{0, 0, 200, 10};
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        float low, high;
    } cases[] = {{"zero span", 30, 30}, {"inverted", 40, 30}, {"NaN low", nan, 30},
                 {"NaN high", 20, nan}, {"infinite", -inf, inf}};
    for (const auto& c : cases) {
        const Scale s = ScaleFor(c.low, c.high, withTicks(bar), QString(), sixPerCharacter, kLeft, kRight);
        EXPECT_TRUE(s.major.empty()) << c.what;
        EXPECT_TRUE(s.minor.empty()) << c.what;
    }
    // A huge span on a small bar: never more ticks than pixels.
    const Scale huge = ScaleFor(-3e38f, 3e38f, withTicks(bar), QString(), sixPerCharacter, kLeft, kRight);
    EXPECT_LE(huge.major.size(), 200u);
    EXPECT_LE(huge.minor.size(), 200u);
    // Here the span is tiny against the size of the values. Even so, the minor ticks must not
    // outnumber the bar's 200 pixels.
    const Scale far = ScaleFor(1e30f, 1e30f + 1e25f, withTicks(bar), QString(), sixPerCharacter, kLeft, kRight);
    EXPECT_LE(far.minor.size(), 200u);
}

TEST(ViewGeometryTest, LevelIsCutToOneDecimal) {
    // The cut is toward zero: 36.47 gives 36.4, and -3.57 gives -3.5, not -3.6.
    EXPECT_EQ(QString::asprintf("%5.1f", static_cast<double>(TruncateToTenth(36.47f))), QStringLiteral(" 36.4"));
    EXPECT_EQ(QString::asprintf("%.1f", static_cast<double>(TruncateToTenth(-3.57f))), QStringLiteral("-3.5"));
    EXPECT_EQ(QString::asprintf("%.1f", static_cast<double>(TruncateToTenth(20.0f))), QStringLiteral("20.0"));
    EXPECT_TRUE(std::isnan(TruncateToTenth(std::nanf(""))));
    // NaN passes through as NaN, and a value as large as 3e20 comes back unchanged.
    EXPECT_EQ(TruncateToTenth(3e20f), 3e20f);
}

TEST(ViewGeometryTest, ThumbnailGrid) {
    EXPECT_EQ(ThumbColumns(50), 1);
    EXPECT_EQ(ThumbColumns(350), 3);
    // Cells are 100 wide and 70 tall. Index 4 in three columns is row 1, column 1, so its cell is
    // 100,70 to 200,140.
    EXPECT_EQ(ThumbCell(4, 3), (Rect{100, 70, 200, 140}));
    EXPECT_EQ(ThumbPictureRect(ThumbCell(0, 3)), (Rect{17, 3, 83, 53}));
    // Six and seven thumbnails both give a scroll height of 210 at this width.
    EXPECT_EQ(ThumbScrollSize(350, 7), QSize(350, 210));
    EXPECT_EQ(ThumbScrollSize(350, 6), QSize(350, 210));
    // The point 150,80 lies in column 1 of row 1, which is thumbnail 4. The point 150,150 would be
    // index 7 in row 2, past the seven thumbnails numbered 0 to 6.
    EXPECT_EQ(ThumbAt({150, 80}, 7, 3, false), 4);
    EXPECT_EQ(ThumbAt({105, 80}, 7, 3, false), -1) << "in the cell's margin";
    EXPECT_EQ(ThumbAt({150, 125}, 7, 3, false), 4);
    EXPECT_EQ(ThumbAt({150, 125}, 7, 3, true), -1) << "the double-click area is smaller";
    EXPECT_EQ(ThumbAt({150, 150}, 7, 3, false), -1) << "no thumbnail 7";
    EXPECT_EQ(ThumbAt({350, 10}, 7, 3, false), -1) << "right of the last column";
}

TEST(ViewGeometryTest, LongNamesAreCutByCharacters) {
    // Names longer than 13 characters keep their first ten plus '...'. Names of 13 or fewer are
    // shown whole.
    EXPECT_EQ(ThumbLabel(QStringLiteral("IR_20240101_01.VNI")), QStringLiteral("IR_2024010...")) << "18";
    EXPECT_EQ(ThumbLabel(QStringLiteral("abcdefghijklmnopqrs")), QStringLiteral("abcdefghij..."));
    EXPECT_EQ(ThumbLabel(QStringLiteral("abcdefghi.VNI")), QStringLiteral("abcdefghi.VNI")) << "13 shows whole";
    EXPECT_EQ(ThumbLabel(QStringLiteral("锅炉房东侧管道红外图像一号.VNI")), QStringLiteral("锅炉房东侧管道红外图...")) << "characters, not bytes";
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\xA5");
    const QString name = emoji.repeated(14);
    // The limit counts characters: fourteen of this character are cut to ten plus '...', and
    // thirteen stay whole.
    EXPECT_EQ(ThumbLabel(name), emoji.repeated(10) + QStringLiteral("..."));
    EXPECT_EQ(ThumbLabel(emoji.repeated(13)), emoji.repeated(13));
}

TEST(ViewGeometryTest, StoredMarksScaleWithThePictureWidth) {
    IfrPointInfo points[4]{};
    IfrRectInfo rects[3]{};
    IfrLineInfo lines[3]{};
    // Every entry starts at state 2. Only the four entries overwritten below produce marks.
    for (auto& p : points) p.state = 2;
    for (auto& r : rects) r.state = 2;
    for (auto& l : lines) l.state = 2;
    points[1] = {320, 100, 1, 95, 3, 0};
    rects[0] = {10, 20, 100, 50, 1, 95, 3, 0, 60, 44};
    lines[1] = {0, 0, 640, 480, 1, 95, 3, 300, 200, 0};
    lines[2] = {8, 8, 16, 16, 0, 95, 3, 0, 0, 0};
    const Rect picture{5, 5, 325, 245};  // 320 wide, showing a 640-wide image
    const std::vector<Mark> marks = StoredMarks(picture, 640, points, rects, lines);
    ASSERT_EQ(marks.size(), 7u);
    EXPECT_EQ(marks[0].kind, Mark::Numbered);
    // The picture is half the image's width, so image point 320,100 maps to 5 + 160, 5 + 50. The
    // number is the entry's index plus one, drawn two pixels right and down.
    EXPECT_EQ(marks[0].a, QPoint(165, 55));
    EXPECT_EQ(marks[0].number, 2);
    EXPECT_EQ(marks[0].numberAt, QPoint(167, 57));
    EXPECT_EQ(marks[1].kind, Mark::Box);
    EXPECT_EQ(marks[1].a, QPoint(10, 15));
    // The rectangle's third and fourth values act as width and height: 10 + 100 = 110 and 20 + 50
    // = 70 halve to 55 and 35, and adding the offset of 5 gives 60,40.
    EXPECT_EQ(marks[1].b, QPoint(60, 40));
    EXPECT_EQ(marks[2].kind, Mark::Cross);
    // The rectangle's last two values, 60 and 44, give a cross at 5 + 30, 5 + 22.
    EXPECT_EQ(marks[2].a, QPoint(35, 27));
    EXPECT_EQ(marks[4].kind, Mark::Segment);
    // The line's end, 640,480, halves onto the picture's corner at 325,245. Although the line sits
    // at index 1, it is numbered 1 because it is the first line drawn.
    EXPECT_EQ(marks[4].b, QPoint(325, 245));
    EXPECT_EQ(marks[4].number, 1) << "lines are numbered as drawn";
    EXPECT_EQ(marks[5].kind, Mark::Cross);
    EXPECT_EQ(marks[6].number, 2);
    EXPECT_EQ(MarkArm(320), 8);

    // The same picture over a 320-wide image maps one to one.
    EXPECT_EQ(MapToPicture(picture, 320, 301, 125), QPoint(306, 130));
    // An image width of zero maps the point to the picture's top-left corner.
    EXPECT_EQ(MapToPicture(picture, 0, 301, 125), QPoint(5, 5));
    const int board[4] = {300, 200, 100, 50};
    // The board's corners arrive as right, bottom, left, top and are put in order. Halved and
    // offset by 5, 100,50 to 300,200 becomes 55,30 to 155,105.
    EXPECT_EQ(BoardOnPicture(picture, 640, board), (Rect{55, 30, 155, 105}));
}

}  // namespace
}  // namespace heatshelf
