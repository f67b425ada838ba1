/*
 * Works out the pixel layout of a picture view. It places the picture inside a client area and
 * puts the colour bar just below it, with the bar's palette mapping, end labels and ticks. It maps
 * image coordinates onto the picture for stored marks and the board, and lays out, hit-tests and
 * labels the cells of a thumbnail grid. PictureRect gives the rectangle that ColourBarFor turns
 * into a bar, and ScaleFor lays out that bar's labels and ticks with TickStepsFor and
 * NiceStepAtLeast. MapToPicture serves StoredMarks and BoardOnPicture, and ThumbCell serves
 * ThumbAt.
 */
#include "heatshelf/view_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace heatshelf {
namespace {

// Saturates a 64-bit result to the int range instead of letting the narrowing wrap.
int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Scales v by pictureWidth/imageWidth in 64 bits, truncating toward zero: v 320, picture 400,
// image 640 gives 200; a zero or negative image width gives 0.
int scaled(int v, int pictureWidth, int imageWidth) {
    if (imageWidth <= 0) return 0;
    return clampToInt(int64_t{v} * pictureWidth / imageWidth);
}

// Ticks at the multiples of step from low to high, both ends included (a
// tick at high stands on the bar's last column), at most one a pixel.
template <typename Make>
void ticksAt(double low, double high, double step, const Rect& bar, Make&& make) {
    // The loop makes at most bar.width()+1 ticks, so a tiny step cannot run away.
    const double span = high - low;
    // A multiple of step that high only misses by rounding is at the end.
    const double end = high + step * 1e-9;
    // First multiple at or above low: low 21.3, step 2 gives k 11, v 22.
    double k = std::ceil(low / step);
    for (int made = 0; made <= bar.width(); ++made, k += 1.0) {
        const double v = k * step;
        // Written as a negated test so that a NaN value also stops the loop.
        if (!(v <= end)) break;
        // Low 20, high 40, width 200: v 40 gives 200, clamped to column 199.
        const int x = bar.left + static_cast<int>(std::clamp((v - low) * bar.width() / span, 0.0,
                                                             static_cast<double>(bar.width() - 1)));
        make(x, v);
    }
}

}  // namespace

// Truncates toward zero to a tenth: 23.47 gives 23.4, -1.27 gives -1.2; non-finite values and
// those beyond 1e8 come back unchanged, keeping the int conversion in range.
float TruncateToTenth(float value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e8f) return value;
    return static_cast<float>(static_cast<int>(value * 10.0f) * 0.1);
}

// When the area is limited by width (f >= o), r spans 5..o across and 5..0.75*o down; otherwise it
// spans 5..f down and 5..f*1.3333 across. Client 800x600: o 495, f 305, giving {5,5,406,305}.
std::optional<Rect> PictureRect(const Rect& client) {
    const int o = std::max(1, static_cast<int>(client.width() * 0.65 - 25));
    const int f = static_cast<int>(client.height() * 0.55 - 25);
    Rect r;
    if (f >= o) {
        r = {client.left + 5, client.top + 5, client.left + o, client.top + static_cast<int>(o * 0.75)};
    } else {
        r = {client.left + 5, client.top + 5, client.left + static_cast<int>(f * 1.3333), client.top + f};
    }
    // A client too small for any picture gives no rectangle.
    if (r.isEmpty()) return std::nullopt;
    return r;
}

std::optional<ColourBar> ColourBarFor(const Rect& picture) {
    ColourBar c;
    // A 15-pixel bar starting 3 pixels below the picture, inset 54 on the left and 57 on the
    // right.
    c.bar = {picture.left + 54, picture.bottom - 25 + 28, picture.right - 57, picture.bottom - 25 + 43};
    c.ticks = c.bar.width() >= 50;
    if (!c.ticks) {
        // A bar too narrow for ticks grows 25 pixels each way; its labels then go underneath.
        c.bar.left -= 25;
        c.bar.right += 25;
    }
    // Fewer than two columns would leave BarPaletteIndex nothing to divide by.
    if (c.bar.width() < 2) return std::nullopt;
    return c;
}

int BarPaletteIndex(int x, const Rect& bar, bool invert) {
    const int64_t d = bar.width() - 1;
    if (d < 1) return 0;
    // Left 100, width 201, so d 200: x 101 gives 0, x 200 gives 126, x 300 gives 254. Inverted, x
    // 101 gives 255 and x 300 gives 255-254 = 1.
    const int64_t i = invert ? 255 + (int64_t{bar.left} - x + 1) * 256 / d : (int64_t{x} - bar.left - 1) * 256 / d;
    return static_cast<int>(std::clamp<int64_t>(i, 0, 255));
}

