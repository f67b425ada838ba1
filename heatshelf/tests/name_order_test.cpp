// One name order wherever the browser lists files and folders: the folder
// tree, the walk through a folder (and so the grid), and the Open dialog,
// in a Chinese session (pinyin) as in any other; and the Open dialog's
// type column naming the camera's files where their MIME types are
// installed.
#include "app_test_support.h"
#include "image_view_support.h"

#include "current_folder.h"
#include "left_view.h"
#include "resource_ids.h"
#include "run_to_end.h"
#include "shell_tree_ctrl.h"
#include "test_path.h"

#include "heatshelf/folder_walk.h"
#include "heatshelf/name_collation.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace heatshelf;

TEST(NameOrder, TreeWalkAndOpenDialogListNamesAlike)
{
    // The camera's MIME types installed for this user only.
    QTemporaryDir data;
    const QString packages = QDir(data.path()).filePath(QStringLiteral("mime/packages"));
    ASSERT_TRUE(QDir().mkpath(packages));
    ASSERT_TRUE(QFile::copy(suite::test::qTestPath(HEATSHELF_CAMERA_MIME),
                            QDir(packages).filePath(QStringLiteral("heatshelf-camera.xml"))));
    if (suite::test::RunToEnd(QStringLiteral("update-mime-database"), {QDir(data.path()).filePath(QStringLiteral("mime"))}) != 0)
        GTEST_SKIP() << "no update-mime-database";
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::system()); }
    } restore;

    ViewFixture f;
    ASSERT_NE(f.frame, nullptr);
    QTemporaryDir folder;
    const QStringList files = {QStringLiteral("b.vni"),  QStringLiteral("A.VNI"),     QStringLiteral("阿里.vni"),
                               QStringLiteral("巡检.vni"), QStringLiteral("z10.vni"), QStringLiteral("z9.VNI"),
                               QStringLiteral("变电站.vni")};
    for (const QString& name : files)
        CopyFixture(folder, QStringLiteral("walk/a.VNI"), name);
    const QStringList folders = {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("阿"), QStringLiteral("巡"),
                                 QStringLiteral("z10"), QStringLiteral("z9")};
    for (const QString& name : folders)
        ASSERT_TRUE(QDir(folder.path()).mkpath(name));
    QStringList fileOrder = files;
    SortNames(fileOrder);
    QStringList folderOrder = folders;
    SortNames(folderOrder);
    // Chinese names by their pinyin among the Latin ones, not by code.
    EXPECT_LT(fileOrder.indexOf(QStringLiteral("阿里.vni")), fileOrder.indexOf(QStringLiteral("变电站.vni")));
    EXPECT_LT(fileOrder.indexOf(QStringLiteral("变电站.vni")), fileOrder.indexOf(QStringLiteral("巡检.vni")));

    // The walk and the grid.
    EXPECT_EQ(InfraredCandidates(ListFolder(folder.path())), fileOrder);
    f.ShowFolder(folder.path());
    f.Run(res::ID_THUMBNAILS);
    EXPECT_EQ(ThumbNames(*f.view), fileOrder);

    // The tree.
    CShellTreeCtrl* tree = f.frame->GetLeftView()->Tree();
    tree->SetRoots({folder.path()});
    tree->FillRoot();
    ASSERT_TRUE(WaitForTree(tree));
    QStringList treeOrder;
    for (int i = 0; i < tree->Model()->item(0)->rowCount(); ++i)
        treeOrder << tree->Model()->item(0)->child(i)->text();
    EXPECT_EQ(treeOrder, folderOrder);

    // The Open dialog: folders first, each in the same order; the camera
    // files' type named.
    // The application's own dialog opens in the current folder.
    const OpenDialogRows rows = f.LookAtOpenDialog(folder.path(), int(files.size() + folders.size()));
    ASSERT_TRUE(rows.shown);
    EXPECT_EQ(rows.names, folderOrder + fileOrder);
    for (int i = int(folderOrder.size()); i < rows.names.size(); ++i)
        EXPECT_EQ(rows.types.value(i), QStringLiteral("红外图像文件")) << rows.names[i].toStdString();
}
