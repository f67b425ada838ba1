#include "image_view_support.h"

#include "current_folder.h"
#include "left_view.h"
#include "resource_ids.h"
#include "run_to_end.h"

#include "answer_when_shown.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QSignalSpy>

QString FixturePath(const QString& name)
{
    return QDir(qEnvironmentVariable("HEATSHELF_FIXTURE_DIR")).filePath(name);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString CopyFixture(const QTemporaryDir& dir, const QString& name, const QString& as)
{
    const QString to = dir.filePath(as.isEmpty() ? QFileInfo(name).fileName() : as);
    QFile::copy(FixturePath(name), to);
    return to;
}

QStringList ThumbNames(const heatshelf::CHeatshelfView& v)
{
    QStringList out;
    for (const heatshelf::ThumbnailGrid::GridThumb& t : v.Grid().Thumbs())
        out << t.name;
    return out;
}

int PlayVoice(heatshelf::CHeatshelfView& v)
{
    QSignalSpy played(&v, &heatshelf::CHeatshelfView::voiceNotePlayed);
    v.OnPlayVoice();
    if (played.isEmpty() && !played.wait(60000))
        return -2;
    return played.takeFirst().at(0).toInt();
}

int RunExtractCheck(const QStringList& args)
{
    return suite::test::RunToEnd(qEnvironmentVariable("SUITE_PYTHON"),
                                 QStringList{qEnvironmentVariable("THERMCORE_EXTRACT_CHECK")} + args);
}

ViewFixture::ViewFixture(int width, int height)
{
    heatshelf::StartupOptions options = box.Options();
    options.makeView = heatshelf::CHeatshelfView::Factory();
    app = box.Start(options);
    frame = app ? app->MainFrame() : nullptr;
    if (frame == nullptr)
        return;
    view = dynamic_cast<heatshelf::CHeatshelfView*>(frame->GetRightView());
    frame->resize(width, height);
    frame->show();
    Settle();
}

ViewFixture::~ViewFixture() { heatshelf::CurrentFolder().clear(); }

void ViewFixture::Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
    // A step of the single image ends in a later turn; what it shows is
    // laid out and painted in the turns after.
    if (view != nullptr && view->IsStepping()) {
        (void)QTest::qWaitFor([this] { return !view->IsStepping(); }, 60000);
        t.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (t.elapsed() < ms);
    }
    // A step that ended in the last of those turns posts its answer (a
    // file opened: its message or its recent-file entry) to the next.
    QApplication::processEvents();
    // The folder tree's reads come back in later turns.
    if (frame != nullptr && frame->GetLeftView() != nullptr)
        WaitForTree(frame->GetLeftView()->Tree());
}

bool ViewFixture::WaitForGrid(int ms)
{
    return QTest::qWaitFor([this] { return !view->IsThumbnails() || !view->Grid().IsListing(); }, ms);
}

void ViewFixture::ShowFolder(const QString& folder)
{
    heatshelf::CurrentFolder() = folder;
    view->Step(heatshelf::res::kStepFirst, true);
    Settle();
    WaitForGrid();
}

QStringList NumberedCameraFiles(const QTemporaryDir& dir, const QString& prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << prefix + QStringLiteral("%1.VNI").arg(i, 4, 10, QLatin1Char('0'));
        CopyFixture(dir, QStringLiteral("walk/a.VNI"), names.back());
    }
    return names;
}

namespace {

// The rows the dialog lists in its folder, through its sorting proxy.
OpenDialogRows RowsOf(QFileDialog& dialog)
{
    OpenDialogRows rows;
    rows.shown = true;
    rows.folder = dialog.directory().absolutePath();
    const auto* proxy = qobject_cast<QSortFilterProxyModel*>(dialog.proxyModel());
    const auto* files = proxy != nullptr ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
    if (files == nullptr)
        return rows;
    const QModelIndex root = proxy->mapFromSource(files->index(rows.folder));
    for (int r = 0; r < proxy->rowCount(root); ++r) {
        rows.names << proxy->index(r, 0, root).data().toString();
        rows.types << proxy->index(r, 2, root).data().toString();
    }
    return rows;
}

} // namespace

OpenDialogRows ViewFixture::LookAtOpenDialog(const QString& folder, int count)
{
    OpenDialogRows rows;
    suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
        // The model reads the folder on a thread of its own, and sorts
        // and types what it read in later turns.
        (void)QTest::qWaitFor([&] { return RowsOf(dialog).names.size() == count; }, 10000);
        QTest::qWait(200);
        rows = RowsOf(dialog);
        dialog.reject();
    });
    heatshelf::CurrentFolder() = folder;
    frame->RunCommand(heatshelf::res::ID_FILE_OPEN);
    return rows;
}

void ViewFixture::Run(int command)
{
    frame->UpdateCommandUI();
    frame->RunCommand(command);
    Settle();
    WaitForGrid();
}
