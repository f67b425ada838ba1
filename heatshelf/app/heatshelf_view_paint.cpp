// CHeatshelfView's painting: the picture with its board and stored marks,
// the colour bar and scale, the photo; the thumbnail grid paints itself.
#include "heatshelf_view.h"

#include "palette_table.h"
#include "scale_font.h"

#include "heatshelf/ir_image.h"
#include "heatshelf/theme.h"
#include "platform/dib.h"
#include "skin/colors.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace heatshelf {
namespace {

// White text turned onto the picture by exclusive or. Text that would run
// past the picture's right or bottom edge (a mark at the edge) is moved back
// onto it.
void xorText(QPainter& p, QPoint at, const QString& text, const QRect& picture)
{
    // The bounding box comes back relative to the baseline; moving it by at plus the ascent places
    // it where text whose top-left corner is at would fall.
    const QFontMetrics fm(p.font());
    QRect box = fm.boundingRect(text).translated(at.x(), at.y() + fm.ascent());
    if (box.isEmpty())
        return;
    // Each shift is zero or negative, so text only moves left or up. With the picture's right edge
    // at 319 and the box's at 325, back.x is -6, and at moves with the box.
    const QPoint back(std::min(0, picture.right() - box.right()), std::min(0, picture.bottom() - box.bottom()));
    box.translate(back);
    at += back;
    // The glyphs go white on black into their own image. Xor then leaves the pixels under black
    // unchanged and inverts those under white, so the number shows on any colour.
    QImage glyphs(box.size(), QImage::Format_RGB32);
    glyphs.fill(Qt::black);
    {
        QPainter g(&glyphs);
        g.setFont(p.font());
        g.setPen(Qt::white);
        g.drawText(at.x() - box.left(), at.y() + fm.ascent() - box.top(), text);
    }
    // Save and restore keep the raster operation from reaching the marks drawn after the text.
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawImage(box.topLeft(), glyphs);
    p.restore();
}

// Inverts the pixels of a rectangle.
void invertRect(QPainter& p, const QRect& r)
{
    p.save();
    // NotDestination ignores the source, so the black brush only says which pixels flip.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(r, Qt::black);
    p.restore();
}

} // namespace

QImage CHeatshelfView::composePicture(const Rect& picture) const
{
    // The canvas is the picture's size: everything is composed off screen, and paintSingle draws
    // it in one call.
    QImage canvas(picture.width(), picture.height(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    // When the core reports one temperature for the whole picture, the picture is that
    // temperature's colour from the bar instead of the converted bitmap.
    const std::optional<QColor> flat = flatPictureColour(picture);
    if (flat) {
        canvas.fill(*flat);
    } else {
        // The picture as the core converted it from its bitmap once: a
        // paint (each scroll, hover or mark) converts nothing.
        const QImage& shown = core().picture();
        platform::PaintImage(p, canvas.rect(), shown, shown.rect());
    }
    // From here on in view coordinates.
    p.translate(-picture.left, -picture.top);
    // After the translation above, board and marks are given in view coordinates but land on the
    // picture-sized canvas.
    const CIrImage& holder = core().holder();
    const int imageWidth = holder.imageWidth();
    // Only files of version 11 carry a board. Its rectangle is drawn as a black dash-dot outline,
    // and it is drawn even when marks are hidden.
    if (holder.fileVersion() == 11) {
        int board[4] = {0, 0, 0, 0};
        const_cast<CIrImage&>(holder).GetBoardRect(board);
        const Rect r = BoardOnPicture(picture, imageWidth, board);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1, Qt::DashDotLine));
        p.drawRect(QRect(r.left, r.top, r.width(), r.height()));
    }
    if (!m_bShowObjects)
        return canvas;
    const int arm = MarkArm(picture.width());
    p.setFont(font());
    const QPen white(Qt::white, 1);
    for (const Mark& m : StoredMarks(picture, imageWidth, holder.points(), holder.rects(), holder.lines())) {
        switch (m.kind) {
        case Mark::Numbered:
            // A numbered point is a plus of two inverted one-pixel bars, 2 * arm + 1 long,
            // crossing at the point, so it shows on light and dark colours alike.
            invertRect(p, QRect(std::max(m.a.x() - arm, 0), m.a.y(), 2 * arm + 1, 1));
            invertRect(p, QRect(m.a.x(), m.a.y() - arm, 1, 2 * arm + 1));
            break;
        case Mark::Cross:
            p.setPen(white);
            p.drawLine(m.a - QPoint(arm, arm), m.a + QPoint(arm, arm));
            p.drawLine(m.a + QPoint(-arm, arm), m.a + QPoint(arm, -arm));
            break;
        case Mark::Box:
            p.setPen(white);
            p.setBrush(Qt::NoBrush);
            // QRect(a, b) holds both corners, and a one-pixel pen outlines one pixel wider than
            // the rectangle, so shrinking it by one puts the outline exactly on a and b.
            p.drawRect(QRect(m.a, m.b).normalized().adjusted(0, 0, -1, -1));
            break;
        case Mark::Segment:
            p.setPen(white);
            p.drawLine(m.a, m.b);
            break;
        }
        // Number 0 means the mark has no label.
        if (m.number != 0)
            xorText(p, m.numberAt, QString::asprintf("%d", m.number),
                    QRect(picture.left, picture.top, picture.width(), picture.height()));
    }
    return canvas;
}

