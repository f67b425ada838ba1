// The charts' arithmetic against hand-computed tables: bins and edges,
// scale bounds, ladders, sample places, minimum sizes, the cursor sample.
#include "content/chart_curves.h"
#include "content/chart_helpers.h"
#include "content/draw_histogram.h"
#include "content/draw_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using chart::IntRange;
using chart::Ladder;

// ComputeEdges takes the bin count, then the maximum, then the minimum, so two bins over 10 to 30
// give the edges 10, 20 and 30. Each sample goes to the bin whose lower edge it equals or passes:
// 10 lands in bin 0 and 20 in bin 1. The sample at 30 equals the last edge, so it counts in the
// above class and not in the last bin.
TEST(HistogramBins, SamplesGoToTheBinOfTheirLowerEdgeAndTheLastEdgeCountsAbove)
{
    const std::vector<float> edges = CDrawHistogram::ComputeEdges(2, 30.0f, 10.0f);
    ASSERT_EQ(edges, (std::vector<float>{10.0f, 20.0f, 30.0f}));
    const std::vector<float> samples{10.0f, 20.0f, 30.0f};
    const CDrawHistogram::Bins b = CDrawHistogram::CountBins(samples, edges, true);
    EXPECT_EQ(b.counts, (std::vector<int>{1, 1}));
    EXPECT_EQ(b.below, 0);
    EXPECT_EQ(b.above, 1);

    // Below the first edge: the below class only.
    const std::vector<float> low{9.99f};
    const CDrawHistogram::Bins l = CDrawHistogram::CountBins(low, edges, true);
    EXPECT_EQ(l.counts, (std::vector<int>{0, 0}));
    EXPECT_EQ(l.below, 1);
}

// Three samples lie under 10, one (15) falls in bin 0, and two lie over 30. With the out-of-range
// classes hidden, the tallest class is that bin's 1. With them shown, the below class's 3 wins.
TEST(HistogramBins, TheTallestClassCountsOutOfRangeClassesOnlyWhenTheyAreShown)
{
    const std::vector<float> edges{10.0f, 20.0f, 30.0f};
    const std::vector<float> samples{1.0f, 2.0f, 3.0f, 15.0f, 50.0f, 60.0f};
    EXPECT_EQ(CDrawHistogram::CountBins(samples, edges, false).tallest, 1);
    EXPECT_EQ(CDrawHistogram::CountBins(samples, edges, true).tallest, 3);
}

// Each pair, maximum below the minimum or equal to it, gives a range that does not rise. The five
// numeric samples all land in the below or above class, and the four bins stay empty. NaN compares
// false with every edge, so it is in neither class and the sum is 5 of the 6 samples.
TEST(HistogramBins, ARangeNotRisingFillsNoBinAndNaNCountsNowhere)
{
    for (const auto& [max, min] : {std::pair{10.0f, 30.0f}, std::pair{20.0f, 20.0f}}) {
        const std::vector<float> edges = CDrawHistogram::ComputeEdges(4, max, min);
        const std::vector<float> samples{5.0f, 15.0f, 20.0f, 25.0f, 35.0f, std::nanf("")};
        const CDrawHistogram::Bins b = CDrawHistogram::CountBins(samples, edges, true);
        EXPECT_EQ(b.counts, (std::vector<int>(4, 0))) << max << " " << min;
        EXPECT_EQ(b.below + b.above, 5) << max << " " << min;
    }
}

// w is the single-precision width 1/3. The second edge must equal w + w added in float, which pins
// the accumulation. The last edge must equal the maximum exactly. Zero bins give an empty vector
// and no lone edge.
TEST(HistogramEdges, AccumulateInSinglePrecisionAndEndExactlyAtTheMaximum)
{
    const std::vector<float> e = CDrawHistogram::ComputeEdges(3, 1.0f, 0.0f);
    ASSERT_EQ(e.size(), 4u);
    const float w = 1.0f / 3.0f;
    EXPECT_EQ(e[1], w);
    EXPECT_EQ(e[2], w + w);
    EXPECT_EQ(e[3], 1.0f);
    EXPECT_TRUE(CDrawHistogram::ComputeEdges(0, 1.0f, 0.0f).empty());
}

