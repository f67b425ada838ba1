// A file dialog's folder listed before it shows: at its show every file of
// the folder is in its list, listed in turns after its construction and
// before its show, for each way a dialog is run; the wait ends as the
// listing does, at once for a folder that is not there; and the dialog,
// once settled, looks as one shown at once.
#include "test_support.h"

#include "skin/file_dialog_columns.h"
#include "skin/file_dialog_listed_show.h"
#include "skin/file_type_names.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// More files than Qt's first batch of a listing.
constexpr int kListedFiles = 300;

struct ListingFolder {
    QTemporaryDir dir;
    ListingFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("子文件夹"));
        for (int i = 0; i < kListedFiles; ++i) {
            QFile f(dir.filePath(QStringLiteral("IR%1.VNI").arg(i, 4, 10, QLatin1Char('0'))));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024 + i, 'x'));
        }
    }
    int Entries() const { return kListedFiles + 1; }
};

// Counts the turns of the event loop; notes the turn in which a file
// dialog is shown and how many rows of folder its list holds then, and
// the turn in which the last row of folder arrived.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QString folder) : m_folder(std::move(folder))
    {
        m_tick.setInterval(0);
        connect(&m_tick, &QTimer::timeout, this, [this] { ++turn; });
        m_tick.start();
        qApp->installEventFilter(this);
    }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

    // Notes the turns in which dialog's rows arrive.
    void WatchRows(QFileDialog& dialog)
    {
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            connect(model, &QAbstractItemModel::rowsInserted, this, [this, model](const QModelIndex& parent, int, int) {
                if (parent == model->index(m_folder))
                    lastRowsTurn = turn;
            });
    }

    int turn = 0;
    int shownTurn = -1;
    int rowsAtShow = -1;
    int lastRowsTurn = -1;
    QPointer<QFileDialog> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && shownTurn < 0) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
                shown = dialog;
                shownTurn = turn;
                auto* model = dialog->findChild<QFileSystemModel*>();
                rowsAtShow = model == nullptr ? -1 : model->rowCount(model->index(m_folder));
                // Closed once it has been on screen a turn.
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        }
        return false;
    }

private:
    QString m_folder;
    QTimer m_tick;
};

} // namespace

class FileDialogListedShow : public ::testing::Test {
protected:
    ChineseFileDialogs dialogs;
};

// Each way the programs run a file dialog: made over the folder, given the
// folder after it was made (as the designer's dialogs start where the last
// choice was made), and Qt's file function's through the skin's.
TEST_F(FileDialogListedShow, EveryFileIsListedBeforeTheDialogShows)
{
    ListingFolder f;
    const QString folder = f.dir.path();
    struct Way {
        const char* name;
        std::function<void(ShowWatch&, int& madeTurn)> run;
    };
    const Way ways[] = {
        {"made over the folder",
         [&](ShowWatch& watch, int& madeTurn) {
             QFileDialog dialog(nullptr, QString(), folder, QStringLiteral("红外图像 (*.VNI)"));
             skin::NameFileTypesByName(dialog);
             dialog.setOption(QFileDialog::DontUseNativeDialog);
             madeTurn = watch.turn;
             watch.WatchRows(dialog);
             skin::ExecFileDialog(dialog);
         }},
        {"given the folder after",
         [&](ShowWatch& watch, int& madeTurn) {
             QFileDialog dialog;
             skin::NameFileTypesByName(dialog);
             dialog.setOption(QFileDialog::DontUseNativeDialog);
             dialog.setDirectory(folder);
             madeTurn = watch.turn;
             watch.WatchRows(dialog);
             skin::ExecFileDialog(dialog);
         }},
        {"a file function's",
         [&](ShowWatch& watch, int& madeTurn) {
             madeTurn = watch.turn;
             skin::GetOpenFileName(nullptr, QString(), folder, QString(), QFileDialog::DontUseNativeDialog);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ShowWatch watch(folder);
        int madeTurn = -1;
        way.run(watch, madeTurn);
        EXPECT_EQ(watch.rowsAtShow, f.Entries());
        EXPECT_GT(watch.shownTurn, madeTurn);
        if (watch.lastRowsTurn >= 0) {
            EXPECT_GT(watch.shownTurn, watch.lastRowsTurn);
        }
    }
}

// The wait ends with the listing, whatever form the folder was given in (a
// link among them); for a folder that is not there it ends at once.
TEST_F(FileDialogListedShow, TheWaitEndsWithTheListing)
{
    ListingFolder f;
    QDir(f.dir.path()).mkdir(QStringLiteral("空文件夹"));
    const int entries = f.Entries() + 1;
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("卡"));
    ASSERT_TRUE(QFile::link(f.dir.path(), link));
    const struct {
        const char* name;
        QString folder;
        int rows;
    } cases[] = {
        {"a folder", f.dir.path(), entries},
        {"named with a slash and a dot", f.dir.path() + QStringLiteral("/./"), entries},
        {"an empty folder", f.dir.filePath(QStringLiteral("空文件夹")), 0},
        {"a link to a folder", link, entries},
        {"a folder that is not there", f.dir.filePath(QStringLiteral("没有")), -1},
    };
    constexpr int kLongWaitMs = 4000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog(nullptr, QString(), c.folder);
        skin::NameFileTypesByName(dialog);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QElapsedTimer clock;
        clock.start();
        skin::ListFileDialogBeforeShow(dialog, kLongWaitMs);
        EXPECT_LT(clock.elapsed(), kLongWaitMs / 2);
        EXPECT_FALSE(dialog.isVisible());
        if (c.rows >= 0) {
            auto* model = dialog.findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->rowCount(model->index(QDir::cleanPath(c.folder))), c.rows);
        }
    }
}

// Listed before it shows or shown at once, the dialog over the same folder
// settles into the same picture: for an Open of one file and of several,
// and a Save As.
TEST_F(FileDialogListedShow, SettledItLooksAsOneShownAtOnce)
{
    ListingFolder f;
    const QString folder = f.dir.path();
    auto settle = [&](QFileDialog::FileMode mode, bool listedFirst) {
        QFileDialog dialog(nullptr, QString(), folder, QStringLiteral("红外图像 (*.VNI)"));
        skin::NameFileTypesByName(dialog);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(mode);
        if (mode == QFileDialog::AnyFile)
            dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.resize(900, 560);
        if (listedFirst)
            skin::ListFileDialogBeforeShow(dialog);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        EXPECT_TRUE(
            AwaitEvents([&] { return model != nullptr && model->rowCount(model->index(folder)) == f.Entries(); }));
        // Until the sizes and dates are in and the list painted.
        QTest::qWait(300);
        QApplication::processEvents();
        const QImage image = dialog.grab().toImage();
        dialog.hide();
        return image;
    };
    const struct {
        const char* name;
        QFileDialog::FileMode mode;
    } cases[] = {
        {"open", QFileDialog::ExistingFile},
        {"open several", QFileDialog::ExistingFiles},
        {"save as", QFileDialog::AnyFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage atOnce = settle(c.mode, false);
        const QImage listedFirst = settle(c.mode, true);
        ASSERT_FALSE(atOnce.isNull());
        EXPECT_EQ(atOnce.size(), listedFirst.size());
        EXPECT_TRUE(atOnce == listedFirst);
        if (atOnce != listedFirst) {
            SaveShot(listedFirst, (std::string("file_dialog_listed_show_") + c.name).c_str());
            SaveShot(atOnce, (std::string("file_dialog_shown_at_once_") + c.name).c_str());
        }
    }
}
