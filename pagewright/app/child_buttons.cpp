/*
 * Lays out three 15-pixel cells for the minimize, restore and close buttons in a fixed strip, and
 * paints each from the current skin's small image list.
 */
#include "child_buttons.h"

#include "skin/skin_colors.h"

#include <QPainter>

namespace {
constexpr int kCell = 15;
constexpr int kGap = 2;
} // namespace

CChildButtons::CChildButtons(QWidget* parent) : skin::CaptionButtonStrip(parent)
{
    setFixedSize(sizeHint());
    LayoutButtons();
}

// 3·15 + 2·2 + 4 = 53 pixels wide, 22 pixels high.
QSize CChildButtons::sizeHint() const { return QSize(3 * kCell + 2 * kGap + 4, 22); }

void CChildButtons::LayoutButtons()
{
    // Centred vertically: (22 − 15) / 2 = 3.
    const int y = (height() - kCell) / 2;
    m_buttons.SetRect(skin::kMinButton, QRect(0, y, kCell, kCell));
    m_buttons.SetRect(skin::kMaxButton, QRect(kCell + kGap, y, kCell, kCell));
    m_buttons.SetRect(skin::kCloseButton, QRect(2 * (kCell + kGap), y, kCell, kCell));
}

void CChildButtons::paintEvent(QPaintEvent*)
{
    const skin::SkinState* s = skin::CurrentSkin();
    // With no skin loaded, nothing is painted.
    if (s == nullptr)
        return;
    QPainter p(this);
    const skin::CaptionButton order[3] = {skin::kMinButton, skin::kMaxButton, skin::kCloseButton};
    const int glyph[3] = {skin::kGlyphMinimize, skin::kGlyphRestore, skin::kGlyphClose};
    for (int i = 0; i < 3; ++i) {
        const QRect r = m_buttons.Rect(order[i]);
        // The drawn image is the button's base glyph plus the offset the strip gives for that
        // button's state.
        s->m_ilSkinSmall.Draw(p, glyph[i] + m_buttons.ImageOffset(order[i], true), r.left(), r.top());
    }
}
