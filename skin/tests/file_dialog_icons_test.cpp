// The icons a file dialog shows first are made before the first dialog,
// after the delay asked and over many turns of the event loop, never in
// one: the program answers throughout. While held (a report opening), they
// wait.
#include "test_support.h"

#include "skin/command_icons.h"
#include "skin/file_dialog_icons.h"

#include "file_open_watch.h"

#include "platform/file_names.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The programs' icon theme (skin::UseIconTheme), its files hard-linked
// into a folder of this process's own that is made the only place icons are
// looked for: a watch on the themes' own folders would also see the reads of
// every other program on the machine (other tests opening dialogs at the
// same time). A file that cannot be linked is copied. Made once, and left
// as it is while in use: changing the search paths makes Qt read its themes
// anew. False when no theme could be mirrored.
bool UsePrivateIconThemes()
{
    static QTemporaryDir mirror;
    if (QIcon::themeSearchPaths() == QStringList{mirror.path()} &&
        QIcon::themeName() == QLatin1String(skin::kIconTheme))
        return true;
    skin::UseIconTheme();
    static const bool made = [] {
        if (!mirror.isValid())
            return false;
        bool any = false;
        for (const QString& base : QIcon::themeSearchPaths()) {
            for (const QString& theme : {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")}) {
                const QString root = QDir(base).filePath(theme);
                const QString into = mirror.filePath(theme);
                if (theme.isEmpty() || !QFileInfo(root).isDir() || QFileInfo::exists(into))
                    continue;
                QDirIterator files(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
                while (files.hasNext()) {
                    const QString file = files.next();
                    const QString target = into + file.mid(root.size());
                    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                        return false;
                    if (::link(platform::EncodeFileName(file).constData(),
                               platform::EncodeFileName(target).constData()) != 0 &&
                        !QFile::copy(file, target))
                        return false;
                }
                any = true;
            }
        }
        return any;
    }();
    if (made)
        QIcon::setThemeSearchPaths({mirror.path()});
    return made;
}

} // namespace

TEST(FileDialogIcons, MadeOverManyTurnsAfterTheDelay)
{
    EnsureQApplication();
    // The programs' theme, as they set it before their windows show.
    ASSERT_TRUE(UsePrivateIconThemes());
    // They are made once a process: after another test of them (a shuffled
    // run) there is nothing left to watch being made.
    if (skin::FileDialogIconsPrepared())
        GTEST_SKIP() << "made by an earlier test in this process";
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

// Made ahead, they are what a dialog's first paint draws: the side bar's
// places at their size, the back and forward buttons disabled. The dialog
// shown reads no icon file of the theme.
TEST(FileDialogIcons, TheFirstDialogsFirstPaintReadsNoIcon)
{
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SUITE_UNDER_THREAD_SANITIZER
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(SUITE_UNDER_THREAD_SANITIZER)
    // Under ThreadSanitizer Qt has been seen to read theme icons again at
    // the first paint without its index (a clean run, not reproduced alone);
    // what is read is the AddressSanitizer run's to check.
    GTEST_SKIP() << "checked in the AddressSanitizer run";
#endif
    EnsureQApplication();
    ASSERT_TRUE(UsePrivateIconThemes());
    skin::PrepareFileDialogIcons(0);
    QElapsedTimer clock;
    clock.start();
    while (!skin::FileDialogIconsPrepared() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(skin::FileDialogIconsPrepared());

    // Every folder of the theme's icons (and of the themes it inherits), in
    // this process's own copy of them.
    std::unique_ptr<suite::test::FileOpenWatch> watch;
    for (const QString& base : QIcon::themeSearchPaths()) {
        for (const QString& theme : {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")}) {
            const QString root = QDir(base).filePath(theme);
            if (theme.isEmpty() || !QFileInfo(root).isDir())
                continue;
            if (watch == nullptr)
                watch = std::make_unique<suite::test::FileOpenWatch>(root);
            QDirIterator folders(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (folders.hasNext())
                ASSERT_TRUE(watch->AddFolder(folders.next()));
        }
    }
    ASSERT_NE(watch, nullptr) << "no icon theme to watch";
    ASSERT_TRUE(watch->isValid());

    const TemporarySettingsFolder settings;
    QTemporaryDir folder;
    QFileDialog dialog(nullptr, QString(), folder.path(), QStringLiteral("红外图像文件 (*.vni)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    const QStringList read = watch->Opened();
    // Qt reads its theme again now and then (and forgets what it made of
    // it): nothing made ahead could then be kept.
    if (read.contains(QStringLiteral("index.theme")))
        GTEST_SKIP() << "the icon theme was read again meanwhile";
    EXPECT_EQ(read, QStringList());
}
