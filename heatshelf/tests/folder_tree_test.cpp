// The folder tree on a fixture folder tree.
#include "app_test_support.h"

#include "current_folder.h"
#include "heatshelf/folder_read_hook.h"
#include "heatshelf/subfolder_reader.h"
#include "left_view.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace heatshelf;

namespace {

QStandardItem* child(QStandardItem* parent, const QString& text)
{
    for (int i = 0; i < parent->rowCount(); ++i)
        if (parent->child(i)->text() == text)
            return parent->child(i);
    return nullptr;
}

QStringList texts(QStandardItem* parent)
{
    QStringList out;
    for (int i = 0; i < parent->rowCount(); ++i)
        out << parent->child(i)->text();
    return out;
}

// The left pane over the folder root alone, shown, its first branch read;
// steps counts what the view was told.
struct TreePane {
    explicit TreePane(const QString& root)
    {
        view.SetStepTarget([this](int, bool) { ++steps; });
        tree->SetRoots({root});
        tree->FillRoot();
        view.resize(200, 300);
        view.show();
        read = WaitForTree(tree);
    }
    Theme theme;
    CLeftView view{theme};
    CShellTreeCtrl* tree = view.Tree();
    int steps = 0;
    bool read = false;
};

} // namespace

TEST(FolderTree, FoldersOnlySortedFilledOnceAndChosenFoldersReachTheView)
{
    EnsureQApplication();
    QTemporaryDir root;
    QDir d(root.path());
    for (const char* p : {"b/inner", "A", "c", ".hidden"})
        ASSERT_TRUE(d.mkpath(QLatin1String(p)));
    QFile file(d.filePath(QStringLiteral("b/picture.vni")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile top(d.filePath(QStringLiteral("top.vni")));
    ASSERT_TRUE(top.open(QIODevice::WriteOnly));
    top.close();

    Theme theme;
    CLeftView view(theme);
    std::vector<std::pair<int, bool>> steps;
    view.SetStepTarget([&](int what, bool force) { steps.emplace_back(what, force); });
    CShellTreeCtrl* tree = view.Tree();
    tree->SetRoots({root.path(), QStringLiteral("/")});
    tree->FillRoot();
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(WaitForTree(tree));

    // The first root is expanded and selected: it is the current folder,
    // and the view was told "first, forced".
    QStandardItemModel* model = tree->Model();
    ASSERT_EQ(model->rowCount(), 2);
    QStandardItem* first = model->item(0);
    EXPECT_TRUE(tree->isExpanded(first->index()));
    EXPECT_EQ(tree->currentIndex(), first->index());
    EXPECT_EQ(CurrentFolder(), QDir(root.path()).absolutePath());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], std::make_pair(res::kStepFirst, true));
    // Folders only, hidden ones left out, names ignoring case.
    EXPECT_EQ(texts(first), (QStringList{"A", "b", "c"}));
    EXPECT_EQ(model->item(1)->text(), QStringLiteral("/"));
    EXPECT_EQ(tree->PathOf(model->item(1)->index()), QStringLiteral("/"));

    // Expanding twice inserts the children once; files never appear.
    QStandardItem* b = child(first, QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    tree->expand(b->index());
    tree->collapse(b->index());
    tree->expand(b->index());
    ASSERT_TRUE(WaitForTree(tree));
    EXPECT_EQ(texts(b), QStringList{"inner"});
    // A folder without subfolders has no button and no children.
    EXPECT_EQ(child(first, QStringLiteral("c"))->rowCount(), 0);

    // Choosing a folder with the mouse: its path, one "first, forced", and
    // its branch filled.
    steps.clear();
    QStandardItem* a = child(first, QStringLiteral("A"));
    const QRect r = tree->visualRect(a->index());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(CurrentFolder(), d.filePath(QStringLiteral("A")));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], std::make_pair(res::kStepFirst, true));
    ASSERT_TRUE(WaitForTree(tree));
    EXPECT_TRUE(a->data(CShellTreeCtrl::kFilledRole).toBool());
    // Clicking the chosen folder again shows it again.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1], std::make_pair(res::kStepFirst, true));

    // "/" gives "/".
    tree->setCurrentIndex(model->item(1)->index());
    EXPECT_EQ(CurrentFolder(), QStringLiteral("/"));
    EXPECT_EQ(steps.size(), 3u);
}

