// What the clipboard offers, as the paste commands read it: asked once a
// change, and following every change (this program's and another's).
#include "test_support.h"

#include "skin/clipboard_offer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(ClipboardOffer, FollowsEveryChangeOfTheClipboard)
{
    EnsureQApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString objects = QStringLiteral("application/x-pagewright-draw-objects");
    const auto set = [&](const QString& format, const QByteArray& bytes) {
        auto* data = new QMimeData;
        data->setData(format, bytes);
        clipboard->setMimeData(data);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool text;
        bool offersObjects;
    } steps[] = {
        {"emptied", [&] { clipboard->clear(); }, false, false},
        {"text", [&] { clipboard->setText(QStringLiteral("管道温度")); }, true, false},
        {"objects", [&] { set(objects, QByteArray("\x01\x02", 2)); }, false, true},
        {"an image", [&] { clipboard->setImage(QImage(4, 4, QImage::Format_RGB32)); }, false, false},
        {"emptied again", [&] { clipboard->clear(); }, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Asked twice between changes: the same answer.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(skin::ClipboardOffersText(), step.text);
            EXPECT_EQ(skin::ClipboardOffers(objects), step.offersObjects);
        }
        const QMimeData* data = clipboard->mimeData();
        EXPECT_EQ(skin::ClipboardOffersText(), data != nullptr && data->hasText());
    }
}

// A window's first look is built without asking the clipboard: until its
// first paint is over the paste commands see nothing to paste, then the
// clipboard as it is; a window closed unpainted lets the clipboard be asked.
TEST(ClipboardOffer, IsAskedOnceTheWindowHasFirstBeenPainted)
{
    EnsureQApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString objects = QStringLiteral("application/x-pagewright-draw-objects");
    auto* data = new QMimeData;
    data->setData(objects, QByteArray("\x01\x02", 2));
    clipboard->setMimeData(data);
    ASSERT_TRUE(clipboard->mimeData()->hasFormat(objects));
    const struct {
        const char* what;
        bool painted;
    } cases[] = {{"painted", true}, {"closed unpainted", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        auto window = std::make_unique<QWidget>();
        skin::AskClipboardAfterFirstPaint(window.get(), [&] { ++asked; });
        EXPECT_FALSE(skin::ClipboardOffers(objects));
        EXPECT_FALSE(skin::ClipboardOffersText());
        if (c.painted) {
            window->resize(64, 48);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return asked > 0; }));
            EXPECT_EQ(asked, 1);
        } else {
            window.reset();
            QCoreApplication::processEvents();
            EXPECT_EQ(asked, 0);
        }
        // The clipboard's own answer.
        EXPECT_EQ(skin::ClipboardOffers(objects), clipboard->mimeData()->hasFormat(objects));
        EXPECT_TRUE(skin::ClipboardOffers(objects));
    }
    clipboard->clear();
}
