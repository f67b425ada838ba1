// The icons a file dialog shows first are made before the first dialog,
// after the delay asked and over many turns of the event loop, never in
// one: the program answers throughout. While held (a report opening), they
// wait.
#include "test_support.h"

#include "skin/command_icons.h"
#include "skin/file_dialog_icons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

TEST(FileDialogIcons, MadeOverManyTurnsAfterTheDelay)
{
    EnsureQApplication();
    // The programs' theme, as they set it before their windows show.
    skin::UseIconTheme();
    ASSERT_FALSE(skin::FileDialogIconsPrepared()) << "prepared before the programs asked";
    constexpr int kDelayMs = 60;
    QElapsedTimer clock;
    clock.start();
    // Held (a report opening) from before the delay ends: nothing is made
    // until the hold goes, however long the loop turns meanwhile.
    auto hold = std::make_unique<skin::FileDialogIconsHold>();
    skin::PrepareFileDialogIcons(kDelayMs);
    EXPECT_FALSE(skin::FileDialogIconsPrepared());
    // A beat at each turn of the loop.
    int turns = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&turns] { ++turns; });
    beat.start();
    while (clock.elapsed() < 3 * kDelayMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(skin::FileDialogIconsPrepared()) << "made while held";
    {
        // A second hold ending first leaves them held.
        skin::FileDialogIconsHold second;
    }
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(skin::FileDialogIconsPrepared()) << "made while the first hold lives";
    hold.reset();
    turns = 0;
    while (!skin::FileDialogIconsPrepared() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(skin::FileDialogIconsPrepared());
    EXPECT_GE(clock.elapsed(), kDelayMs);
    // The theme's index, the image reader and a dozen icons: many turns.
    EXPECT_GE(turns, 10);
    // Asked again (a second window): nothing starts over.
    skin::PrepareFileDialogIcons(0);
    EXPECT_TRUE(skin::FileDialogIconsPrepared());
}
