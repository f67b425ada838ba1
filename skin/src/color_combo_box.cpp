/*
 * Shows a combo box of colours, each item a swatch beside its name, with the COLORREF stored as
 * the item's UserRole data. The drop-down's delegate and the closed box's paintEvent both draw
 * through drawColorItem, so the list and the box look alike. InitDefaultColors adds the default
 * entries and mirrors their colours in m_defaultColors. SelectColor searches only that array.
 * AddColor refuses a colour already listed.
 */
#include "skin/color_combo_box.h"

#include "skin/colors.h"
#include "skin/metrics.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

struct NamedColor {
    COLORREF color = 0;
    const char* name = nullptr;
};

constexpr NamedColor kDefaults[CColorComboBox::kDefaultCount] = {
    {0xFEFEFE, "NULL"},        {0xFFFFFF, "White"},       {0x00FF00, "Green"},        {0xFF0000, "Blue"},
    {0x00FFFF, "Yellow"},      {0xFF00FF, "Magenta"},     {0xFFFF00, "Cyan"},         {0x000080, "Dark Red"},
    {0x008000, "Dark Green"},  {0x800000, "Dark Blue"},   {0x008080, "Dark Yellow"},  {0x800080, "Dark Magenta"},
    {0x808000, "Dark Cyan"},   {0x0000FF, "Red"},         {0xC0C0C0, "Gray"},
};

// An item: swatch, then the name 39 pixels in.
void drawColorItem(QPainter& p, const QRect& r, COLORREF swatch, const QString& text, bool focus, bool enabled)
{
    using skin::ToQColor;
    COLORREF textColor = skin::COLOR_WINDOWTEXT;
    COLORREF back = skin::COLOR_WINDOW;
    if (focus) {
        back = skin::COLOR_HIGHLIGHT;
        // Inverts the text colour's bits and keeps the low 24, for example 0x000000 becomes
        // 0xFFFFFF.
        textColor = ~skin::COLOR_WINDOWTEXT & 0xFFFFFF;
    }
    // A disabled item draws both the swatch and the name in the inactive caption colour.
    if (!enabled)
        textColor = swatch = skin::COLOR_INACTIVECAPTIONTEXT;
    p.save();
    p.fillRect(r, ToQColor(back));
    if (focus) {
        QPen dots(ToQColor(textColor), 1, Qt::DotLine);
        p.setPen(dots);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.setPen(Qt::black);
    p.setBrush(ToQColor(swatch));
    // The swatch runs from 2 to 31 pixels in and is inset 2 pixels at top and bottom, leaving a
    // gap before the name at 39.
    p.drawRect(QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.left() + 31, r.bottom() - 2)));
    p.setPen(ToQColor(textColor));
    p.setFont(skin::IconTitleFont());
    p.drawText(r.adjusted(39, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

class ColorItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const COLORREF c = index.data(Qt::UserRole).toUInt();
        drawColorItem(*p, opt.rect, c, index.data(Qt::DisplayRole).toString(),
                      opt.state & (QStyle::State_Selected | QStyle::State_HasFocus),
                      opt.state & QStyle::State_Enabled);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        // The width adds the 39 pixels the swatch takes before the text; the height is fixed at
        // 18.
        return QSize(QStyledItemDelegate::sizeHint(opt, index).width() + 39, 18);
    }
};

} // namespace

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ColorItemDelegate(this));
}

int CColorComboBox::AddColor(COLORREF color, const QString& name)
{
    // A repeated colour adds nothing and returns -1; otherwise the new item is last, so its index
    // is count() - 1.
    if (!IsColorNew(color))
        return -1;
    addItem(name, QVariant::fromValue(uint(color)));
    return count() - 1;
}

bool CColorComboBox::IsColorNew(COLORREF color) const
{
    for (int i = 0; i < count(); ++i) {
        if (ItemColor(i) == color)
            return false;
    }
    return true;
}

COLORREF CColorComboBox::ItemColor(int index) const { return itemData(index, Qt::UserRole).toUInt(); }

void CColorComboBox::InitDefaultColors()
{
    for (int i = 0; i < kDefaultCount; ++i) {
        m_defaultColors[std::size_t(i)] = kDefaults[i].color;
        AddColor(kDefaults[i].color, QString::fromLatin1(kDefaults[i].name));
    }
    SelectColor(m_color);
}

void CColorComboBox::SelectColor(COLORREF color)
{
    for (int i = 0; i < kDefaultCount; ++i) {
        // Array index i is used as the combo index, which holds while the defaults are the box's
        // first items.
        if (m_defaultColors[std::size_t(i)] == color) {
            setCurrentIndex(i);
            return;
        }
    }
    // An unmatched colour selects the first default and also rewrites m_color; on a match m_color
    // is left as it is.
    setCurrentIndex(0);
    m_color = m_defaultColors[0];
}

// With nothing selected, currentIndex() is -1, the item data is empty and this returns 0.
COLORREF CColorComboBox::GetSelectedColor() const { return ItemColor(currentIndex()); }

void CColorComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Text and icon are cleared so the style draws only the frame and arrow; the swatch and name
    // are then drawn into the edit field.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    // An empty box shows only the frame.
    if (currentIndex() < 0)
        return;
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    drawColorItem(p, edit, ItemColor(currentIndex()), currentText(), hasFocus(), isEnabled());
}