QColor CHeatshelfView::barColour(int x, const Rect& bar) const
{
    // The palette choice and the index are both clamped. Entries are 4 bytes, with blue first and
    // red at offset 2.
    const std::uint8_t* row = m_palettes.Palette(std::clamp(m_nPalette, 0, kPaletteCount - 1));
    const int i = std::clamp(BarPaletteIndex(x, bar, m_bInvert), 0, kPaletteEntries - 1);
    return QColor(row[4 * i + 2], row[4 * i + 1], row[4 * i]);
}

std::optional<QColor> CHeatshelfView::flatPictureColour(const Rect& picture) const
{
    const std::optional<float> t = core().flatTemperature();
    const std::optional<ColourBar> bar = ColourBarFor(picture);
    const double low = core().levelLow();
    const double high = core().levelHigh();
    // No colour without a flat temperature, a bar and a level range with high above low. The last
    // condition also keeps the division below from being by zero or a negative span.
    if (!t || !bar || !(high > low))
        return std::nullopt;
    // The bar's column at the temperature, as the scale's ticks stand.
    const Rect& b = bar->bar;
    // Example: low 20, high 40, a bar 200 wide and a temperature of 30 give at = 100, the column
    // 100 pixels in. The clamp keeps the column within left + 1 to right - 2, the columns
    // drawScale colours.
    const double at = std::clamp((*t - low) * b.width() / (high - low), 0.0, double(b.width()));
    return barColour(std::clamp(b.left + int(at), b.left + 1, b.right - 2), b);
}

std::optional<Scale> CHeatshelfView::ShownScale() const
{
    const std::optional<Rect> picture = PictureRectangle();
    if (!picture || core().picture().isNull())
        return std::nullopt;
    const std::optional<ColourBar> bar = ColourBarFor(*picture);
    // Thermcore's bad-handle value is no temperature: no scale then.
    if (!bar || !thermcore::IsTemperature(core().levelLow()) || !thermcore::IsTemperature(core().levelHigh()))
        return std::nullopt;
    const QFontMetrics fm(ScaleFont());
    // From the view's left edge to the palette combo.
    return ScaleFor(core().levelLow(), core().levelHigh(), *bar, UnitText(),
                    [&fm](const QString& t) { return fm.horizontalAdvance(t); }, 0,
                    std::min(width(), picture->right + kComboGap));
}

QFont CHeatshelfView::ScaleLabelFont(const ScaleLabel& label)
{
    // A label wider than its room is drawn smaller, down to 5 points.
    QFont f = ScaleFont();
    // The font shrinks in steps of 0.4 point: a 9-point label tries 8.6, then 8.2, and so on. It
    // stops at 5 points even if the label is still too wide.
    while (QFontMetrics(f).horizontalAdvance(label.text) > label.width && f.pointSizeF() > 5.0)
        f.setPointSizeF(std::max(5.0, f.pointSizeF() - 0.4));
    return f;
}

