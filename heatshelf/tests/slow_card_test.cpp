// The browser over folders whose reads are slow, as on a slow memory card
// or a network share: every folder read of the browser's core is held up
// by the tests' own hook (heatshelf/folder_read_hook.h), and the window's
// event loop is watched while folders are chosen, files stepped through and
// big branches opened. Also: the tree checked again when the window comes
// back to the front, and the grid following its folder.
#include "app_test_support.h"
#include "image_view_support.h"

#include "current_folder.h"
#include "heatshelf_view.h"
#include "left_view.h"
#include "resource_ids.h"
#include "shell_tree_ctrl.h"

#include "file_open_watch.h"
#include "heatshelf/folder_read_hook.h"
#include "platform/open_refusal.h"
#include "platform/recording_voice_player.h"
#include "turn_meter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <mutex>

using namespace heatshelf;

namespace {

bool under(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Reads of folders under the given ones take delayMs, reads of their
// files fileDelayMs (on whatever thread reads them); reads on the window's
// thread are counted.
class SlowReads {
public:
    SlowReads(QStringList folders, int delayMs, int fileDelayMs = 0)
    {
        QThread* window = QThread::currentThread();
        SetFolderReadHook([=, this](const QString& path, FolderRead kind) {
            for (const QString& f : folders) {
                if (!under(path, f))
                    continue;
                if (QThread::currentThread() == window)
                    ++onWindowThread;
                QThread::msleep(static_cast<unsigned long>(kind == FolderRead::File ? fileDelayMs : delayMs));
                return;
            }
        });
    }
    ~SlowReads() { SetFolderReadHook({}); }
    std::atomic<int> onWindowThread{0};
};

// File > Open of path: whether it is shown, its picture made.
bool OpenedAndShown(ViewFixture& f, const QString& path)
{
    f.app->askFileToOpen = [path](const QString&) { return path; };
    f.frame->UpdateCommandUI();
    f.frame->RunCommand(res::ID_FILE_OPEN);
    return QTest::qWaitFor([&] { return f.view->CurrentFileName() == path && !f.view->Core().picture().isNull(); },
                           30000);
}

QStandardItem* childNamed(QStandardItem* parent, const QString& text)
{
    for (int i = 0; i < parent->rowCount(); ++i)
        if (parent->child(i)->text() == text)
            return parent->child(i);
    return nullptr;
}

QString shownName(const CHeatshelfView& v) { return QFileInfo(v.CurrentFileName()).fileName(); }

// A folder tree of its own over root, shown; every folder read of the
// browser's core passes hook until it goes.
struct HookedTree {
    HookedTree(const QString& root, std::function<void(const QString&, FolderRead)> hook)
    {
        SetFolderReadHook(std::move(hook));
        tree->SetRoots({root});
        tree->FillRoot();
        view.resize(240, 400);
        view.show();
    }
    ~HookedTree() { SetFolderReadHook({}); }
    HookedTree(const HookedTree&) = delete;
    HookedTree& operator=(const HookedTree&) = delete;
    Theme theme;
    CLeftView view{theme};
    CShellTreeCtrl* tree = view.Tree();
};

} // namespace

// Every read of a file in folder but those kept (on whatever thread reads
// it) is held until Release() or the end of the scope; count says how many.
class SlowCardHeldFileReads {
public:
    SlowCardHeldFileReads(const QString& folder, const QString& kept) : m_kept{kept}
    {
        SetFolderReadHook([this, folder](const QString& path, FolderRead kind) {
            if (kind != FolderRead::File || !under(path, folder) || isKept(path))
                return;
            ++count;
            const int most = m_holdMs;
            for (int waited = 0; m_hold && waited < most; waited += 5)
                QThread::msleep(5);
        });
    }
    ~SlowCardHeldFileReads()
    {
        Release();
        SetFolderReadHook({});
    }
    void Keep(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_kept << path;
    }
    void Release() { m_hold = false; }
    // Each read is held at most ms (as a slow card's reads end, one by one).
    void HoldEachAtMost(int ms) { m_holdMs = ms; }
    std::atomic<int> count{0};

private:
    bool isKept(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        return m_kept.contains(path);
    }
    std::mutex m_mutex;
    QStringList m_kept;
    std::atomic<bool> m_hold{true};
    std::atomic<int> m_holdMs{60000};
};

// Eight camera files, the seventh chosen in File > Open, every read of
// another held.
class SlowCardOpen : public ::testing::Test {
protected:
    ViewFixture f;
    QTemporaryDir folder;
    const QStringList names = NumberedCameraFiles(folder, QStringLiteral("IR"), 8);
    const QString chosen = folder.filePath(names[6]);
    SlowCardHeldFileReads held{folder.path(), chosen};