std::optional<TickSteps> TickStepsFor(double span, int barWidth) {
    TickSteps s;
    // One label slot for every 50 pixels; a is the degrees per slot.
    s.n = barWidth / 50;
    // Bars under 50 pixels, and zero, negative or non-finite spans, get no ticks.
    if (s.n <= 0 || !(span > 0) || !std::isfinite(span)) return std::nullopt;
    s.a = span / s.n;
    // Span 30 on 300 pixels: n 6, a 5, giving labels every 5 and minor ticks every 1.
    if (s.a >= 12) {
        s.label = 20;
        s.minor = 4;
    } else if (s.a >= 7) {
        s.label = 10;
        s.minor = 2;
    } else if (s.a >= 4) {
        s.label = 5;
        s.minor = 1;
    } else if (s.a >= 2) {
        s.label = 2;
        s.minor = 0.5;
    } else {
        s.label = 1;
        s.minor = s.a > 0.8 ? 0.2 : 0.1;
    }
    return s;
}

double NiceStepAtLeast(double value) {
    // Returns the least of 1, 2 or 5 times a power of ten that is not below value, searching
    // value's decade and the next: 0.37 gives 0.5, 7 gives 10.
    if (!(value > 0) || !std::isfinite(value)) return value;
    double power = std::pow(10.0, std::floor(std::log10(value)));
    for (int i = 0; i < 2; ++i, power *= 10) {
        for (const double m : {1.0, 2.0, 5.0}) {
            if (m * power >= value) return m * power;
        }
    }
    return value;
}

namespace {

// Five columns with one decimal, then the unit: 23.4 gives " 23.4".
QString levelText(float v, const QString& unit) { return QString::asprintf("%5.1f", static_cast<double>(v)) + unit; }

// Decimals a label needs at a step: none for whole degrees, one for tenths...
int stepDecimals(double step) {
    int decimals = 0;
    // Step 0.5 gives 1 and 0.05 gives 2; six decimals at most.
    for (double s = step; decimals < 6 && s < 0.999999; s *= 10) ++decimals;
    return decimals;
}

QString tickText(double v, int decimals) {
    // Adding 0.0 turns -0.0 into +0.0, so no "-0" is printed.
    if (decimals == 0) return QString::number(std::trunc(v) + 0.0, 'f', 0);
    const double unit = std::pow(10.0, decimals);
    return QString::number(std::round(v * unit) / unit + 0.0, 'f', decimals);
}

// The end labels beside a bar with ticks, on its row, each kEndLabelGap
// pixels clear of the bar's outline at least.
void labelsBeside(Scale& s, const Rect& bar, int lowWidth, int highWidth, int left, int right) {
    // Six pixels a character; a font wider than that moves the label further
    // left, so that it never runs into the bar; never past left.
    const int room = bar.left - kEndLabelGap;
    // The low label starts at whichever is further left: six pixels a character, or its measured
    // width ending at room.
    const int lowX = std::max(left, std::min(bar.left - 6 * static_cast<int>(s.low.text.size()), room - lowWidth));
    s.low.at = QPoint(lowX, bar.top);
    // Trimmed so that it ends by room; 0 when left already lies past room.
    s.low.width = std::max(0, std::min(lowWidth, room - lowX));
    // The outline's last column is bar.right - 1.
    s.high.at = QPoint(bar.right + kEndLabelGap, bar.top);
    // The high label is cut at right.
    s.high.width = std::max(0, std::min(highWidth, right - s.high.at.x()));
}

// The end labels under a bar too narrow for ticks, each under its end and
// no further than the bar's middle.
void labelsUnder(Scale& s, const Rect& bar, int lowWidth, int highWidth, int left, int right) {
    const int y = bar.bottom + 3;
    const int middle = bar.left + bar.width() / 2;
    // The low label starts at bar.left, or further left when it would cross middle-2, but never
    // before left. Bar 100..140 (middle 120), width 30: x 88, width 30.
    const int lowX = std::max(left, std::min(bar.left, middle - 2 - lowWidth));
    s.low.at = QPoint(lowX, y);
    s.low.width = std::max(0, std::min(lowWidth, middle - 2 - lowX));
    // The high label ends at bar.right, or later when it needs more room, but never past right; in
    // the same bar it spans 122..152.
    const int highEnd = std::min(right, std::max(bar.right, middle + 2 + highWidth));
    const int highX = std::max(middle + 2, highEnd - highWidth);
    s.high.at = QPoint(highX, y);
    s.high.width = std::max(0, highEnd - highX);
    s.high.alignRight = true;
}

}  // namespace

