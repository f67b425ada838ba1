// The recent-file list both programs keep: newest first, four at most, in
// the settings, and its File-menu texts.
#include "test_support.h"

#include "skin/recent_file_list.h"

#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The settings live in a temporary folder, so each run starts with an empty list. Adding a, b, c
// gives c, b, a. Adding a again moves it to the front: a, c, b. Then d gives d, a, c, b, and e
// gives e, d, a, c, which drops b as the fifth entry.
TEST(RecentFileList, KeepsFourNewestFirstInTheSettings)
{
    QTemporaryDir config;
    platform::Settings settings(QStringLiteral("Heatshelf"), config.path());
    CRecentFileList list(&settings);
    for (const char* path : {"/d/a.VNI", "/d/b.VNI", "/d/c.VNI", "/d/a.VNI", "/d/d.VNI", "/d/e.VNI"})
        list.Add(QString::fromLatin1(path));
    EXPECT_EQ(list.Files(), (QStringList{"/d/e.VNI", "/d/d.VNI", "/d/a.VNI", "/d/c.VNI"}));
    // The newest entry is stored as File1 in the "Recent File List" group.
    EXPECT_EQ(settings.readString(QStringLiteral("Recent File List"), QStringLiteral("File1")), QStringLiteral("/d/e.VNI"));
    // The path resolves to /d/c.VNI, so the existing entry moves to the front instead of being
    // added twice: c, e, d, a.
    list.Add(QStringLiteral("/d/x/../c.VNI")); // the same file, written another way
    EXPECT_EQ(list.Files(), (QStringList{"/d/c.VNI", "/d/e.VNI", "/d/d.VNI", "/d/a.VNI"}));
    // Index 2 of c, e, d, a is /d/d.VNI. Index 7 is out of range, and the list read back below
    // shows that it changed nothing.
    list.Remove(2);
    list.Remove(7);

    // The next run reads what this one wrote.
    platform::Settings again(QStringLiteral("Heatshelf"), config.path());
    CRecentFileList next(&again);
    // A new list starts empty until ReadList loads what the earlier one stored.
    next.ReadList();
    EXPECT_EQ(next.Files(), (QStringList{"/d/c.VNI", "/d/e.VNI", "/d/a.VNI"}));
    EXPECT_TRUE(QFileInfo(again.filePath()).fileName().startsWith(QStringLiteral("Heatshelf")));
}

// A file renamed keeps its place under its new name; a path listed twice
// after it (a file gone whose name the renamed one took) is listed once.
TEST(RecentFileList, ARenamedFileKeepsItsPlace)
{
    QTemporaryDir config;
    platform::Settings settings(QStringLiteral("Heatshelf"), config.path());
    CRecentFileList list(&settings);
    for (const char* path : {"/d/a.VNI", "/d/b.VNI", "/d/c.VNI"})
        list.Add(QString::fromLatin1(path));
    EXPECT_TRUE(list.Rename(QStringLiteral("/d/x/../b.VNI"), QString::fromUtf8("/d/巡检_01.VNI")));
    EXPECT_EQ(list.Files(), (QStringList{"/d/c.VNI", QString::fromUtf8("/d/巡检_01.VNI"), "/d/a.VNI"}));
    EXPECT_FALSE(list.Rename(QStringLiteral("/d/unlisted.VNI"), QStringLiteral("/d/z.VNI")));
    // The renamed c keeps its first place, and the older /d/a.VNI entry is dropped so that the
    // path appears only once.
    EXPECT_TRUE(list.Rename(QStringLiteral("/d/c.VNI"), QStringLiteral("/d/a.VNI")));
    EXPECT_EQ(list.Files(), (QStringList{"/d/a.VNI", QString::fromUtf8("/d/巡检_01.VNI")}));

    platform::Settings again(QStringLiteral("Heatshelf"), config.path());
    CRecentFileList next(&again);
    next.ReadList();
    EXPECT_EQ(next.Files(), list.Files());
}

TEST(RecentFileList, MenuTextsAreNumberedAndShortened)
{
    // This list is built without settings and only exercises the in-memory texts.
    CRecentFileList list;
    list.Add(QStringLiteral("/home/u/R&D/a.VNI"));
    // The entry gets an "&n " prefix, and each & in the path is doubled so the menu shows it
    // literally and does not take it as a mnemonic.
    EXPECT_EQ(list.MenuText(0), QStringLiteral("&1 /home/u/R&&D/a.VNI"));
    EXPECT_EQ(list.MenuText(1), QString());
    list.Add(QStringLiteral("rel.rpt"));
    // A relative path is stored as an absolute path against the current folder.
    EXPECT_EQ(list.At(0), QDir::current().absoluteFilePath(QStringLiteral("rel.rpt")));
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/u/a.VNI", "/home/u/a.VNI"},
        {"/home/user/cards/2024/site-7/IR0001.VNI", "/home/.../site-7/IR0001.VNI"},
        {"/media/a/b/c/d/e/f/a-very-long-file-name-of-a-camera.VNI", "a-very-long-file-name-of-a-camera.VNI"},
        {"relative/folder/down/below/IR0001.VNI", "relative/.../below/IR0001.VNI"},
        {"/data/reports/substation-3.rpt", "/data/reports/substation-3.rpt"}, // 30 characters
        {"/home/someone/Documents/reports/plant.rpt", "/home/.../reports/plant.rpt"},
    };
    // Paths up to 30 characters stay whole. Longer ones keep their first folder, "..." and the
    // last folder with the file. The /media case expects only the file name.
    for (const auto& c : cases)
        EXPECT_EQ(CRecentFileList::AbbreviatedName(QString::fromUtf8(c.path)), QString::fromUtf8(c.shown)) << c.path;
}