    // The file chosen shown, its place still being found: neither first
    // nor last; a Next pressed now waits for the place (the reads let go),
    // then shows the file after it.
    void NextWaitsForThePlace()
    {
        CHeatshelfView& v = *f.view;
        EXPECT_FALSE(v.IsFirst());
        EXPECT_FALSE(v.IsLast());
        EXPECT_TRUE(v.IsStepping()) << "its place is being found";
        f.frame->UpdateCommandUI();
        f.frame->RunCommand(res::ID_NEXT);
        held.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !v.IsStepping(); }, 60000));
        EXPECT_EQ(shownName(v), names[7]);
        EXPECT_EQ(v.CurrentIndex(), 7);
    }
};

// Choosing a folder, a step, a cell double-clicked and a folder chosen
// over another: with every folder read taking 1.2 s the window goes on
// turning, no folder is read on its thread, a step pressed while the
// folder is still read is carried out after it, and of two folders chosen
// in a row the second is shown.
TEST(SlowCard, ChoosingAndSteppingNeverWaitForTheCard)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    QTemporaryDir other;
    const QStringList names = NumberedCameraFiles(folder, QStringLiteral("shot"), 6);
    CopyFixture(other, QStringLiteral("walk/c.vnv"), QStringLiteral("other.vnv"));
    constexpr int kDelayMs = 1200;
    SlowReads slow({folder.path(), other.path()}, kDelayMs);
    const auto stepped = [&] { return QTest::qWaitFor([&] { return !v.IsStepping(); }, 60000); };

    bench::TurnMeter turns;
    turns.Start();
    // The tree tells the view of the folder chosen: first file, forced;
    // Next pressed at once waits for it and is not lost.
    CurrentFolder() = folder.path();
    v.Step(res::kStepFirst, true);
    v.Step(res::kStepNext, false);
    EXPECT_TRUE(v.IsStepping());
    ASSERT_TRUE(stepped());
    EXPECT_EQ(shownName(v), names[1]);
    EXPECT_EQ(v.CurrentIndex(), 1);
    EXPECT_FALSE(v.Core().picture().isNull());
    const double choose = turns.longestMs;
    std::cerr << "choose " << turns.longestMs << " cpu " << turns.longestCpuMs << "\n"; turns.longestMs = 0; turns.longestCpuMs = 0;

    f.frame->UpdateCommandUI();
    f.frame->RunCommand(res::ID_NEXT);
    ASSERT_TRUE(stepped());
    EXPECT_EQ(shownName(v), names[2]);
    // Pressed while the first runs, the second step is carried out after it.
    f.frame->RunCommand(res::ID_PREVIOUS);
    f.frame->RunCommand(res::ID_PREVIOUS);
    ASSERT_TRUE(stepped());
    EXPECT_EQ(shownName(v), names[0]);
    // Three presses while the card is read: none is lost.
    for (int i = 0; i < 3; ++i)
        f.frame->RunCommand(res::ID_NEXT);
    ASSERT_TRUE(stepped());
    EXPECT_EQ(shownName(v), names[3]);
    std::cerr << "steps " << turns.longestMs << " cpu " << turns.longestCpuMs << "\n"; turns.longestMs = 0; turns.longestCpuMs = 0;

    // A cell of the grid double-clicked opens its file off the thread too.
    f.frame->RunCommand(res::ID_THUMBNAILS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.IsThumbnails() && !v.Grid().IsListing(); }, 60000));
    ASSERT_EQ(ThumbNames(v), names);
    QTest::mouseDClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(4).center());
    ASSERT_TRUE(stepped());
    EXPECT_FALSE(v.IsThumbnails());
    EXPECT_EQ(shownName(v), names[4]);
    std::cerr << "grid " << turns.longestMs << " cpu " << turns.longestCpuMs << "\n"; turns.longestMs = 0; turns.longestCpuMs = 0;

    // Two folders chosen in a row: the second is shown.
    CurrentFolder() = other.path();
    v.Step(res::kStepFirst, true);
    CurrentFolder() = folder.path();
    v.Step(res::kStepFirst, true);
    ASSERT_TRUE(stepped());
    EXPECT_EQ(shownName(v), names[0]);
    EXPECT_EQ(v.Core().folder(), folder.path());
    turns.Stop();

    EXPECT_EQ(slow.onWindowThread, 0) << "a folder was read on the window's thread";
    // A turn that waited for a read would take the read's whole delay; the
    // window's own work (painting, under the sanitizers, on a busy machine)
    // takes a fraction of it.
    EXPECT_LT(turns.longestMs, kDelayMs) << "the window waited for a folder read";
    RecordProperty("longest_turn_choose_ms", QString::number(choose, 'f', 1).toStdString());
    RecordProperty("longest_turn_ms", QString::number(turns.longestMs, 'f', 1).toStdString());
}