Scale ScaleFor(float low, float high, const ColourBar& colourBar, const QString& unit,
               const std::function<int(const QString&)>& textWidth, int left, int right) {
    Scale s;
    // Non-finite levels give an empty Scale.
    if (!std::isfinite(low) || !std::isfinite(high)) return s;
    const Rect& bar = colourBar.bar;
    s.low.text = levelText(low, unit);
    s.high.text = levelText(high, unit);
    if (colourBar.ticks)
        labelsBeside(s, bar, textWidth(s.low.text), textWidth(s.high.text), left, right);
    else
        labelsUnder(s, bar, textWidth(s.low.text), textWidth(s.high.text), left, right);
    s.lineY = bar.bottom + 3;
    const double lo = low;
    const double hi = high;
    const std::optional<TickSteps> steps = colourBar.ticks ? TickStepsFor(hi - lo, bar.width()) : std::nullopt;
    // Without tick steps, the scale is the two end labels only.
    if (!steps) return s;

    // Pixels a degree. The labels take the table's step when each of them
    // has room, else the least step of 1, 2 or 5 times a power of ten that
    // gives it; a window too narrow for two labels at the table's step
    // takes a finer one. The minor ticks divide the label step.
    const double perUnit = bar.width() / (hi - lo);
    // Checks only the first and last label in range, as these bound the label widths.
    const auto labelsFit = [&](double step) {
        const int decimals = stepDecimals(step);
        const int widest = std::max(textWidth(tickText(std::ceil(lo / step) * step, decimals)),
                                    textWidth(tickText(std::floor(hi / step) * step, decimals)));
        return step * perUnit >= widest + kMinLabelGap;
    };
    // The number of multiples of step within lo..hi.
    const auto labelsIn = [&](double step) { return std::floor(hi / step) - std::ceil(lo / step) + 1; };
    double labelStep = steps->label;
    double minorStep = steps->minor;
    if (!labelsFit(labelStep) || labelsIn(labelStep) < 2) {
        // From the step of a label every kMinTickGap pixels upwards.
        double step = NiceStepAtLeast(kMinTickGap / perUnit);
        for (int i = 0; i < 64 && std::isfinite(step) && step > 0; ++i) {
            // A step is taken once its labels fit and it is either no finer than the table's step
            // or gives at least two labels.
            if (labelsFit(step) && (step >= steps->label || labelsIn(step) >= 2)) break;
            // Growing by at least half each time, the 64 tries stop the search before it can run
            // away.
            step = NiceStepAtLeast(step * 1.5);
        }
        // Should the search end on a non-finite or zero step, the table's step stays.
        if (std::isfinite(step) && step > 0) labelStep = step;
    }
    // A changed label step, or a table minor step closer than kMinTickGap, takes fifths of the
    // label step, else halves, else no minor ticks.
    if (labelStep != steps->label || minorStep * perUnit < kMinTickGap) {
        minorStep = 0;
        for (const double part : {5.0, 2.0}) {
            if (labelStep / part * perUnit >= kMinTickGap) {
                minorStep = labelStep / part;
                break;
            }
        }
    }
    const int decimals = stepDecimals(labelStep);

    bool anyLabel = false;
    int lastRight = 0;
    // A label is centred on its tick and shown only when it starts more than 2 pixels right of the
    // last shown label; the first is always shown.
    ticksAt(lo, hi, labelStep, bar, [&](int x, double v) {
        Tick t{x, bar.bottom + 3, bar.bottom + 11, {}, {}, false};
        t.label = tickText(v, decimals);
        t.labelAt = QPoint(x - textWidth(t.label) / 2, bar.bottom + 12);
        if (!anyLabel || t.labelAt.x() > lastRight + 2) {
            t.labelShown = true;
            anyLabel = true;
            lastRight = t.labelAt.x() + textWidth(t.label);
        }
        s.major.push_back(std::move(t));
    });
    if (minorStep > 0) {
        ticksAt(lo, hi, minorStep, bar,
                [&](int x, double) { s.minor.push_back(Tick{x, bar.bottom + 3, bar.bottom + 6, {}, {}, false}); });
    }
    return s;
}

// Two and a half percent of the picture width: 400 gives 10.
int MarkArm(int pictureWidth) { return static_cast<int>(pictureWidth * 0.025); }