namespace {

// Lets the event loop run until done() holds; false after ms.
bool waitFor(const std::function<bool()>& done, int ms = kThreadWorkWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Names ignoring case, as the tree sorts them.
QStringList SortedIgnoringCase(QStringList names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Makes folder with 2,000 subfolders, every tenth with one of its own
// ("inner"), named in mixed case so that the order ignoring case is not
// the bytes'; their names, or none when one could not be made.
QStringList MakeManyFolders(const QString& folder)
{
    QStringList names;
    for (int i = 0; i < 2000; ++i) {
        const QString name = QStringLiteral("%1folder%2").arg(i % 2 ? QLatin1Char('B') : QLatin1Char('a')).arg(i, 4, 10,
                                                                                                                QLatin1Char('0'));
        if (!QDir(folder).mkpath(i % 10 == 0 ? name + QStringLiteral("/inner") : name))
            return {};
        names << name;
    }
    return names;
}

} // namespace

// Folders made or removed while the program runs show in the tree: in a
// filled branch at once (the watcher), a new first subfolder of a branch
// not filled yet when the tree is brought up to date. What the user
// chose and opened stays.
TEST(FolderTree, FollowsFoldersMadeAndRemovedWhileItRuns)
{
    EnsureQApplication();
    QTemporaryDir root;
    QDir d(root.path());
    for (const char* p : {"b", "d/inner"})
        ASSERT_TRUE(d.mkpath(QLatin1String(p)));
    TreePane pane(root.path());
    ASSERT_TRUE(pane.read);
    CShellTreeCtrl* tree = pane.tree;
    int& steps = pane.steps;
    QStandardItem* first = tree->Model()->item(0);
    QStandardItem* dItem = child(first, QStringLiteral("d"));
    ASSERT_NE(dItem, nullptr);
    tree->expand(dItem->index());
    ASSERT_TRUE(WaitForTree(tree));
    tree->setCurrentIndex(dItem->index());
    ASSERT_EQ(CurrentFolder(), d.filePath(QStringLiteral("d")));
    steps = 0;

    ASSERT_TRUE(d.mkpath(QStringLiteral("c")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("A")));
    EXPECT_TRUE(waitFor([&] { return texts(first) == QStringList({"A", "b", "c", "d"}); }))
        << texts(first).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(d.mkpath(QStringLiteral("d/second")));
    EXPECT_TRUE(waitFor([&] { return texts(dItem) == QStringList({"inner", "second"}); }))
        << texts(dItem).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(d.rmdir(QStringLiteral("c")));
    EXPECT_TRUE(waitFor([&] { return texts(first) == QStringList({"A", "b", "d"}); }))
        << texts(first).join(QLatin1Char(' ')).toStdString();
    // The chosen folder stays chosen and open, and nothing was shown anew.
    EXPECT_EQ(tree->currentIndex(), dItem->index());
    EXPECT_TRUE(tree->isExpanded(dItem->index()));
    EXPECT_EQ(steps, 0);

    // "b" had no subfolder, so no button; it gets one once the tree is
    // brought up to date (the window becoming active again does it).
    QStandardItem* b = child(first, QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rowCount(), 0);
    ASSERT_TRUE(d.mkpath(QStringLiteral("b/new")));
    tree->Refresh();
    ASSERT_TRUE(WaitForTree(tree));
    EXPECT_EQ(b->rowCount(), 1);
    tree->expand(b->index());
    ASSERT_TRUE(WaitForTree(tree));
    EXPECT_EQ(texts(b), QStringList{"new"});
    EXPECT_TRUE(tree->WatchedFolders().contains(d.filePath(QStringLiteral("b"))));
}

// The chosen folder goes while it is shown (a card pulled out, a folder
// removed or renamed in another program), or a folder above it does: the
// nearest folder left above it is chosen and shown, never the folder that
// happened to stand beside it, and the view is not left on a folder that is
// gone.
TEST(FolderTree, AChosenFolderThatGoesLeavesItsParentChosen)
{
    EnsureQApplication();
    struct Case {
        const char* what;
        const char* chosen; // made with "a" and "z" beside it
        const char* gone;   // removed (or renamed to "renamed")
        bool rename;
    };
    const Case cases[] = {
        {"chosen removed, folders before and after it", "card", "card", false},
        {"chosen removed, the last of its branch", "zz", "zz", false},
        {"the folder above the chosen one removed", "card/DCIM", "card", false},
        {"chosen renamed", "card", "card", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        QDir d(root.path());
        for (const char* p : {"a", "z", c.chosen})
            ASSERT_TRUE(d.mkpath(QLatin1String(p)));
        TreePane pane(root.path());
        ASSERT_TRUE(pane.read);
        CShellTreeCtrl* tree = pane.tree;
        QStandardItem* parent = tree->Model()->item(0);
        const QStringList parts = QString::fromLatin1(c.chosen).split(QLatin1Char('/'));
        // The way down to the chosen folder, its branches read and opened.
        for (int i = 0; i + 1 < parts.size(); ++i) {
            parent = child(parent, parts[i]);
            ASSERT_NE(parent, nullptr);
            tree->expand(parent->index());
            ASSERT_TRUE(WaitForTree(tree));
        }
        if (parts.size() == 1)
            parent = tree->Model()->item(0);
        QStandardItem* chosen = child(parent, parts.last());
        ASSERT_NE(chosen, nullptr);
        tree->setCurrentIndex(chosen->index());
        ASSERT_EQ(CurrentFolder(), d.filePath(QLatin1String(c.chosen)));
        pane.steps = 0;

        const QString gone = d.filePath(QLatin1String(c.gone));
        if (c.rename)
            ASSERT_TRUE(d.rename(QLatin1String(c.gone), QStringLiteral("renamed")));
        else
            ASSERT_TRUE(QDir(gone).removeRecursively());
        // What is left of the way: the folder that held the one gone.
        const QString left = QFileInfo(gone).absolutePath();
        EXPECT_TRUE(waitFor([&] { return CurrentFolder() == left; }))
            << CurrentFolder().toStdString() << " instead of " << left.toStdString();
        EXPECT_EQ(tree->PathOf(tree->currentIndex()), left);
        EXPECT_EQ(pane.steps, 1);
        ASSERT_TRUE(WaitForTree(tree));
        // The rest of the tree is as the file system has it.
        EXPECT_EQ(texts(tree->Model()->item(0)),
                  c.rename ? QStringList({"a", "renamed", "z"}) : QStringList({"a", "z"}));
    }
}

// A folder name wider than the pane is shown whole, with a horizontal
// scroll bar to reach it.
TEST(FolderTree, LongNamesGetAHorizontalScrollBar)
{
    EnsureQApplication();
    QTemporaryDir root;
    const QString longName = QString::fromUtf8("热像仪二〇二四年十二月现场检测记录-") + QString(60, QLatin1Char('x'));
    ASSERT_TRUE(QDir(root.path()).mkpath(longName));
    Theme theme;
    CLeftView view(theme);
    CShellTreeCtrl* tree = view.Tree();
    tree->SetRoots({root.path(), QStringLiteral("/")});
    tree->FillRoot();
    view.resize(180, 300);
    view.show();
    ASSERT_TRUE(WaitForTree(tree));
    QTest::qWait(50);
    QStandardItem* item = child(tree->Model()->item(0), longName);
    ASSERT_NE(item, nullptr);
    const int textWidth = tree->fontMetrics().horizontalAdvance(longName);
    EXPECT_GE(tree->visualRect(item->index()).width(), textWidth);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);

    // The name the pane cuts shows whole as its tooltip; a name shown whole
    // has none.
    const auto tipAt = [&](const QModelIndex& index) {
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000);
        const QRect row = tree->visualRect(index);
        const QPoint at(std::max(row.left(), 0) + 10, row.center().y());
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(item->index()), longName);
    EXPECT_EQ(tipAt(tree->Model()->item(1)->index()), QString()) << "\"/\" shows whole";
    // Scrolled to its end, the name is cut at its start: still a tooltip.
    tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
    EXPECT_EQ(tipAt(item->index()), longName);
    QToolTip::hideText();
}

// Choosing a folder of 2,000 subfolders never holds the window: its
// subfolders are read on another thread (here held until the test lets
// go), the window answers meanwhile, and the tree shows them, sorted and
// with their buttons, once they are read.
TEST(FolderTree, AFolderOfThousandsOfSubfoldersIsReadOffTheWindowsThread)
{
    EnsureQApplication();
    QTemporaryDir root;
    QDir d(root.path());
    const QString many = d.filePath(QStringLiteral("many"));
    const QStringList expected = SortedIgnoringCase(MakeManyFolders(many));
    ASSERT_EQ(expected.size(), 2000);

    QSemaphore release;
    QMutex lock;
    QSet<QThread*> readers;
    SetFolderReadHook([&](const QString& path, FolderRead kind) {
        {
            QMutexLocker hold(&lock);
            readers.insert(QThread::currentThread());
        }
        if (path == many && kind == FolderRead::List)
            release.tryAcquire(1, 20000);
    });
    struct Unhook {
        ~Unhook() { SetFolderReadHook({}); }
    } unhook;

    TreePane pane(root.path());
    ASSERT_TRUE(pane.read);
    CShellTreeCtrl* tree = pane.tree;
    int& steps = pane.steps;
    QStandardItem* item = child(tree->Model()->item(0), QStringLiteral("many"));
    ASSERT_NE(item, nullptr);

    // Chosen with the mouse and opened: the view is told at once; the
    // branch waits for its read.
    steps = 0;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(item->index()).center());
    tree->expand(item->index());
    EXPECT_EQ(CurrentFolder(), many);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(tree->IsReading());
    EXPECT_FALSE(item->data(CShellTreeCtrl::kFilledRole).toBool());
    // The window goes on answering while the folder is read.
    bool answered = false;
    QTimer::singleShot(10, [&] { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    EXPECT_TRUE(tree->IsReading());

    release.release();
    ASSERT_TRUE(WaitForTree(tree));
    EXPECT_TRUE(item->data(CShellTreeCtrl::kFilledRole).toBool());
    EXPECT_TRUE(tree->isExpanded(item->index()));
    ASSERT_EQ(texts(item), expected);
    for (int i = 0; i < item->rowCount(); ++i) {
        const bool inner = item->child(i)->text().endsWith(QLatin1Char('0'));
        EXPECT_EQ(item->child(i)->rowCount(), inner ? 1 : 0) << item->child(i)->text().toStdString();
    }
    EXPECT_TRUE(tree->WatchedFolders().contains(many));
    QMutexLocker hold(&lock);
    EXPECT_FALSE(readers.isEmpty());
    EXPECT_FALSE(readers.contains(QThread::currentThread())) << "a folder was read on the window's thread";
}

// A branch of 2,000 subfolders goes into the tree a few hundred rows at a
// time, the window's own work running between two batches: sorted as read,
// with a folder made meanwhile in its place, and a folder followed into
// the branch while it fills made current once its row is in.
TEST(FolderTree, ABigBranchGoesInOverSeveralTurns)
{
    EnsureQApplication();
    QTemporaryDir root;
    QDir d(root.path());
    const QString many = d.filePath(QStringLiteral("many"));
    QStringList expected = MakeManyFolders(many);
    ASSERT_EQ(expected.size(), 2000);

    TreePane pane(root.path());
    ASSERT_TRUE(pane.read);
    CShellTreeCtrl* tree = pane.tree;
    QStandardItem* item = child(tree->Model()->item(0), QStringLiteral("many"));
    ASSERT_NE(item, nullptr);

    // Each batch of rows into the branch; whether the work posted after the
    // previous one ran before it.
    std::vector<int> batches;
    bool posted = true;
    int crowded = 0;
    QObject guard;
    QObject::connect(tree->Model(), &QAbstractItemModel::rowsInserted, &guard,
                     [&](const QModelIndex& parent, int first, int last) {
                         if (parent != item->index())
                             return;
                         batches.push_back(last - first + 1);
                         if (!posted)
                             ++crowded;
                         posted = false;
                         QMetaObject::invokeMethod(&guard, [&posted] { posted = true; }, Qt::QueuedConnection);
                     });
    // The branch's last folder, asked for as the view's file is followed
    // there.
    const QString last = QDir(many).filePath(SortedIgnoringCase(expected).back());
    pane.steps = 0;
    tree->expand(item->index());
    tree->FollowFolder(last);
    // A folder made while the branch is read or filled.
    bool made = false;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!made && !batches.empty()) {
            made = QDir(many).mkdir(QStringLiteral("aa-made-meanwhile"));
            if (made)
                expected << QStringLiteral("aa-made-meanwhile");
        }
        // Its row comes once the watcher has told of it.
        return made && !tree->IsReading() && child(item, QStringLiteral("aa-made-meanwhile")) != nullptr;
    }, kThreadWorkWaitMs));
    ASSERT_TRUE(WaitForTree(tree));

    ASSERT_FALSE(batches.empty());
    EXPECT_LE(*std::max_element(batches.begin(), batches.end()), CShellTreeCtrl::kRowsPerTurn);
    EXPECT_GE(batches.size(), size_t(2000 / CShellTreeCtrl::kRowsPerTurn));
    EXPECT_EQ(crowded, 0) << "batches went in without the window's work in between";
    EXPECT_EQ(texts(item), SortedIgnoringCase(expected));
    for (int i = 0; i < item->rowCount(); ++i) {
        const QString name = item->child(i)->text();
        const bool inner = name.startsWith(QLatin1String("a")) && name.endsWith(QLatin1Char('0'));
        EXPECT_EQ(item->child(i)->rowCount(), inner ? 1 : 0) << name.toStdString();
    }
    // The followed folder is current.
    EXPECT_EQ(tree->PathOf(tree->currentIndex()), last);
    EXPECT_EQ(pane.steps, 0) << "following chose a folder";
}
