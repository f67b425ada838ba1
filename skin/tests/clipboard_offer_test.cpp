// What the clipboard offers, as the paste commands read it: asked once a
// change, and following every change (this program's and another's).
#include "test_support.h"

#include "skin/clipboard_offer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>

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
