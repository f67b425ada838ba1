// A file dialog's first frame, turn by turn (a turn counted by a timer that
// fires once a turn of the event loop): the dialog is painted in the turn
// its window is first exposed, its file list and places in a later one,
// for a dialog of the program's and one of the file functions', at every
// show; what the window's memory holds then is what the dialog paints; and
// a dialog hidden or deleted before its first frame.
#include "test_support.h"

#include "answer_when_shown.h"

#include "skin/file_dialog_columns.h"
#include "skin/file_type_names.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>

// A named namespace: the fixture below holds one.
namespace file_dialog_first_frame_test {

// A folder of a subfolder and some camera files.
struct CameraFolder {
    QTemporaryDir dir;
    static constexpr int kFiles = 30;
    CameraFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("子文件夹"));
        for (int i = 0; i < kFiles; ++i) {
            QFile f(dir.filePath(QStringLiteral("IR%1.VNI").arg(i, 4, 10, QLatin1Char('0'))));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024, 'x'));
        }
    }
};

} // namespace file_dialog_first_frame_test

namespace {

using file_dialog_first_frame_test::CameraFolder;

// Counts the turns of the event loop, and notes the turn in which each
// watched widget was first painted (a paint the widget was sent).
class FirstFramePaintTurns : public QObject {
public:
    FirstFramePaintTurns()
    {
        m_tick.setInterval(0);
        connect(&m_tick, &QTimer::timeout, this, [this] { ++turn; });
        m_tick.start();
    }
    void Watch(QObject* widget) { widget->installEventFilter(this); }
    // The turn of the first paint, -1 for none.
    int FirstPaint(QObject* widget) const
    {
        const auto it = m_first.find(widget);
        return it == m_first.end() ? -1 : it->second;
    }
    void Clear() { m_first.clear(); }

    int turn = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_first.emplace(watched, turn);
        return false;
    }

private:
    QTimer m_tick;
    std::map<QObject*, int> m_first;
};

QTreeView* FilesOf(QFileDialog& dialog) { return dialog.findChild<QTreeView*>(QStringLiteral("treeView")); }

QAbstractItemView* PlacesOf(QFileDialog& dialog)
{
    return dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
}

// What a show of dialog paints, turn by turn.
struct FirstFrameShown {
    int dialog = -1; // the turn of the dialog's first paint
    int files = -1;  // of the file list's
    int titles = -1; // of its column titles'
    int places = -1; // of the places'
    int rowsAtFiles = 0;
};

// Watches dialog (about to be shown, or shown modal) until its lists are
// painted. folder: the folder it lists.
FirstFrameShown WatchShow(QFileDialog& dialog, FirstFramePaintTurns& turns, const QString& folder)
{
    FirstFrameShown shown;
    QTreeView* files = FilesOf(dialog);
    QAbstractItemView* places = PlacesOf(dialog);
    EXPECT_NE(files, nullptr);
    EXPECT_NE(places, nullptr);
    if (files == nullptr || places == nullptr)
        return shown;
    EXPECT_TRUE(AwaitEvents([&] {
        return turns.FirstPaint(files->viewport()) >= 0 && turns.FirstPaint(places->viewport()) >= 0;
    }));
    shown.dialog = turns.FirstPaint(&dialog);
    shown.files = turns.FirstPaint(files->viewport());
    shown.titles = turns.FirstPaint(files->header()->viewport());
    shown.places = turns.FirstPaint(places->viewport());
    auto* model = dialog.findChild<QFileSystemModel*>();
    shown.rowsAtFiles = model == nullptr ? 0 : model->rowCount(model->index(folder));
    return shown;
}

void WatchPaints(QFileDialog& dialog, FirstFramePaintTurns& turns)
{
    turns.Clear();
    turns.Watch(&dialog);
    if (QTreeView* files = FilesOf(dialog)) {
        turns.Watch(files->viewport());
        turns.Watch(files->header()->viewport());
    }
    if (QAbstractItemView* places = PlacesOf(dialog))
        turns.Watch(places->viewport());
}

// Readies a dialog of Qt's (in its detail view) to show folder: waits
// until its model has listed the folder's rows.
bool ListedBeforeShow(QFileDialog& dialog, const QString& folder, int rows)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(800, 500);
    auto* model = dialog.findChild<QFileSystemModel*>();
    return model != nullptr && AwaitEvents([&] { return model->rowCount(model->index(folder)) >= rows; });
}

} // namespace

class FileDialogFirstFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        skin::FitEveryFileDialog(*qApp);
    }

    TemporarySettingsFolder settings;
    CameraFolder folder;
};

// The dialog and its column titles in the first frame, the files and the
// places (already listed) in a later turn; again at the next show.
TEST_F(FileDialogFirstFrame, ListsPaintInTheTurnAfterTheFirstFrameAtEveryShow)
{
    QFileDialog dialog(nullptr, QString(), folder.dir.path());
    ASSERT_TRUE(ListedBeforeShow(dialog, folder.dir.path(), CameraFolder::kFiles + 1));
    FirstFramePaintTurns turns;
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        WatchPaints(dialog, turns);
        dialog.show();
        const FirstFrameShown shown = WatchShow(dialog, turns, folder.dir.path());
        ASSERT_GE(shown.dialog, 0);
        EXPECT_EQ(shown.titles, shown.dialog);
        EXPECT_GT(shown.files, shown.dialog);
        EXPECT_GT(shown.places, shown.dialog);
        EXPECT_EQ(shown.rowsAtFiles, CameraFolder::kFiles + 1);
        dialog.hide();
        QApplication::processEvents();
    }
}

// A dialog of QFileDialog's functions' kind (shown modal, given its types
// at its show) the same.
TEST_F(FileDialogFirstFrame, TheFileFunctionsDialogsToo)
{
    FirstFramePaintTurns turns;
    FirstFrameShown shown;
    bool watched = false;
    const suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
        shown = WatchShow(dialog, turns, folder.dir.path());
        watched = true;
        dialog.reject();
    });
    // Watched from the dialog's show on: its first paint comes after the
    // answer above is queued.
    struct Watcher : QObject {
        FirstFramePaintTurns* turns;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                    WatchPaints(*dialog, *turns);
            return false;
        }
    } watcher;
    watcher.turns = &turns;
    qApp->installEventFilter(&watcher);
    skin::GetOpenFileName(nullptr, QString(), folder.dir.path(), QStringLiteral("红外图像文件 (*.vni)"),
                          QFileDialog::DontUseNativeDialog);
    qApp->removeEventFilter(&watcher);
    ASSERT_TRUE(watched);
    ASSERT_GE(shown.dialog, 0);
    EXPECT_GT(shown.files, shown.dialog);
    EXPECT_GT(shown.places, shown.dialog);
}

// Once the lists are painted, the window's memory holds what the dialog
// paints: each list's rows as the list draws them alone.
TEST_F(FileDialogFirstFrame, TheWindowHoldsWhatTheDialogPaints)
{
    QFileDialog dialog(nullptr, QString(), folder.dir.path());
    ASSERT_TRUE(ListedBeforeShow(dialog, folder.dir.path(), CameraFolder::kFiles + 1));
    FirstFramePaintTurns turns;
    WatchPaints(dialog, turns);
    dialog.show();
    WatchShow(dialog, turns, folder.dir.path());
    // The repaint the lists asked for, done.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    auto* memory = dynamic_cast<QImage*>(dialog.backingStore()->paintDevice());
    ASSERT_NE(memory, nullptr);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FilesOf(dialog)), PlacesOf(dialog)}) {
        QWidget* viewport = view->viewport();
        const QImage alone = viewport->grab().toImage().convertToFormat(memory->format());
        const QPoint at = viewport->mapTo(&dialog, QPoint(0, 0)) * dialog.devicePixelRatio();
        const QImage shown = memory->copy(QRect(at, alone.size()));
        EXPECT_EQ(shown, alone) << view->objectName().toStdString();
    }
}

// Hidden, shown and deleted before the window is exposed: the lists paint
// at the next show; nothing is left waiting.
TEST_F(FileDialogFirstFrame, HiddenOrDeletedBeforeItsFirstFrame)
{
    {
        auto* dialog = new QFileDialog(nullptr, QString(), folder.dir.path());
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->show();
        delete dialog;
    }
    QFileDialog dialog(nullptr, QString(), folder.dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    dialog.hide();
    QApplication::processEvents();
    dialog.resize(700, 450);
    FirstFramePaintTurns turns;
    WatchPaints(dialog, turns);
    dialog.show();
    const FirstFrameShown shown = WatchShow(dialog, turns, folder.dir.path());
    EXPECT_GE(shown.files, 0);
    EXPECT_GE(shown.places, 0);
    dialog.hide();
}
