// The fonts read on a thread of their own while the window's thread draws:
// what the window's thread draws is what it draws with the fonts read
// before, and the reading is over when its holder goes.
#include "test_support.h"

#include "skin/fonts_ahead.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The texts of a first look: Chinese and Latin in the application's font,
// a temperature with its unit sign in a face without the sign.
const std::vector<skin::FontAheadText>& Texts()
{
    static const std::vector<skin::FontAheadText> texts = {
        {QString(), QStringLiteral("红外热像报表软件 文件(F) 就绪 第1页--Report1")},
        {QStringLiteral("Arial"), QStringLiteral("91.9℃ <-20.0℉ 300.2 K NO.7")},
    };
    return texts;
}

QImage Drawn()
{
    QImage image(480, 40 * int(Texts().size()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    int y = 28;
    for (const skin::FontAheadText& one : Texts()) {
        QFont font = one.family.isEmpty() ? QGuiApplication::font() : QFont(one.family);
        // Sizes of their own: each thread loads the sizes it draws.
        for (const int px : {13, 17}) {
            font.setPixelSize(px);
            painter.setFont(font);
            painter.drawText(QPoint(4 + (px - 13) * 60, y), one.text);
        }
        y += 40;
    }
    return image;
}

} // namespace

TEST(FontsAhead, TheWindowsThreadDrawsAsWithTheFontsReadBefore)
{
    QImage meanwhile;
    {
        // Begun before the application object, as a program's start does.
        skin::FontsAhead ahead;
        EnsureQApplication();
        ahead.LayOut(Texts());
        meanwhile = Drawn();
    }
    // Read by now, one way or the other.
    const QImage after = Drawn();
    ASSERT_EQ(meanwhile.size(), after.size());
    EXPECT_EQ(meanwhile, after);
    // Something was drawn.
    QImage blank(after.size(), after.format());
    blank.fill(Qt::white);
    EXPECT_NE(after, blank);
}

TEST(FontsAhead, TheHolderWaitsForTheReadingAtEveryMoment)
{
    EnsureQApplication();
    // Gone at once, never given texts, given texts twice, waited for twice,
    // given texts after the wait, given none.
    { skin::FontsAhead ahead; }
    {
        skin::FontsAhead ahead;
        ahead.LayOut(Texts());
        ahead.LayOut(Texts());
        ahead.Wait();
        ahead.Wait();
        ahead.LayOut(Texts());
    }
    {
        skin::FontsAhead ahead;
        ahead.LayOut({});
    }
}
