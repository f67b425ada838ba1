// CToolBarEx painting: background, border, gripper, separators and buttons.
#include "skin/tool_bar_ex.h"

#include "skin/colors.h"
#include "skin/draw3d.h"
#include "skin/gradient.h"
#include "skin/metrics.h"

#include <QCursor>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <map>

namespace {

// Gives the current skin's shade n, or the plain button-face colour while CurrentSkin() returns
// null, so every painter below still has a colour without a skin.
COLORREF shade(int n)
{
    const skin::SkinState* s = skin::CurrentSkin();
    return s != nullptr ? s->Shade(n) : skin::COLOR_BTNFACE;
}

COLORREF darkShade()
{
    const skin::SkinState* s = skin::CurrentSkin();
    return s != nullptr ? s->m_clrSkinDark : skin::COLOR_3DDKSHADOW;
}

// The rectangle is shrunk by one because a one-pixel pen outlines a QRect one pixel past its right
// and bottom edges. For example, r at 0,0 sized 24x22 gets its outline on x 0..23 and y 0..21,
// inside r.
void frameRect(QPainter& p, const QRect& r, COLORREF c)
{
    p.setPen(skin::ToQColor(c));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

// Outside the browser look, each gradient is rendered once into an image and kept in m_bands,
// keyed by size, both colours and direction. Later calls with the same key only blit the image, at
// any position.
void CToolBarEx::fillBand(QPainter& p, const QRect& r, COLORREF from, COLORREF to, bool columns) const
{
    if (IsBrowserLook()) {
        CIconMenu::DrawGradientBar(&p, r, from, to, columns);
        return;
    }
    if (r.isEmpty())
        return;
    const auto same = [&](const Band& b) {
        return b.size == r.size() && b.from == from && b.to == to && b.columns == columns;
    };
    auto band = std::find_if(m_bands.begin(), m_bands.end(), same);
    if (band == m_bands.end()) {
        // The bar's own band, its gripper's and a floating bar's rows.
        constexpr std::size_t kKept = 6;
        // The front entry is the oldest one made, since a hit never moves its entry. So at most
        // six bands are kept, and the one dropped is the oldest by creation, not by use.
        if (m_bands.size() >= kKept)
            m_bands.erase(m_bands.begin());
        QImage image(r.size(), QImage::Format_RGB32);
        // With columns the gradient steps along the width; otherwise it steps along the height.
        skin::FillLines(image, image.rect(), skin::GradientRectLines(columns ? r.width() : r.height(), from, to),
                        columns);
        m_bands.push_back({r.size(), from, to, columns, std::move(image)});
        band = std::prev(m_bands.end());
    }
    p.drawImage(r.topLeft(), band->image);
}

void CToolBarEx::paintEvent(QPaintEvent*)
{
    // The mouse left without a leave event (a menu or popup took it).
    if (m_hotIndex != -1 && !rect().contains(mapFromGlobal(QCursor::pos())))
        m_hotIndex = -1;
    QPainter p(this);
    QStyleOptionToolBar opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelToolBar, &opt, &p, this);
    // Only a docked bar asks the style for a handle rect. An invalid rect means the style gives
    // this bar no handle, and nothing is drawn.
    if (!isFloating()) {
        opt.rect = style()->subElementRect(QStyle::SE_ToolBarHandle, &opt, this);
        if (opt.rect.isValid())
            style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
    }
}

void CToolBarEx::PaintBackground(QPainter& p, const QRect& r) const
{
    const bool vertical = IsVertical();
    if (m_backMode != kGradient) {
        p.fillRect(r, skin::ToQColor(skin::COLOR_BTNFACE));
    } else if (!isFloating()) {
        fillBand(p, r, m_back1, m_back2, vertical);
    } else {
        // Floating: one band per row of buttons, the gaps between rows run
        // back from the second colour to the first.
        p.fillRect(r, skin::ToQColor(m_back2));
        // Buttons sharing a top edge merge into one row whose bottom is the lowest of them. For
        // example, buttons at top 4 with heights 22 and 24 give the row 4 to 28.
        std::map<int, int> rows; // top -> bottom
        for (const Button& b : m_buttons) {
            if (b.separator)
                continue;
            const QWidget* w = b.kind == kButtonControl ? b.control.data() : widgetForAction(b.action);
            if (w == nullptr || !w->isVisible())
                continue;
            const QRect g = w->geometry();
            // operator[] starts a new row's bottom at 0, so the first button always sets it.
            int& bottom = rows[g.top()];
            bottom = qMax(bottom, g.top() + g.height());
        }
        // -1 means no row yet, so no gap band is drawn above the first row. The map yields rows in
        // ascending top order.
        int previousBottom = -1;
        for (const auto& [top, bottom] : rows) {
            // A gap is filled only when rows do not touch. For example, rows 4 to 28 and 30 to 54
            // get a two-pixel band at 28 with the colours reversed. Overlapping rows simply
            // overlap.
            if (previousBottom >= 0 && top > previousBottom)
                fillBand(p, QRect(r.left(), previousBottom, r.width(), top - previousBottom), m_back2, m_back1, false);
            fillBand(p, QRect(r.left(), top, r.width(), bottom - top), m_back1, m_back2, false);
            previousBottom = bottom;
        }
    }
    // The border: the first colour outside, the two colours inside it.
    const QRect outer = rect();
    // A plain, non-browser background gets no border at all.
    if (IsBrowserLook()) {
        // The browser's border: mid shade outside, the first colour inside.
        const QColor mid = skin::ToQColor(shade(3));
        skin::Draw3dRect(p, outer, mid, mid);
        skin::Draw3dRect(p, outer.adjusted(1, 1, -1, -1), skin::ToQColor(m_back1), skin::ToQColor(m_back1));
    } else if (m_backMode == kGradient) {
        skin::Draw3dRect(p, outer, skin::ToQColor(m_back1), skin::ToQColor(m_back1));
        skin::Draw3dRect(p, outer.adjusted(1, 1, -1, -1), skin::ToQColor(m_back1), skin::ToQColor(m_back2));
    }
}

void CToolBarEx::PaintGripper(QPainter& p) const
{
    if (isFloating())
        return;
    // The one-pixel inset keeps the gripper inside the border drawn by PaintBackground.
    const QRect r = rect().adjusted(1, 1, -1, -1);
    const COLORREF c1 = m_backMode == kGradient ? m_back1 : skin::COLOR_BTNFACE;
    const COLORREF c2 = m_backMode == kGradient ? m_back2 : skin::COLOR_BTNFACE;
    const QColor light = skin::ToQColor(shade(2));
    const QColor dark = skin::ToQColor(darkShade());
    // The light square is drawn one pixel down and right, then the dark one over it, so only the
    // light square's lower-right edge shows as a highlight.
    auto dot = [&](int x, int y) {
        p.fillRect(x + 1, y + 1, 2, 2, light);
        p.fillRect(x, y, 2, 2, dark);
    };
    if (!IsVertical()) {
        const QRect band(r.left(), r.top(), 8, r.height());
        fillBand(p, band, c1, c2, false);
        // Dots step every 5 pixels. For example, a band 24 high gets (24-4)/5 = 4 dots, at 3, 8,
        // 13 and 18 below the top.
        for (int i = 0; i < (band.height() - 4) / 5; ++i)
            dot(band.left() + 3, band.top() + 3 + 5 * i);
    } else {
        const QRect band(r.left(), r.top(), r.width(), 8);
        fillBand(p, band, c1, c2, true);
        for (int i = 0; i < (band.width() - 4) / 5; ++i)
            dot(band.left() + 3 + 5 * i, band.top() + 1);
    }
}

void CToolBarEx::PaintSeparator(QPainter& p, const QRect& r) const
{
    const QColor c1 = skin::ToQColor(shade(1));
    const QColor c2 = skin::ToQColor(shade(2));
    if (!IsVertical()) {
        // Only separators narrower than 9 pixels get a groove. For example, left 10 and width 6
        // put a two-pixel groove at x 12..13, inset 2 at each end.
        if (r.width() >= 9)
            return;
        const int centre = r.left() + r.width() / 2;
        skin::Draw3dRect(p, QRect(centre - 1, r.top() + 2, 2, r.height() - 4), c1, c2);
    } else {
        if (r.height() >= 9)
            return;
        const int centre = r.top() + r.height() / 2;
        skin::Draw3dRect(p, QRect(r.left() + 2, centre - 1, r.width() - 4, 2), c1, c2);
    }
}

QSize CToolBarEx::ButtonSizeHint(const QToolButton* button) const
{
    const int kind = GetButtonKind(IndexOf(button));
    // Colour and drop-down buttons are widened by kArrowZone to hold their arrow.
    return kind == kButtonColor || kind == kButtonDropDown ? m_buttonSize + QSize(kArrowZone, 0) : m_buttonSize;
}

QRect CToolBarEx::ButtonFaceRect(const QToolButton* button) const
{
    if (button == nullptr)
        return {};
    const QSize hint = ButtonSizeHint(button);
    const int kind = GetButtonKind(IndexOf(button));
    // A horizontal bar uses the button's whole area as its face.
    if (!IsVertical())
        return QRect(0, 0, button->width(), button->height());
    // Down the side of the frame: centred across the bar, unless a control
    // stands in it; colour buttons keep their place.
    const int width = qMin(hint.width(), button->width());
    int x = 0;
    // For example, a button 40 wide with a hint of 30 gets x = 5 and width 30. With a control
    // window, or for a colour button, the face stays at x = 0.
    if (!hasControlWindow() && kind != kButtonColor)
        x = (button->width() - width) / 2;
    return QRect(x, 0, width, button->height());
}

void CToolBarEx::drawDropArrow(QPainter& p, const QRect& r, bool enabled) const
{
    const int right = r.left() + r.width();
    const int zone = right - kArrowZone;
    const int mid = r.top() + r.height() / 2;
    // These corners make a down-pointing triangle four pixels tall. It is centred on the middle of
    // r's height, inset 3 from each side of the arrow zone at the right end of r.
    const QPoint corners[3] = {{zone + 3, mid - 2}, {(zone + right) / 2, mid + 2}, {right - 3, mid - 2}};
    if (enabled) {
        // save and restore keep the disabled antialiasing, pen and brush from reaching the
        // caller's later drawing.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(skin::ToQColor(darkShade()));
        p.setBrush(skin::ToQColor(darkShade()));
        p.drawPolygon(corners, 3);
        p.restore();
        return;
    }
    // A disabled button's arrow is greyed as its image is: grey, over the
    // light shadow.
    const QRect area(zone, r.top(), kArrowZone, r.height());
    QImage arrow(area.size(), QImage::Format_ARGB32);
    arrow.fill(Qt::transparent);
    {
        QPainter a(&arrow);
        // The translation lets the same corner coordinates, given in r's space, land inside the
        // zone-sized image.
        a.translate(-area.topLeft());
        a.setPen(skin::ToQColor(darkShade()));
        a.setBrush(skin::ToQColor(darkShade()));
        a.drawPolygon(corners, 3);
    }
    p.drawImage(area.topLeft(),
                skin::DisabledToolBarStrip(arrow, skin::DisabledShadowOf(IsBrowserLook() ? skin::SkinLook::Browser
                                                                                          : skin::SkinLook::Report)));
}

void CToolBarEx::drawColorBar(QPainter& p, const QRect& r, int command) const
{
    const long c = GetColorButton(command);
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    // The bar is 5 pixels high, 6 above the bottom, from left+2 to 16 short of the right. For
    // example, r at 0,0 sized 40x24 gives the bar x 2, y 18, width 22.
    const QRect bar(r.left() + 2, bottom - 6, right - 16 - (r.left() + 2), 5);
    // A -1 from GetColorButton paints the bar light grey.
    p.fillRect(bar, skin::ToQColor(c == -1 ? RGB(0xC0, 0xC0, 0xC0) : COLORREF(c)));
}

void CToolBarEx::PaintButton(QPainter& p, const QToolButton* button) const
{
    const int index = IndexOf(button);
    if (index < 0)
        return;
    const Button& b = m_buttons[std::size_t(index)];
    // Control buttons carry their own widget and are not painted here.
    if (b.kind == kButtonControl)
        return;
    const QRect r = ButtonFaceRect(button);
    const bool vertical = IsVertical();
    const bool dropKind = b.kind == kButtonColor || b.kind == kButtonDropDown;
    const COLORREF frame = darkShade();
    const QRect zone(r.left() + r.width() - kArrowZone, r.top(), kArrowZone, r.height());
    const QPoint imageAt(r.left() + 4, r.top() + 3);
    // Each state paints its background and frame first and the image last, so the image sits on
    // top. Image list 1 is used when disabled, 2 when checked or down, 0 otherwise.
    if (!button->isEnabled()) {
        if (dropKind)
            drawDropArrow(p, r, false);
        if (b.kind == kButtonColor)
            drawColorBar(p, r, b.command);
        GetImageList(1).Draw(p, b.image, imageAt.x(), imageAt.y());
    } else if (button->isChecked() || button->isDown()) {
        // The pressed gradient runs from shade 5 to shade 6, the reverse of the hot one below. The
        // colour button's arrow zone gets the hot order to set it apart.
        fillBand(p, r, shade(5), shade(6), vertical);
        frameRect(p, r, frame);
        if (b.kind == kButtonColor) {
            drawColorBar(p, r, b.command);
            fillBand(p, zone, shade(6), shade(5), vertical);
            frameRect(p, zone, frame);
        }
        if (dropKind)
            drawDropArrow(p, r);
        GetImageList(2).Draw(p, b.image, imageAt.x(), imageAt.y());
    } else {
        // Only the hot button gets a background here; other enabled buttons show the bar behind
        // them.
        if (index == m_hotIndex) {
            fillBand(p, r, shade(6), shade(5), vertical);
            frameRect(p, r, frame);
            if (b.kind == kButtonColor)
                frameRect(p, zone, frame);
        }
        if (dropKind)
            drawDropArrow(p, r);
        if (b.kind == kButtonColor)
            drawColorBar(p, r, b.command);
        GetImageList(0).Draw(p, b.image, imageAt.x(), imageAt.y());
    }
}