// File > Open and the voice note (of the file shown, and of the cell
// selected in the grid, which the view opens first) read their files off
// the window's thread: with every folder and file read taking 800 ms the
// window turns, goes on showing what it shows until the file chosen is
// open, and plays the notes. A cell renamed keeps what is known of its file.
TEST(SlowCard, OpeningPlayingAndRenamingNeverWaitForTheCard)
{
    platform::RecordingVoicePlayer player;
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    const QString plain = CopyFixture(folder, QStringLiteral("walk/a.VNI"), QStringLiteral("a.VNI"));
    const QString noted = CopyFixture(folder, QStringLiteral("sound.vni"), QStringLiteral("b.vni"));
    const QString text = folder.filePath(QStringLiteral("c.VNI"));
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a camera file\n");
    }
    f.ShowFolder(folder.path());
    ASSERT_EQ(v.CurrentFileName(), plain);
    const QByteArray note = [&] {
        f.Run(res::ID_NEXT);
        return PlayVoice(v) == 1 && !player.played.empty() ? player.played.back().bytes : QByteArray();
    }();
    ASSERT_FALSE(note.isEmpty());
    f.Run(res::ID_PREVIOUS);
    player.played.clear();

    constexpr int kDelayMs = 800;
    SlowReads slow({folder.path()}, kDelayMs, kDelayMs);
    bench::TurnMeter turns;
    turns.Start();
    // File > Open: shown once open, its folder current, listed as recent.
    f.app->askFileToOpen = [&](const QString&) { return noted; };
    f.frame->UpdateCommandUI();
    f.frame->RunCommand(res::ID_FILE_OPEN);
    EXPECT_EQ(v.CurrentFileName(), plain) << "the file shown stays until the one chosen is open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.CurrentFileName() == noted && !v.IsStepping(); }, 60000));
    f.Settle();
    EXPECT_EQ(CurrentFolder(), folder.path());
    EXPECT_EQ(f.app->RecentFiles().Files().value(0), noted);
    // A file that is no camera file is refused with its cause, and changes
    // nothing shown.
    const size_t messages = f.box.messages.size();
    f.app->askFileToOpen = [&](const QString&) { return text; };
    f.Run(res::ID_FILE_OPEN);
    ASSERT_EQ(f.box.messages.size(), messages + 1);
    EXPECT_EQ(f.box.messages.back().text, platform::OpenRefusalText(platform::OpenRefusal::NotCameraFile, text));
    EXPECT_EQ(v.CurrentFileName(), noted);

    // The note of the file shown.
    EXPECT_EQ(PlayVoice(v), 1);
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0].bytes, note);

    // In the grid, message 2029 plays the selected cell's note (the
    // holder has another file open): none for a.VNI, b.vni's for b.vni.
    f.Run(res::ID_THUMBNAILS);
    ASSERT_EQ(ThumbNames(v), (QStringList{QStringLiteral("a.VNI"), QStringLiteral("b.vni")}));
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(0).center());
    EXPECT_EQ(PlayVoice(v), 0);
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(1).center());
    ASSERT_EQ(v.CurrentFileName(), noted);
    EXPECT_EQ(PlayVoice(v), 1);
    ASSERT_EQ(player.played.size(), 2u);
    EXPECT_EQ(player.played[1].bytes, note);
    // Renamed in the grid, the file keeps its cell without being read again.
    EXPECT_EQ(v.Grid().RenameThumbnail(1, QStringLiteral("d.vni")), RenameOutcome::Renamed);
    EXPECT_EQ(ThumbNames(v), (QStringList{QStringLiteral("a.VNI"), QStringLiteral("d.vni")}));
    turns.Stop();

    EXPECT_EQ(slow.onWindowThread, 0) << "a file was read on the window's thread";
    EXPECT_LT(turns.longestMs, kDelayMs) << "the window waited for a file";
    RecordProperty("longest_turn_ms", QString::number(turns.longestMs, 'f', 1).toStdString());
}

