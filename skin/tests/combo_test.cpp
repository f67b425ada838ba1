// The colour combo box and the flat combo box.
#include "test_support.h"

#include "skin/color_combo_box.h"
#include "skin/colors.h"
#include "skin/flat_combo_box.h"
#include "skin/gradient.h"
#include "skin/metrics.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

// InitDefaultColors fills 15 entries, and entry 0 carries 0xFEFEFE while the box starts showing
// "White". AddColor refuses a colour already listed by returning -1. For a new colour it returns
// the index it appended at.
TEST(ColorCombo, FillsSelectsAndRefusesDuplicates)
{
    auto s = MakeSkin(0);
    CColorComboBox combo;
    combo.InitDefaultColors();
    ASSERT_EQ(combo.count(), 15);
    EXPECT_EQ(combo.currentText(), QStringLiteral("White")); // the member colour 0xFFFFFF
    EXPECT_EQ(combo.ItemColor(0), 0xFEFEFEu);
    // 0x00FF00 is already among the defaults, so the call returns -1 and the count stays 15 rather
    // than growing.
    EXPECT_EQ(combo.AddColor(0x00FF00, QStringLiteral("Again")), -1);
    EXPECT_EQ(combo.count(), 15);
    // A new colour goes to the end: after the 15 defaults its index is 15.
    EXPECT_EQ(combo.AddColor(RGB(1, 2, 3), QStringLiteral("Mine")), 15);
    combo.SelectColor(0x800080);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Dark Magenta"));
    EXPECT_EQ(combo.GetSelectedColor(), 0x800080u);
    // A colour the table lacks selects "NULL", also when the list holds it.
    combo.SelectColor(RGB(1, 2, 3));
    // RGB(1, 2, 3) was just added as "Mine" at index 15, yet selecting it lands on index 0 with
    // m_color 0xFEFEFE. Selection looks the colour up in the default table, not among the list's
    // items.
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.m_color, 0xFEFEFEu);
    CColorComboBox empty;
    // A box never filled calls any colour new, here 0.
    EXPECT_TRUE(empty.IsColorNew(0));
    combo.resize(160, 22);
    SaveShot(combo.grab().toImage(), "colorcombo");
    combo.setEnabled(false);
    SaveShot(combo.grab().toImage(), "colorcombo-disabled");
}

TEST(FlatCombo, BorderStatesAndPerControlHover)
{
    // Runs for styles 0 and 6. In each, the border colours are taken from the skin's shades, so
    // the expected pixels follow the style.
    for (int style : {0, 6}) {
        auto s = MakeSkin(style);
        QWidget parent;
        parent.resize(400, 100);
        auto* a = new CFlatComboBox(&parent);
        auto* b = new CFlatComboBox(&parent);
        a->addItem(QStringLiteral("宋体"));
        b->addItem(QStringLiteral("10"));
        a->setGeometry(10, 10, 120, 22);
        b->setGeometry(200, 10, 120, 22);
        parent.show();
        QApplication::processEvents();
        // Paints onto magenta so that any pixel DrawBorder leaves alone can be told from one it
        // painted.
        auto drawn = [](CFlatComboBox* c, int state) {
            QImage img(c->size(), QImage::Format_RGB32);
            img.fill(Qt::magenta);
            QPainter p(&img);
            c->DrawBorder(p, state);
            return img;
        };
        struct Case {
            int state;
            COLORREF frame;
            COLORREF buttonTop;
            COLORREF buttonEnd;
        } cases[] = {{1, s->Shade(6), s->Shade(2), s->Shade(1)},
                     {2, s->Shade(1), s->Shade(2), s->Shade(1)},
                     {4, s->Shade(1), s->Shade(1), s->Shade(2)}};
        // bx is the drop button's left edge: the width less one less the button width. For a
        // 120-wide control that is 119 - GetDropButtonWidth().
        const int bx = a->width() - 1 - CFlatComboBox::GetDropButtonWidth();
        for (const Case& c : cases) {
            const QImage img = drawn(a, c.state);
            EXPECT_EQ(skin::FromQRgb(img.pixel(5, 1)), c.frame) << c.state;
            // Row 1 is the frame; row 2 the gradient's second line.
            EXPECT_EQ(skin::FromQRgb(img.pixel(bx + 3, 2)), skin::GradientRectLines(a->height() - 2, c.buttonTop,
                                                                                 c.buttonEnd)[1])
                << c.state;
            // The corner pixel (0, 0) is never painted in any state.
            EXPECT_EQ(img.pixel(0, 0), QColor(Qt::magenta).rgb());
            SaveShot(img, qPrintable(QStringLiteral("flatcombo-style%1-state%2").arg(style).arg(c.state)));
        }
        // State 3 is none of 1, 2 or 4, so the frame row keeps the background.
        EXPECT_EQ(drawn(a, 3).pixel(5, 1), QColor(Qt::magenta).rgb()); // no such state
        // Disabled: shade 6 to 2 and a grey arrow whatever is asked.
        a->setEnabled(false);
        // Once disabled, the asked state is ignored: frame shade 6, button gradient shade 6 to 2.
        const QImage off = drawn(a, 3);
        EXPECT_EQ(skin::FromQRgb(off.pixel(5, 1)), s->Shade(6));
        EXPECT_EQ(skin::FromQRgb(off.pixel(bx + 3, 2)), skin::GradientRectLines(a->height() - 2, s->Shade(6), s->Shade(2))[1]);
        // (mx, my) is the drop button's centre. With height 22, my = 1 + 20 / 2 = 11. The arrow
        // pixel left of and above it is grey 0xC0C0C0.
        const int mx = bx + CFlatComboBox::GetDropButtonWidth() / 2, my = 1 + (a->height() - 2) / 2;
        EXPECT_EQ(off.pixel(mx - 3, my - 1), qRgb(0xC0, 0xC0, 0xC0));
        SaveShot(off, qPrintable(QStringLiteral("flatcombo-style%1-disabled").arg(style)));
        a->setEnabled(true);

        // Hover: each control keeps its own.
        a->TrackHover(a->mapToGlobal(QPoint(5, 5)));
        // TrackHover takes global positions; a point inside the control sets kHover.
        EXPECT_EQ(a->GetBorderState(), CFlatComboBox::kHover);
        b->TrackHover(b->mapToGlobal(QPoint(5, 5)));
        EXPECT_EQ(b->GetBorderState(), CFlatComboBox::kHover);
        // A point outside returns a to kNormal and stops its hover timer while b keeps kHover, so
        // each control keeps its own hover state and timer.
        a->TrackHover(a->mapToGlobal(QPoint(-50, 5)));
        EXPECT_EQ(a->GetBorderState(), CFlatComboBox::kNormal);
        EXPECT_FALSE(a->IsHoverTimerActive());
        EXPECT_EQ(b->GetBorderState(), CFlatComboBox::kHover);
    }
}