// NaN maps to 0, and values beyond the int range saturate. The lowest bound is written -2147483647
// - 1 because 2147483648 does not fit in an int literal.
TEST(ScaleBounds, BoundsTruncateTowardZero)
{
    const struct {
        double v;
        int bound;
    } cases[] = {{-5.5, -5}, {5.5, 5}, {-0.9, 0}, {-0.0, 0}, {-1.0, -1}, {std::nan(""), 0}, {1e20, 2147483647},
                 {-1e20, -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(chart::TruncBound(c.v), c.bound) << c.v;
}

// The third argument picks the unit: 0 Celsius, 1 Fahrenheit, 2 Kelvin. The lower bound is
// truncated and the upper bound is truncated plus one, so 30.2 gives 31. In Kelvin, -5.5 truncates
// to -5 and adds 273 to give 268, and 45.2 truncates to 45 and adds 274 to give 319.
TEST(ScaleBounds, ImageCustomAndAutomaticRangesInEveryUnit)
{
    // Image colour range -5.5 .. 30.2 Celsius.
    EXPECT_EQ(chart::ImageScale(-5.5f, 30.2f, 0), (IntRange{-5, 31}));
    // 15 .. 45 in Fahrenheit: 59 .. 113 + 1.
    EXPECT_EQ(chart::ImageScale(15.0f, 45.0f, 1), (IntRange{59, 114}));
    // -21 Celsius is -5.8 Fahrenheit: truncated -5.
    EXPECT_EQ(chart::ImageScale(-21.0f, 0.0f, 1), (IntRange{-5, 33}));
    // Kelvin: the truncated Celsius bounds + 273 and + 274.
    EXPECT_EQ(chart::ImageScale(-5.5f, 45.2f, 2), (IntRange{268, 319}));

    // The same rule applies to a custom range. In Celsius 45 gives 46, in Fahrenheit 113 + 1 gives
    // 114, and in Kelvin 15 + 273 gives 288 and 45 + 274 gives 319.
    EXPECT_EQ(chart::CustomScale(15.0f, 45.0f, 0), (IntRange{15, 46}));
    EXPECT_EQ(chart::CustomScale(15.0f, 45.0f, 1), (IntRange{59, 114}));
    EXPECT_EQ(chart::CustomScale(15.0f, 45.0f, 2), (IntRange{288, 319}));
    // -1.5 + 1 is -0.5: truncated 0.
    EXPECT_EQ(chart::CustomScale(-5.5f, -1.5f, 0), (IntRange{-5, 0}));

    // When both sample bounds are zero, the scale falls back to 15..46 whichever way the third
    // argument is set.
    EXPECT_EQ(chart::AutoScale(0, 0, false), (IntRange{15, 46}));
    EXPECT_EQ(chart::AutoScale(0, 0, true), (IntRange{15, 46}));
    // The samples' floor up to their maximum's floor + 1: every sample inside.
    EXPECT_EQ(chart::AutoScale(-5.5f, 20.2f, true), (IntRange{-6, 21}));
    // Flooring -20.7 gives -21, and flooring -3.2 gives -4, plus one gives -3.
    EXPECT_EQ(chart::AutoScale(-20.7f, -3.2f, true), (IntRange{-21, -3}));
}

// 15 Celsius is 59 Fahrenheit. Kelvin through ToUnit gives 288.2 (an offset of 273.2), while
// ToUnitWhole gives 288, the whole-degree offset the scale bounds use. The round trip may drift by
// a millionth of the value plus 1e-4.
TEST(Units, FahrenheitAndKelvinGoThereAndBackWithinSinglePrecision)
{
    EXPECT_FLOAT_EQ(chart::ToUnit(15.0f, 1), 59.0f);
    EXPECT_FLOAT_EQ(chart::ToUnit(45.0f, 1), 113.0f);
    EXPECT_FLOAT_EQ(chart::ToUnit(15.0f, 2), 288.2f);
    EXPECT_FLOAT_EQ(chart::ToUnitWhole(15.0f, 2), 288.0f);
    for (int unit : {0, 1, 2}) {
        for (float c : {-40.0f, 15.0f, 45.0f, 1200.5f})
            EXPECT_NEAR(chart::FromUnit(chart::ToUnit(c, unit), unit), c, std::abs(c) * 1e-6f + 1e-4f);
    }
}

// Each threshold (2, 3, 4, 20, 40, 200) still belongs to the rung below it. For example, 2.0 keeps
// {400, 80} and 2.01 moves to {200, 40}.
TEST(AxisLadders, EachRungStartsJustAboveItsThreshold)
{
    const struct {
        double d;
        Ladder ladder;
    } curve[] = {{0.5, {400, 80}}, {2.0, {400, 80}}, {2.01, {200, 40}}, {3.0, {200, 40}}, {3.01, {100, 20}},
                 {4.0, {100, 20}}, {4.01, {50, 10}}, {20.0, {50, 10}}, {20.01, {10, 2}}, {40.0, {10, 2}},
                 {40.01, {5, 1}}, {200.0, {5, 1}}, {200.01, {1, 1}}};
    for (const auto& c : curve)
        EXPECT_EQ(chart::CurveAxisLadder(c.d), c.ladder) << c.d;

    // The class axis: class size for the first two rungs, units per degree after.
    const struct {
        double c;
        double d;
        Ladder ladder;
    } classes[] = {{2.0, 1.0, {800, 160}}, {2.01, 1.0, {400, 80}}, {3.01, 1.0, {200, 40}},
                   {3.01, 4.0, {200, 40}}, {1.0, 4.01, {100, 20}}, {1.0, 10.01, {10, 2}},
                   {1.0, 20.01, {5, 1}},   {1.0, 150.0, {5, 1}},   {1.0, 150.01, {1, 1}}};
    for (const auto& c : classes)
        EXPECT_EQ(chart::ClassAxisLadder(c.c, c.d), c.ladder) << c.c << " " << c.d;

    const struct {
        double p;
        int step;
    } percents[] = {{4.0, 100}, {4.01, 50}, {20.0, 50}, {20.01, 10}, {40.01, 5}, {200.0, 5}, {200.01, 1}};
    for (const auto& c : percents)
        EXPECT_EQ(chart::PercentStep(c.p), c.step) << c.p;
}

// The larger of the two coordinate differences plus ten: 100 + 10 = 110 for both the vertical and
// the wider sloping case. A zero-length line still gets 10 places.
TEST(ProfileSampling, PlacesAreTheLongerSidePlusTen)
{
    EXPECT_EQ(CDrawProfile::SamplePlaces(10, 10, 10, 110), 110);
    EXPECT_EQ(CDrawProfile::SamplePlaces(5, 5, 5, 5), 10);
    EXPECT_EQ(CDrawProfile::SamplePlaces(100, 0, 0, 30), 110);
}

// Each case starts below the minimum size or with its coordinates reversed. The result comes back
// with both coordinate pairs ordered low to high, and the edge at 0 stays put while the extent
// grows. The third case is already 2000 by 1500, so only the reordering changes it and the call
// still reports a change. A second call finds nothing to change and returns false.
TEST(MinimumSize, GrowsDownAndRightAndReportsTheChange)
{
    const struct {
        DocRect in;
        int w;
        int h;
        DocRect out;
    } cases[] = {
        {DocRect(0, 0, 1000, -500), 2000, 1200, DocRect(0, -1200, 2000, 0)},
        {DocRect(0, 0, 500, -500), 1200, 1200, DocRect(0, -1200, 1200, 0)},
        {DocRect(3000, -500, 1000, -2000), 1200, 1200, DocRect(1000, -2000, 3000, -500)},
    };
    for (const auto& c : cases) {
        DocRect r = c.in;
        EXPECT_TRUE(chart::ApplyMinimumSize(r, c.w, c.h));
        EXPECT_EQ(r, c.out);
        EXPECT_FALSE(chart::ApplyMinimumSize(r, c.w, c.h));
    }
}

// The index is fraction times count: 0.5 of 4 gives element 2. The largest float under 1 gives
// element 3 and never 4. Fractions of exactly 0 or 1, negatives, NaN and an empty curve all give
// null.
TEST(CursorSample, OnlyStrictlyInsideTheCurveAndAlwaysInBounds)
{
    const float s[4] = {1, 2, 3, 4};
    EXPECT_EQ(chart::SampleAtCursor(s, 4, 0.0f), nullptr);
    EXPECT_EQ(chart::SampleAtCursor(s, 4, 1.0f), nullptr);
    EXPECT_EQ(chart::SampleAtCursor(s, 4, -1.0f), nullptr);
    EXPECT_EQ(chart::SampleAtCursor(s, 0, 0.5f), nullptr);
    EXPECT_EQ(chart::SampleAtCursor(s, 4, std::nanf("")), nullptr);
    EXPECT_EQ(chart::SampleAtCursor(s, 4, 0.5f), s + 2);
    EXPECT_EQ(chart::SampleAtCursor(s, 4, std::nextafter(1.0f, 0.0f)), s + 3);
}

// The plot is 1000 wide from 100, so x = 350 gives (350 - 100) / 1000 = 0.25. Each curve's
// fraction is that plot distance over its own plotted width: 250 / 1000 = 0.25 for the first and
// 250 / 500 = 0.5 for the second. A curve with width 0 keeps its fraction.
TEST(CursorDrag, ClampsToThePlotAndGivesEachCurveItsOwnFraction)
{
    float f1 = 0.5f;
    float f2 = 0.5f;
    int w1 = 1000;
    int w2 = 500;
    int w3 = 0;
    float f3 = 0.25f;
    chart::CurveSeries series[3] = {{nullptr, 0, 0, true, &f1, &w1}, {nullptr, 0, 0, true, &f2, &w2},
                                    {nullptr, 0, 0, true, &f3, &w3}};
    chart::CurveCursor cursor;
    cursor.plot = DocRect(100, 0, 1100, 800);
    chart::DragCursor(350, series, cursor);
    EXPECT_FLOAT_EQ(cursor.fraction, 0.25f);
    EXPECT_FLOAT_EQ(f1, 0.25f);
    EXPECT_FLOAT_EQ(f2, 0.5f);
    EXPECT_FLOAT_EQ(f3, 0.25f); // nothing plotted: unchanged
    // The bar is 20 wide and centred on the cursor x.
    EXPECT_EQ(cursor.bar, DocRect(340, 0, 360, 800));
    // Dragging far left clamps to fraction 0. The bar's left edge then sits 10 left of the plot's
    // edge at 100.
    chart::DragCursor(-5000, series, cursor);
    EXPECT_EQ(cursor.fraction, 0.0f);
    EXPECT_EQ(cursor.bar.left, 90);
    // Dragging far right clamps the shared fraction to 1.0. The half-width curve's fraction
    // becomes 1000 / 500 = 2.0 and is not clamped.
    chart::DragCursor(5000, series, cursor);
    EXPECT_EQ(cursor.fraction, 1.0f);
    EXPECT_FLOAT_EQ(f2, 2.0f);
}
