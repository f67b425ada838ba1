// The program style's own icons: the bars' extension arrows and the title-bar
// buttons of framed windows.
#include "test_support.h"

#include "skin/skin_style.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage pixelsOf(const QIcon& icon, int side) { return icon.pixmap(QSize(side, side)).toImage(); }

} // namespace

// Each of these icons shows exactly the base style's pixels, also when read
// back from the cache, and every ask gets the same icon (bars and frames ask
// for them as they are made).
TEST(SkinStyle, BarAndTitleBarIconsAreTheBaseStylesSharedByAllAsks)
{
    auto s = MakeSkin(0);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    QStyle* style = QApplication::style();
    const struct {
        QStyle::StandardPixmap icon;
        const char* name;
    } kCases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, "horizontal extension"},
        {QStyle::SP_ToolBarVerticalExtensionButton, "vertical extension"},
        {QStyle::SP_TitleBarMinButton, "minimise"},
        {QStyle::SP_TitleBarMaxButton, "maximise"},
        {QStyle::SP_TitleBarNormalButton, "restore"},
        {QStyle::SP_TitleBarCloseButton, "close"},
        {QStyle::SP_TitleBarMenuButton, "menu"},
    };
    for (const auto& c : kCases) {
        const QIcon first = style->standardIcon(c.icon);
        const QIcon again = style->standardIcon(c.icon);
        EXPECT_EQ(first.cacheKey(), again.cacheKey()) << c.name;
        ASSERT_FALSE(first.isNull()) << c.name;
        for (int side : {8, 16, 32, 64})
            EXPECT_EQ(pixelsOf(first, side), pixelsOf(fusion->standardIcon(c.icon), side)) << c.name << " at " << side;
    }
}

// Two toolbars and the menu bar of a window: their extension buttons, shown
// when a bar is too short, carry the one arrow.
TEST(SkinStyle, ToolBarsAndTheMenuBarShowOneExtensionArrow)
{
    auto s = MakeSkin(0);
    QMainWindow window;
    QToolBar* bars[] = {window.addToolBar(QStringLiteral("a")), window.addToolBar(QStringLiteral("b"))};
    auto* first = bars[0]->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    auto* second = bars[1]->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    auto* menu = window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(first->icon().cacheKey(), second->icon().cacheKey());
    EXPECT_EQ(first->icon().cacheKey(), menu->icon().cacheKey());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_EQ(pixelsOf(first->icon(), 16),
              pixelsOf(fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16));
}
