// The browser's command line: its usage and version asked for from a plain
// shell, and the file or folder it is started with.
#include "info_option_check.h"
#include "test_path.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "image_view_support.h"

#include "current_folder.h"
#include "left_view.h"
#include "shell_tree_ctrl.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace heatshelf;

TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    EnsureQApplication();
    suite::test::ExpectInfoAnswersWithoutDisplay(
        suite::test::qTestPath(HEATSHELF_PROGRAM), QStringLiteral("heatshelf"),
        {QStringLiteral("文件"), QStringLiteral("文件夹"), QStringLiteral("--version"), QStringLiteral("显示这段说明")});
}

// A folder given is shown as if chosen in the tree: the tree on it, its
// first camera file shown; a file given is opened, its folder current.
TEST(CommandLine, AFolderOrAFileGivenIsShown)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("cards/day one")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("empty")));
    const QString cards = root.filePath(QStringLiteral("cards/day one"));
    for (const char* name : {"IR02.VNI", "IR01.VNI", "notes.txt"}) {
        ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("walk/a.VNI")), QDir(cards).filePath(QLatin1String(name))));
    }
    const QString relative = QDir::current().relativeFilePath(cards);
    struct Case {
        const char* what;
        QString given;
        QString folder; // the folder shown and followed by the tree
        QString file;   // the file shown; empty for none
    };
    const Case cases[] = {
        {"a folder", cards, cards, QStringLiteral("IR01.VNI")},
        {"a folder, relative, through .. and with a closing /",
         relative + QStringLiteral("/../day one/"), cards, QStringLiteral("IR01.VNI")},
        {"a folder without camera files", root.filePath(QStringLiteral("empty")), root.filePath(QStringLiteral("empty")),
         QString()},
        {"a camera file", QDir(cards).filePath(QStringLiteral("IR02.VNI")), cards, QStringLiteral("IR02.VNI")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewFixture f;
        ASSERT_NE(f.view, nullptr);
        CShellTreeCtrl* tree = f.frame->GetLeftView()->Tree();
        int answered = -1;
        f.app->OpenCommandLinePath(c.given, [&](bool shown) { answered = shown ? 1 : 0; });
        const QString file = c.file.isEmpty() ? QString() : QDir(c.folder).filePath(c.file);
        const auto shown = [&] {
            return answered == 1 && !f.view->IsStepping() && f.view->Core().folder() == c.folder &&
                   f.view->CurrentFileName() == file && f.view->Core().imageShown() == !file.isEmpty() &&
                   f.view->NoFile() == file.isEmpty();
        };
        EXPECT_TRUE(QTest::qWaitFor(shown, kThreadWorkWaitMs))
            << f.view->Core().folder().toStdString() << " " << f.view->CurrentFileName().toStdString();
        EXPECT_EQ(CurrentFolder(), c.folder);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->PathOf(tree->currentIndex()) == c.folder; }, kThreadWorkWaitMs))
            << tree->PathOf(tree->currentIndex()).toStdString();
        EXPECT_TRUE(f.box.messages.empty());
    }
}
