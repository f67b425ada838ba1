// The recent-file list and the File menu's commands: opening a file shows it
// and puts it at the top of the list, the list is kept in the settings
// under the "Heatshelf" key and shown in the File menu, a recent file that
// has gone leaves it with a message; New and the printer set-up.
#include "app_test_support.h"
#include "image_view_support.h"

#include "recent_menu_texts.h"
#include "resource_ids.h"
#include "string_table.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace heatshelf;

namespace {

QStringList recentMenu(CMainFrame& frame)
{
    QStringList texts;
    for (int id = res::ID_FILE_MRU_FILE1; id <= res::ID_FILE_MRU_LAST; ++id) {
        const QAction* a = frame.Action(id);
        if (a == nullptr || !a->isVisible())
            continue;
        texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    }
    return texts;
}

// The program ends and starts again over the same settings, with the
// real image view; false when it did not come up.
bool startAgain(ViewFixture& f)
{
    f.app.reset();
    StartupOptions options = f.box.Options();
    options.makeView = CHeatshelfView::Factory();
    f.app = f.box.Start(options);
    if (f.app == nullptr)
        return false;
    f.frame = f.app->MainFrame();
    f.view = dynamic_cast<CHeatshelfView*>(f.frame->GetRightView());
    return f.view != nullptr;
}

} // namespace

TEST(RecentFiles, OpenShowsTheFileAndTheMenuListsIt)
{
    QTemporaryDir folder;
    const QString a = CopyFixture(folder, QStringLiteral("walk/a.VNI"));
    const QString c = CopyFixture(folder, QStringLiteral("records.vni"), QStringLiteral("c.vni"));
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a camera file\n");
    }
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    EXPECT_EQ(recentMenu(*f.frame), QStringList{QString::fromUtf8("最近文件 (disabled)")});
    for (int id : {res::ID_FILE_NEW, res::ID_FILE_OPEN, res::ID_FILE_PRINT_SETUP})
        EXPECT_TRUE(f.frame->QueryCommand(id).IsEnabled()) << id;

    // Open, in thumbnail mode: the file alone, in its folder.
    f.Run(res::ID_THUMBNAILS);
    QString asked;
    QString answer = c;
    f.app->askFileToOpen = [&](const QString& start) {
        asked = start;
        return answer;
    };
    f.Run(res::ID_FILE_OPEN);
    EXPECT_FALSE(f.view->IsThumbnails());
    EXPECT_EQ(f.view->CurrentFileName(), c);
    EXPECT_EQ(f.view->CurrentIndex(), 1);
    EXPECT_FALSE(f.view->Core().picture().isNull());
    answer = a;
    f.Run(res::ID_FILE_OPEN);
    EXPECT_EQ(asked, folder.path()) << "the dialog starts in the current folder";
    EXPECT_EQ(f.view->CurrentFileName(), a);
    // Cancelled: nothing changes.
    answer.clear();
    f.Run(res::ID_FILE_OPEN);
    EXPECT_EQ(f.view->CurrentFileName(), a);
    // Not a camera file: said, and not listed.
    answer = text;
    f.Run(res::ID_FILE_OPEN);
    ASSERT_EQ(f.box.messages.size(), 1u);
    EXPECT_TRUE(f.box.messages[0].text.contains(QStringLiteral("notes.txt")));
    // Titled with the program's Chinese title, as its caption.
    EXPECT_EQ(f.box.messages[0].caption, LoadStringRes(res::IDR_MAINFRAME));
    EXPECT_EQ(f.box.messages[0].caption, QString::fromUtf8("红外图像浏览器"));
    EXPECT_EQ(f.app->RecentFiles().Files(), (QStringList{a, c}));
    const QStringList menu = recentMenu(*f.frame);
    ASSERT_EQ(menu.size(), 2);
    EXPECT_TRUE(menu[0].startsWith(QStringLiteral("&1 ")) && menu[0].endsWith(QStringLiteral("a.VNI"))) << menu[0].toStdString();
    EXPECT_TRUE(menu[1].startsWith(QStringLiteral("&2 ")) && menu[1].endsWith(QStringLiteral("c.vni"))) << menu[1].toStdString();

    // New changes nothing shown.
    f.Run(res::ID_FILE_NEW);
    EXPECT_EQ(f.view->CurrentFileName(), a);
    EXPECT_TRUE(f.app->Document().GetTitle().isEmpty());

    // The next run shows the list; choosing an entry opens it and moves it
    // up; an entry whose file has gone leaves the list with a message.
    ASSERT_TRUE(startAgain(f));
    EXPECT_EQ(recentMenu(*f.frame), menu);
    f.Run(res::ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(f.view->CurrentFileName(), c);
    EXPECT_EQ(f.app->RecentFiles().Files(), (QStringList{c, a}));
    ASSERT_TRUE(QFile::remove(a));
    f.Run(res::ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(f.box.messages.size(), 2u);
    EXPECT_TRUE(f.box.messages[1].text.contains(QStringLiteral("a.VNI")));
    EXPECT_EQ(f.app->RecentFiles().Files(), QStringList{c});
    EXPECT_EQ(recentMenu(*f.frame).size(), 1);
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_FILE_MRU_FILE1 + 1).IsEnabled());
}