// A file chosen in File > Open on a slow card is shown as soon as it
// opens, before any other file of its folder is tested; its place among
// them is found next. Here every read of another file is held until the
// file is shown: it shows, neither first nor last, and a Next pressed
// meanwhile waits for its place, then shows the file after it.
TEST_F(SlowCardOpen, AFileOpenedShowsBeforeItsFolderIsTested)
{
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    ASSERT_TRUE(OpenedAndShown(f, chosen)) << "the file waits for the files before it";
    // Listed as recent once shown (told after the step).
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.app->RecentFiles().Files().value(0) == chosen; }, 5000));
    EXPECT_FALSE(v.NoFile());
    NextWaitsForThePlace();
    EXPECT_GT(held.count, 0);
    EXPECT_TRUE(v.IsLast());
    f.Run(res::ID_PREVIOUS);
    EXPECT_EQ(shownName(v), names[6]);
    EXPECT_EQ(v.CurrentIndex(), 6);
    EXPECT_FALSE(v.IsLast());
}

// The grid entered while the file opened is shown and its place still
// being found (the reads of the files after the fourth held): the first
// four are listed with no cell marked selected, and once the file's own is
// listed that one is, not the first.
TEST_F(SlowCardOpen, TheGridEnteredBeforeTheOpenedFileIsPlacedSelectsThatFile)
{
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    for (int i = 0; i < 4; ++i)
        held.Keep(folder.filePath(names[i]));
    ASSERT_TRUE(OpenedAndShown(f, chosen)) << "the file waits for the files before it";
    ASSERT_LT(v.CurrentIndex(), 0) << "placed already: the case is not the one looked at";
    f.frame->UpdateCommandUI();
    f.frame->RunCommand(res::ID_THUMBNAILS);
    ASSERT_TRUE(v.IsThumbnails());
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Grid().Thumbs().size() == 4; }, 30000));
    EXPECT_LT(v.Grid().SelectedThumb(), 0) << "a cell is marked before the file's own is listed";
    held.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.Grid().IsListing(); }, 60000));
    f.Settle();
    ASSERT_EQ(ThumbNames(v), names);
    EXPECT_EQ(v.Grid().SelectedThumb(), 6);
    EXPECT_EQ(v.CurrentFileName(), chosen);
    // Back to the single image on the cell selected: the file chosen.
    f.Run(res::ID_SINGLE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.IsStepping(); }, 60000));
    EXPECT_EQ(shownName(v), names[6]);
    EXPECT_EQ(v.CurrentIndex(), 6);
}

