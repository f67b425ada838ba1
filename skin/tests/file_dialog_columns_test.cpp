// Qt's own file dialog in Chinese: the detail view's size, type and date
// columns show their whole texts and the name column takes the rest, and
// a folder's type is Chinese; for dialogs made by the programs and for
// those of QFileDialog's static functions.
#include "test_support.h"

#include "skin/file_dialog_columns.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A folder of a subfolder and a few files of the camera's kinds.
struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("2026年1月 锅炉房巡检"));
        for (const char* name : {"IR_0001.VNI", "IR_0002.VNV", "报表.rpt"}) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(15800, 'x'));
        }
    }
};

// What the detail view shows once the folder is listed and laid out.
struct Seen {
    QStringList cutColumns; // columns narrower than their texts
    int emptyRight = 0;     // pixels of the view right of the last column
    QString folderType;
};

Seen Look(QFileDialog& dialog, const QString& folder)
{
    Seen seen;
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    EXPECT_NE(tree, nullptr);
    EXPECT_NE(model, nullptr);
    if (tree == nullptr || model == nullptr)
        return seen;
    const QModelIndex root = model->index(folder);
    for (int i = 0; i < 200 && model->rowCount(root) < 4; ++i)
        QTest::qWait(10);
    // Until the gatherer has given every type and size.
    QTest::qWait(100);
    QApplication::processEvents();
    QHeaderView* header = tree->header();
    // A text shows whole when its column is as wide as the item asks.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    for (int column = 1; column <= 3; ++column) {
        int widest = 0;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, column, root);
            widest = std::max(widest, tree->itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        if (header->sectionSize(column) < widest)
            seen.cutColumns << model->headerData(column, Qt::Horizontal).toString();
    }
    seen.emptyRight = tree->viewport()->width() - header->length();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex name = model->index(row, 0, root);
        if (model->isDir(name))
            seen.folderType = model->index(row, 2, root).data().toString();
    }
    return seen;
}

} // namespace

class FileDialogColumns : public ::testing::Test {
protected:
    // The dialog keeps its columns in the user's settings: a folder of the
    // test's own, so neither a user's columns nor a run's reach it.
    ChineseFileDialogs dialogs;
};

TEST_F(FileDialogColumns, SizeTypeAndDateShowWholeAndTheNameTakesTheRest)
{
    Folder f;
    QFileDialog dialog(nullptr, QString(), f.dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(900, 520);
    dialog.show();
    const Seen seen = Look(dialog, f.dir.path());
    EXPECT_TRUE(seen.cutColumns.isEmpty()) << seen.cutColumns.join(QStringLiteral(", ")).toStdString();
    EXPECT_LE(seen.emptyRight, 2);
    EXPECT_EQ(seen.folderType, QStringLiteral("文件夹"));
}

TEST_F(FileDialogColumns, TheStaticFunctionsDialogsToo)
{
    Folder f;
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->resize(900, 520);
        seen = Look(*dialog, f.dir.path());
        dialog->reject();
    });
    QFileDialog::getOpenFileName(nullptr, QString(), f.dir.path(), QString(), nullptr,
                                 QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(seen.cutColumns.isEmpty()) << seen.cutColumns.join(QStringLiteral(", ")).toStdString();
    EXPECT_LE(seen.emptyRight, 2);
}