// A file renamed in the grid keeps its place among the recent files under
// its new name (the menu, and the next run), so that the menu never offers
// a name the file no longer has; a file not listed leaves the list as it is.
TEST(RecentFiles, AFileRenamedInTheGridKeepsItsPlaceUnderItsNewName)
{
    QTemporaryDir folder;
    const QString a = CopyFixture(folder, QStringLiteral("walk/a.VNI"));
    const QString c = CopyFixture(folder, QStringLiteral("records.vni"), QStringLiteral("c.vni"));
    const QString d = CopyFixture(folder, QStringLiteral("walk/a.VNI"), QStringLiteral("d.VNI"));
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    QString answer;
    f.app->askFileToOpen = [&](const QString&) { return answer; };
    for (const QString& path : {a, c}) {
        answer = path;
        f.Run(res::ID_FILE_OPEN);
    }
    ASSERT_EQ(f.app->RecentFiles().Files(), (QStringList{c, a}));

    f.Run(res::ID_THUMBNAILS);
    CHeatshelfView& v = *f.view;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ThumbNames(v).size() == 3; }, kThreadWorkWaitMs));
    const auto rename = [&](const QString& from, const QString& to) {
        const int cell = int(ThumbNames(v).indexOf(from));
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&v, Qt::RightButton, {}, v.Grid().ThumbCellRect(cell).center());
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        v.Grid().askNewName = [&](const QString&, const ThumbnailGrid::TryName& tryName) {
            return tryName(to).isEmpty();
        };
        v.Grid().OnRename();
        ASSERT_TRUE(QFile::exists(folder.filePath(to)));
    };
    const QString renamed = QString::fromUtf8("巡检_01.VNI");
    rename(QStringLiteral("a.VNI"), renamed);
    const QStringList expected = {c, folder.filePath(renamed)};
    EXPECT_EQ(f.app->RecentFiles().Files(), expected);
    const QStringList menu = recentMenu(*f.frame);
    ASSERT_EQ(menu.size(), 2);
    EXPECT_TRUE(menu[1].endsWith(renamed)) << menu[1].toStdString();
    rename(QStringLiteral("d.VNI"), QStringLiteral("e.VNI"));
    EXPECT_EQ(f.app->RecentFiles().Files(), expected) << "a file not listed changes nothing";

    // The next run lists the new name, and opens it.
    ASSERT_TRUE(startAgain(f));
    EXPECT_EQ(f.app->RecentFiles().Files(), expected);
    const size_t said = f.box.messages.size();
    f.Run(res::ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(f.box.messages.size(), said);
    EXPECT_EQ(f.view->CurrentFileName(), folder.filePath(renamed));
}

// The printer set-up opens the page set-up dialog and returns when it is
// closed.
TEST(RecentFiles, PrintSetUpRunsThePageSetUpDialog)
{
    ViewFixture f;
    ASSERT_NE(f.frame, nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shown = true;
            dialog->close();
        }
    });
    f.Run(res::ID_FILE_PRINT_SETUP);
    EXPECT_TRUE(shown);
}

// Files of one name in different folders are told apart by their folders
// in the menu; each item's tooltip is its whole path.
TEST(RecentFiles, FilesOfOneNameShowTheirFolders)
{
    const QString station = QString::fromUtf8("东区变电站主变压器红外检测记录最终复核结果");
    const QString file = QString::fromUtf8("变压器.vni");
    const struct {
        const char* what;
        QStringList paths;
        QStringList shown; // after "&n "
    } cases[] = {
        {"one name in two folders",
         {"/home/u/" + station + "/" + file, "/home/u/西区/" + file},
         {".../" + station + "/" + file, QString::fromUtf8(".../西区/") + file}},
        {"one folder name under two parents",
         {"/data/a/2024/" + file, "/data/b/2024/" + file, "/data/b/2024/x.vni"},
         {".../a/2024/" + file, ".../b/2024/" + file, ".../2024/x.vni"}},
        {"a file at the root and one under /a",
         {"/t.vni", "/a/t.vni"},
         {"/t.vni", "/a/t.vni"}},
        {"an ampersand", {"/r&d/a.vni"}, {"/r&&d/a.vni"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList texts = RecentMenuTexts(c.paths);
        ASSERT_EQ(texts.size(), c.shown.size());
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], QStringLiteral("&%1 ").arg(i + 1) + c.shown[i]);
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << "two items alike";
    }

    // In the menu, with the path as the tooltip.
    QTemporaryDir root;
    QStringList opened;
    for (const QString& folder : {station, QString::fromUtf8("西区")}) {
        ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        opened << QFileInfo(QDir(root.filePath(folder)).filePath(file)).absoluteFilePath();
        ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("walk/a.VNI")), opened.back()));
    }
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    QString answer;
    f.app->askFileToOpen = [&](const QString&) { return answer; };
    for (const QString& path : opened) {
        answer = path;
        f.Run(res::ID_FILE_OPEN);
    }
    const QStringList menu = recentMenu(*f.frame);
    ASSERT_EQ(menu.size(), 2);
    EXPECT_TRUE(menu[0].contains(QString::fromUtf8("西区/") + file)) << menu[0].toStdString();
    EXPECT_TRUE(menu[1].contains(station + "/" + file)) << menu[1].toStdString();
    EXPECT_EQ(f.frame->Action(res::ID_FILE_MRU_FILE1)->property("recentPath").toString(), opened[1]);
    EXPECT_EQ(f.frame->Action(res::ID_FILE_MRU_FILE1 + 1)->property("recentPath").toString(), opened[0]);
}