// Back to the single image from a grid that has not listed the file opened
// yet (each read of a file after the fourth held 3 s): the file opened
// shows again as soon as the test under way ends, not the first file, nor
// after every file before it is tested; its place is found next, and a
// Next waits for it.
TEST_F(SlowCardOpen, BackFromAGridThatHasNotListedTheOpenedFileShowsItFirst)
{
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    for (int i = 0; i < 4; ++i)
        held.Keep(folder.filePath(names[i]));
    held.HoldEachAtMost(3000);
    ASSERT_TRUE(OpenedAndShown(f, chosen)) << "the file waits for the files before it";
    f.frame->UpdateCommandUI();
    f.frame->RunCommand(res::ID_THUMBNAILS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Grid().Thumbs().size() >= 4; }, 30000));
    ASSERT_TRUE(v.CurrentFileName().isEmpty()) << "listed already: the case is not the one looked at";
    f.frame->UpdateCommandUI();
    f.frame->RunCommand(res::ID_SINGLE);
    // Shown by a step of its own (the grid's flags are all set): neither
    // first nor last while its place is being found.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !v.IsThumbnails() && v.CurrentFileName() == chosen && !v.IsFirst(); }, 10000))
        << "shown: " << v.CurrentFileName().toStdString();
    EXPECT_FALSE(v.Core().picture().isNull());
    NextWaitsForThePlace();
}

// The Open dialog over a folder of camera files, run where their MIME
// types are not installed (the build tree): it reads none of them, and
// types them by their extensions.
TEST(SlowCard, TheOpenDialogReadsNoFileToTypeIt)
{
    ViewFixture f;
    ASSERT_NE(f.frame, nullptr);
    QTemporaryDir folder;
    const QStringList names = NumberedCameraFiles(folder, QStringLiteral("IR"), 40);
    suite::test::FileOpenWatch watch(folder.path());
    ASSERT_TRUE(watch.isValid());
    const OpenDialogRows rows = f.LookAtOpenDialog(folder.path(), int(names.size()));
    ASSERT_TRUE(rows.shown);
    const QStringList& types = rows.types;
    EXPECT_EQ(types.size(), names.size());
    EXPECT_EQ(types.count(QStringLiteral("红外图像文件")), names.size()) << types.join(u',').toStdString();
    EXPECT_EQ(watch.Opened(), QStringList()) << "a file was read to type it";
}

// A branch of 1,000 subfolders shows their names as soon as they are read,
// each subfolder's button coming with its check: with those checks held
// back, the names are all there, in order; let go, every tenth folder
// (the one with a subfolder) gets its button. The window turns throughout.
TEST(SlowCard, ABigBranchShowsItsNamesBeforeItsChecks)
{
    EnsureQApplication();
    QTemporaryDir root;
    const QString many = QDir(root.path()).filePath(QStringLiteral("many"));
    QStringList names;
    for (int i = 0; i < 1000; ++i) {
        names << QStringLiteral("sub%1").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir(many).mkpath(i % 10 == 0 ? names.back() + QStringLiteral("/inner") : names.back()));
    }
    constexpr int kListDelayMs = 1200;
    std::atomic<bool> hold{true};
    std::atomic<int> onWindowThread{0};
    QThread* window = QThread::currentThread();
    HookedTree hooked(root.path(), [&](const QString& path, FolderRead kind) {
        if (!under(path, many))
            return;
        if (QThread::currentThread() == window)
            ++onWindowThread;
        if (kind == FolderRead::List)
            QThread::msleep(kListDelayMs);
        // The checks of its subfolders wait until the test lets go.
        for (int waited = 0; kind == FolderRead::Check && path != many && hold && waited < 60000; waited += 5)
            QThread::msleep(5);
    });
    CShellTreeCtrl* tree = hooked.tree;
    // Held checks are let go before the tree's threads are waited for.
    struct Release {
        std::atomic<bool>& hold;
        ~Release() { hold = false; }
    } release{hold};
    ASSERT_TRUE(WaitForTree(tree));
    QStandardItem* item = childNamed(tree->Model()->item(0), QStringLiteral("many"));
    ASSERT_NE(item, nullptr);

    bench::TurnMeter turns;
    turns.Start();
    tree->expand(item->index());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->rowCount() == 1000 && !item->child(0)->text().isEmpty(); }, 60000));
    turns.Stop();
    QStringList shown;
    for (int i = 0; i < item->rowCount(); ++i) {
        shown << item->child(i)->text();
        EXPECT_EQ(item->child(i)->rowCount(), 0) << "a button before its check";
    }
    EXPECT_EQ(shown, names);
    EXPECT_TRUE(tree->IsReading()) << "the checks are still held";
    EXPECT_LT(turns.longestMs, kListDelayMs) << "the window waited for the branch";
    RecordProperty("longest_turn_ms", QString::number(turns.longestMs, 'f', 1).toStdString());

    hold = false;
    ASSERT_TRUE(WaitForTree(tree));
    for (int i = 0; i < item->rowCount(); ++i)
        EXPECT_EQ(item->child(i)->rowCount(), i % 10 == 0 ? 1 : 0) << item->child(i)->text().toStdString();
    EXPECT_EQ(onWindowThread, 0);
}