// The skinned style draws a combo box's popup list as menu items; each item
// shows its text, none is taken for a separator.
TEST(FlatCombo, PopupItemsShowTheirText)
{
    auto s = MakeSkin(0);
    CFlatComboBox combo;
    for (const char* text : {"Pallette1", "Pallette2"})
        combo.addItem(QString::fromLatin1(text));
    combo.resize(120, 22);
    QAbstractItemView* list = combo.view();
    for (int row = 0; row < combo.count(); ++row) {
        QStyleOptionViewItem opt;
        opt.initFrom(list);
        opt.rect = QRect(QPoint(0, 0), list->itemDelegate()->sizeHint(opt, combo.model()->index(row, 0)));
        opt.rect.setWidth(120);
        QImage image(opt.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            list->itemDelegate()->paint(&p, opt, combo.model()->index(row, 0));
        }
        // Counts pixels darker than gray 80 as text ink. More than 20 means the item's text was
        // drawn; the height check tells an item from a separator.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        EXPECT_GT(dark, 20) << "row " << row << ": no text drawn";
        EXPECT_GE(opt.rect.height(), 15) << "row " << row << ": a separator's height";
    }
}

// The drop-down list is made when first needed (a plain control) or when
// the control becomes editable, not with the control; either way it shows
// its entries in the control's font.
TEST(FlatCombo, DropDownListShowsTheControlsFont)
{
    auto s = MakeSkin(0);
    for (const bool editable : {false, true}) {
        QWidget window;
        auto* combo = new CFlatComboBox(&window);
        // Before any popup or becoming editable the control has no item view child, so the list is
        // made later.
        EXPECT_TRUE(combo->findChildren<QAbstractItemView*>().isEmpty());
        combo->setEditable(editable);
        combo->addItems({QStringLiteral("宋体"), QStringLiteral("黑体")});
        combo->setGeometry(10, 10, 120, 22);
        window.resize(200, 100);
        window.show();
        // showPopup builds the list if needed. Both the list and its popup window must then use
        // IconTitleFont.
        combo->showPopup();
        const QAbstractItemView* list = combo->view();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible()) << "editable " << editable;
        EXPECT_EQ(list->font(), skin::IconTitleFont()) << "editable " << editable;
        EXPECT_EQ(list->window()->font(), skin::IconTitleFont()) << "editable " << editable;
        // Closes the popup before the window and control are destroyed at the loop's end.
        combo->hidePopup();
    }
}
