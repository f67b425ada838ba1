// One-pixel frames and borders filled as rectangles where that gives the
// pixels of the lines they stand for.
#include "test_support.h"

#include "skin/caption.h"
#include "skin/draw3d.h"
#include "skin/metrics.h"
#include "skin/skin_colors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor kLight(250, 240, 200), kDark(40, 60, 120);

// The frame as lines of the pen.
void referenceFrame(QPainter& p, const QRect& r)
{
    p.setPen(kLight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(kDark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QImage canvas()
{
    QImage image(48, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128));
    return image;
}

} // namespace

// Frames of every shape, degenerate ones included, moved by whole and by half
// pixels, with and without antialiasing: the pixels and the pen left behind
// are the lines'.
TEST(PixelLines, FramesAreTheLinesPixels)
{
    const QRect rects[] = {{4, 5, 30, 20}, {0, 0, 48, 40}, {10, 10, 1, 1}, {10, 10, 1, 9}, {10, 10, 9, 1},
                           {10, 10, 0, 6}, {10, 10, 6, 0}, {-5, -3, 20, 12}, {40, 30, 20, 20}};
    const struct {
        QPointF shift;
        bool antialiased;
    } kPainters[] = {{{0, 0}, false}, {{3, -2}, false}, {{0.5, 0.5}, false}, {{0, 0}, true}};
    for (const QRect& r : rects) {
        for (const auto& painter : kPainters) {
            QImage got = canvas(), want = canvas();
            QPainter a(&got), b(&want);
            for (QPainter* p : {&a, &b}) {
                p->translate(painter.shift);
                p->setRenderHint(QPainter::Antialiasing, painter.antialiased);
            }
            skin::Draw3dRect(a, r, kLight, kDark);
            referenceFrame(b, r);
            EXPECT_EQ(a.pen(), b.pen());
            a.end();
            b.end();
            EXPECT_EQ(got, want) << "rect " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                 << " shift " << painter.shift.x() << " aa " << painter.antialiased;
        }
    }
}

// A window's border in the skin's colours, as lines of each shade.
TEST(PixelLines, WindowBorderIsTheLinesPixels)
{
    auto s = MakeSkin(0);
    const skin::CaptionColors colors = skin::SkinCaptionColors(*s, true);
    ASSERT_FALSE(colors.border.empty());
    for (const QSize size : {QSize(48, 40), QSize(9, 30), QSize(30, 6), QSize(3, 3)}) {
        for (const int top : {0, 18}) {
            QImage got(size, QImage::Format_ARGB32_Premultiplied), want(size, QImage::Format_ARGB32_Premultiplied);
            got.fill(Qt::white);
            want.fill(Qt::white);
            {
                QPainter p(&got);
                skin::PaintFrameBorder(p, size, top, colors);
            }
            {
                QPainter p(&want);
                const int w = size.width(), h = size.height();
                for (int i = 0; i < skin::SM_CXFRAME; ++i) {
                    p.setPen(skin::ToQColor(colors.border[std::min<std::size_t>(std::size_t(i), colors.border.size() - 1)]));
                    p.drawLine(i, top, i, h - 1 - i);
                    p.drawLine(w - 1 - i, top, w - 1 - i, h - 1 - i);
                    p.drawLine(i, h - 1 - i, w - 1 - i, h - 1 - i);
                }
            }
            EXPECT_EQ(got, want) << size.width() << "x" << size.height() << " top " << top;
        }
    }
}