// A folder made after a branch's folder was listed and before the tree
// watches it (its names on their way to the window) shows without waiting
// for another change: the watch is there before the listing.
TEST(SlowCard, AFolderMadeWhileItsBranchIsReadShows)
{
    EnsureQApplication();
    QTemporaryDir root;
    const QString branch = QDir(root.path()).filePath(QStringLiteral("f"));
    ASSERT_TRUE(QDir(branch).mkpath(QStringLiteral("a")));
    // The check of f's subfolder comes after f's listing.
    std::atomic<bool> listed{false};
    HookedTree hooked(root.path(), [&](const QString& path, FolderRead kind) {
        if (kind == FolderRead::Check && path == QDir(branch).filePath(QStringLiteral("a")))
            listed = true;
    });
    CShellTreeCtrl* tree = hooked.tree;
    ASSERT_TRUE(WaitForTree(tree));
    QStandardItem* item = childNamed(tree->Model()->item(0), QStringLiteral("f"));
    ASSERT_NE(item, nullptr);

    tree->expand(item->index());
    // The window takes nothing of the read until the folder is made.
    for (int waited = 0; !listed && waited < 20000; waited += 2)
        QThread::msleep(2);
    ASSERT_TRUE(listed);
    ASSERT_TRUE(QDir(branch).mkpath(QStringLiteral("new")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return childNamed(item, QStringLiteral("a")) != nullptr && childNamed(item, QStringLiteral("new")) != nullptr; },
        10000))
        << "rows: " << item->rowCount();
    ASSERT_TRUE(WaitForTree(tree));
}

// Coming back to the main window from another one checks the tree again:
// a subfolder made meanwhile inside a branch not yet filled (where no watch
// reaches) gives that branch its button.
TEST(SlowCard, ComingBackToTheWindowChecksTheTreeAgain)
{
    ViewFixture f;
    ASSERT_NE(f.frame, nullptr);
    QTemporaryDir root;
    QDir d(root.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("b")));
    CShellTreeCtrl* tree = f.frame->GetLeftView()->Tree();
    tree->SetRoots({root.path()});
    tree->FillRoot();
    ASSERT_TRUE(WaitForTree(tree));
    QStandardItem* b = childNamed(tree->Model()->item(0), QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rowCount(), 0);

    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_TRUE(d.mkpath(QStringLiteral("b/new")));
    QTest::qWait(300);
    ASSERT_TRUE(WaitForTree(tree));
    EXPECT_EQ(b->rowCount(), 0) << "no watch reaches inside a branch not filled";

    f.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->IsReading() && b->rowCount() == 1; }, kThreadWorkWaitMs));
}