void CHeatshelfView::drawScale(QPainter& p, const Rect& picture)
{
    const std::optional<ColourBar> bar = ColourBarFor(picture);
    if (!bar)
        return;
    const Rect& b = bar->bar;
    const QColor base = skin::ToQColor(m_theme.SkinBase());
    p.save();
    p.setFont(ScaleFont());
    if (bar->ticks) {
        // With ticks, strips left of, right of and under the bar are filled with the base shade
        // before labels and ticks are drawn over them.
        p.fillRect(QRect(b.left - 54, b.top, 54, b.height() + 1), base);
        p.fillRect(QRect(b.right, b.top, 57, b.height() + 1), base);
        p.fillRect(QRect(QPoint(b.left - 20, b.bottom + 3), QPoint(b.right + 19, b.bottom + 24)), base);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The frame sits on the bar's outermost columns and rows; the loop below fills the columns
    // inside it.
    p.drawRect(QRect(b.left, b.top, b.width() - 1, b.height() - 1));
    for (int x = b.left + 1; x < b.right - 1; ++x) {
        p.setPen(barColour(x, b));
        p.drawLine(x, b.top + 1, x, b.bottom - 2);
    }
    if (const std::optional<Scale> s = ShownScale()) {
        p.setPen(Qt::black);
        for (const ScaleLabel* label : {&s->low, &s->high}) {
            p.setFont(ScaleLabelFont(*label));
            const QFontMetrics fm(p.font());
            const QRect room(label->at, QSize(label->width, fm.height()));
            p.drawText(room, Qt::AlignTop | (label->alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                       label->text);
        }
        p.setFont(ScaleFont());
        const QFontMetrics fm(p.font());
        if (bar->ticks)
            p.drawLine(b.left, s->lineY, b.right - 1, s->lineY);
        for (const Tick& t : s->major) {
            p.drawLine(t.x, t.top, t.x, t.bottom - 1);
            if (t.labelShown)
                p.drawText(t.labelAt.x(), t.labelAt.y() + fm.ascent(), t.label);
        }
        for (const Tick& t : s->minor)
            p.drawLine(t.x, t.top, t.x, t.bottom - 1);
    }
    p.restore();
}

void CHeatshelfView::paintSingle(QPainter& p)
{
    // Nothing is painted over the base fill until the core has a converted picture and the view
    // has a place for it.
    if (core().picture().isNull())
        return;
    const std::optional<Rect> picture = PictureRectangle();
    if (!picture)
        return;
    p.drawImage(picture->left, picture->top, composePicture(*picture));
    // The controls are placed once for each requested relayout, from the picture's new rectangle.
    if (m_bRelayout) {
        m_bRelayout = false;
        placeControls(*picture);
    }
    drawScale(p, *picture);
    if (const std::optional<QRect> dest = PhotoRectangle()) {
        platform::PaintImage(p, *dest, m_photoPicture, m_photoPicture.rect());
    }
}

std::optional<QRect> CHeatshelfView::PhotoRectangle() const
{
    const std::optional<Rect> picture = PictureRectangle();
    // The photo shows only when one is loaded and the picture takes less than 55% of the view's
    // width.
    if (m_photoPicture.isNull() || !picture || !(0.55 * width() > picture->width()))
        return std::nullopt;
    // 180 x 144 where the view has room, else as wide (4 pixels short of
    // its right edge) and as high (from its top) as it has, in proportion.
    const int left = picture->right + 80;
    // Example: a view 900 wide with the picture's right edge at 600 gives left 680, w = min(180,
    // 216) = 180 and h = 144. With the picture's bottom at 120, h becomes 120 and w 150. The
    // photo's bottom lines up with the picture's.
    int w = std::min(180, width() - 4 - left);
    int h = w * 144 / 180;
    if (h > picture->bottom) {
        h = picture->bottom;
        w = h * 180 / 144;
    }
    // Below 8 pixels in either direction, no photo is drawn.
    if (w < 8 || h < 8)
        return std::nullopt;
    return QRect(left, picture->bottom - h, w, h);
}

void CHeatshelfView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Painting is clipped to the damaged region. The view is filled with the base shade, then the
    // grid or the single picture paints over it.
    p.setClipRegion(e->region());
    p.fillRect(rect(), skin::ToQColor(m_theme.SkinBase()));
    if (m_grid->IsActive())
        m_grid->Paint(p);
    else
        paintSingle(p);
}

} // namespace heatshelf