QPoint MapToPicture(const Rect& picture, int imageWidth, int x, int y) {
    // Both axes use the width ratio, so image pixels stay square: left 5, width 400, image width
    // 320 puts x 160 at 205.
    const int w = picture.width();
    return QPoint(clampToInt(int64_t{picture.left} + scaled(x, w, imageWidth)),
                  clampToInt(int64_t{picture.top} + scaled(y, w, imageWidth)));
}

std::vector<Mark> StoredMarks(const Rect& picture, int imageWidth, const IfrPointInfo points[4],
                              const IfrRectInfo rects[3], const IfrLineInfo lines[3]) {
    std::vector<Mark> marks;
    const auto at = [&](int x, int y) { return MapToPicture(picture, imageWidth, x, y); };
    const QPoint textOffset(2, 2);
    for (int i = 0; i < 4; ++i) {
        // Entries in state 2 are not drawn.
        if (points[i].state == 2) continue;
        const QPoint p = at(points[i].x, points[i].y);
        marks.push_back({Mark::Numbered, p, p, i + 1, p + textOffset});
    }
    for (int i = 0; i < 3; ++i) {
        const IfrRectInfo& r = rects[i];
        if (r.state == 2) continue;
        const QPoint a = at(r.x, r.y);
        const QPoint b = at(r.x + r.width, r.y + r.height);
        // Points and boxes are numbered by their slot and labelled 2 pixels past their second
        // corner; each box is followed by the cross at its mark.
        marks.push_back({Mark::Box, a, b, i + 1, b + textOffset});
        const QPoint m = at(r.markX, r.markY);
        marks.push_back({Mark::Cross, m, m, 0, {}});
    }
    int drawn = 0;
    for (int i = 0; i < 3; ++i) {
        const IfrLineInfo& l = lines[i];
        if (l.state == 2) continue;
        const QPoint a = at(l.x1, l.y1);
        const QPoint b = at(l.x2, l.y2);
        const QPoint m = at(l.markX, l.markY);
        marks.push_back({Mark::Cross, m, m, 0, {}});
        // Segments are numbered among those drawn: with slot 0 skipped, slots 1 and 2 become 1 and
        // 2.
        marks.push_back({Mark::Segment, a, b, ++drawn, b + textOffset});
    }
    return marks;
}

Rect BoardOnPicture(const Rect& picture, int imageWidth, const int board[4]) {
    const QPoint a = MapToPicture(picture, imageWidth, board[0], board[1]);
    const QPoint b = MapToPicture(picture, imageWidth, board[2], board[3]);
    // The corners are ordered, so a board stored with swapped corners still gives a proper
    // rectangle.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

int ThumbColumns(int clientWidth) { return std::max(1, clientWidth / kThumbCellWidth); }

Rect ThumbCell(int index, int columns) {
    const int c = std::max(1, columns);
    // Row-major: index 7 in 3 columns is column 1, row 2.
    const int x = index % c * kThumbCellWidth;
    const int y = index / c * kThumbCellHeight;
    return {x, y, x + kThumbCellWidth, y + kThumbCellHeight};
}

int ThumbAt(QPoint p, int count, int columns, bool doubleClick) {
    if (p.x() < 0 || p.y() < 0) return -1;
    const int c = std::max(1, columns);
    // Points right of the last column, below the last cell, or outside the cell's open or
    // selection area give -1.
    const int col = p.x() / kThumbCellWidth;
    if (col >= c) return -1;
    // Computed in 64 bits so that large rows times columns cannot overflow.
    const int64_t index = int64_t{p.y() / kThumbCellHeight} * c + col;
    if (index >= count) return -1;
    const Rect cell = ThumbCell(static_cast<int>(index), c);
    const Rect area = doubleClick ? ThumbOpenRect(cell) : ThumbSelectionRect(cell);
    return area.contains(p) ? static_cast<int>(index) : -1;
}

QSize ThumbScrollSize(int clientWidth, int count) {
    const int c = ThumbColumns(clientWidth);
    // count / c + 1 rows: 7 thumbnails in 3 columns give 3 rows.
    return QSize(clientWidth, count / c * kThumbCellHeight + kThumbCellHeight);
}

QString ThumbLabel(const QString& name) {
    // Counted in characters: a pair of surrogates is one.
    qsizetype cut = -1;
    int characters = 0;
    for (qsizetype i = 0; i < name.size(); ++characters) {
        // cut is where the eleventh character starts, counting a surrogate pair as one character.
        if (characters == 10) cut = i;
        const bool pair = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    // Names of up to 13 characters are kept whole; longer ones keep ten characters and a surrogate
    // pair is never split.
    if (characters <= 13) return name;
    return name.left(cut) + QStringLiteral("...");
}

}  // namespace heatshelf