// The grid follows its folder: a file deleted leaves it, files copied in
// and a file renamed take their places in order, the selection stays on
// its file, and the new cells get their pictures.
TEST(SlowCard, TheGridFollowsFilesAddedRemovedAndRenamed)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    for (const char* name : {"f1.VNI", "f3.VNI", "f5.VNI", "f7.VNI"})
        CopyFixture(folder, QStringLiteral("walk/a.VNI"), QLatin1String(name));
    f.ShowFolder(folder.path());
    f.Run(res::ID_THUMBNAILS);
    ASSERT_EQ(ThumbNames(v), (QStringList{"f1.VNI", "f3.VNI", "f5.VNI", "f7.VNI"}));
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(2).center());
    ASSERT_EQ(v.Grid().SelectedThumb(), 2);

    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("f3.VNI"))));
    for (const char* name : {"f0.VNI", "f4.VNI", "f9.VNI"})
        CopyFixture(folder, QStringLiteral("walk/a.VNI"), QLatin1String(name));
    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("f7.VNI")), folder.filePath(QStringLiteral("f8.VNI"))));
    const QStringList expected = {"f0.VNI", "f1.VNI", "f4.VNI", "f5.VNI", "f8.VNI", "f9.VNI"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThumbNames(v) == expected; }, kThreadWorkWaitMs)) << ThumbNames(v).join(' ').toStdString();
    EXPECT_EQ(v.Grid().SelectedThumb(), 3) << "the selection stays on f5.VNI";
    EXPECT_EQ(shownName(v), QStringLiteral("f5.VNI"));
    const auto allReady = [&] {
        return std::all_of(v.Grid().Thumbs().begin(), v.Grid().Thumbs().end(),
                           [](const ThumbnailGrid::GridThumb& t) { return t.state == ThumbnailGrid::GridThumb::Ready; });
    };
    EXPECT_TRUE(QTest::qWaitFor(allReady, 60000)) << "the new cells get their pictures";

    // The selected file removed: the cell in its place is selected.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("f5.VNI"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThumbNames(v).size() == 5; }, kThreadWorkWaitMs));
    EXPECT_EQ(v.Grid().SelectedThumb(), 3);
    EXPECT_EQ(shownName(v), QStringLiteral("f8.VNI"));
}

// A file's name comes before its bytes: a picture copied in slowly (a card
// reader, a share) is tested while it is cut short, and shows once its copy
// is done; one written over in place (no name comes or goes) gets its new
// picture.
TEST(SlowCard, TheGridFollowsFilesWrittenAfterTheirNamesCame)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    CopyFixture(folder, QStringLiteral("walk/a.VNI"), QStringLiteral("f1.VNI"));
    f.ShowFolder(folder.path());
    f.Run(res::ID_THUMBNAILS);
    ASSERT_EQ(ThumbNames(v), QStringList{"f1.VNI"});
    const auto ready = [&](int i) {
        return int(v.Grid().Thumbs().size()) > i &&
               v.Grid().Thumbs()[size_t(i)].state == ThumbnailGrid::GridThumb::Ready;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready(0); }, 60000));
    const QImage before = v.Grid().Thumbs()[0].picture;

    // Copied in: its first bytes, then, once the grid has looked at it, the
    // rest.
    const QByteArray bytes = ReadAll(FixturePath(QStringLiteral("walk/a.VNI")));
    ASSERT_GT(bytes.size(), 1000);
    QFile copy(folder.filePath(QStringLiteral("f2.VNI")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    ASSERT_EQ(copy.write(bytes.left(600)), 600);
    ASSERT_TRUE(copy.flush());
    QTest::qWait(600);
    EXPECT_EQ(ThumbNames(v), QStringList{"f1.VNI"}) << "a file cut short does not open";
    ASSERT_EQ(copy.write(bytes.mid(600)), bytes.size() - 600);
    copy.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThumbNames(v) == QStringList({"f1.VNI", "f2.VNI"}); }, 10000))
        << ThumbNames(v).join(' ').toStdString();

    // Written over in place with another picture.
    QFile over(folder.filePath(QStringLiteral("f1.VNI")));
    ASSERT_TRUE(over.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(over.write(ReadAll(FixturePath(QStringLiteral("blob320.vni")))), 0);
    over.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready(0) && v.Grid().Thumbs()[0].picture != before; }, 10000))
        << "the cell shows the picture the file holds now";
    EXPECT_EQ(ThumbNames(v), QStringList({"f1.VNI", "f2.VNI"}));
}
