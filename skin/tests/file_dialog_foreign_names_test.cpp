// Qt's own file dialog cannot list a file whose name is not UTF-8 (GBK
// bytes, as archives made on Windows unpack): the dialog says so below its
// list, naming the files in their characters and how to rename them, for
// the folder it shows and every folder it enters (folders so named too); in
// dialogs the programs make and in those of QFileDialog's static functions.
// The folder is read off the window's thread (a memory card may take
// seconds): the dialog answers meanwhile.
#include "test_support.h"

#include "answer_when_shown.h"

#include "platform/file_names.h"
#include "skin/file_dialog_columns.h"
#include "skin/file_dialog_foreign_names.h"
#include "foreign_names_cleanup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A folder of a GBK-named report and camera file beside UTF-8 names, and a
// subfolder with UTF-8 names only.
struct ForeignFolder {
    QTemporaryDir dir;
    suite::test::ForeignNamesCleanup cleanup{dir.path()};
    QString clean;
    ForeignFolder()
    {
        for (const QByteArray& name : {QByteArray("\xb1\xa8\xb8\xe6.rpt"), QByteArray("\xc8\xc8\xcf\xf1.VNI"),
                                       QByteArray("IR_0001.VNI"), QByteArray("\xe6\x8a\xa5\xe8\xa1\xa8.rpt")}) {
            const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
            EXPECT_GE(fd, 0);
            ::close(fd);
        }
        clean = dir.filePath(QStringLiteral("清单"));
        QDir().mkpath(clean);
        // A folder named in GBK (现场): the dialog cannot enter it either.
        EXPECT_EQ(::mkdir((QFile::encodeName(dir.path()) + "/\xcf\xd6\xb3\xa1").constData(), 0755), 0);
    }
};

// Turns the event loop until done(), or for 10 s at most.
void TurnUntil(const std::function<bool()>& done)
{
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(10000);
    while (!done() && limit.isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The note's text once the folder the dialog shows is read, or "(hidden)"
// when it is not shown.
QString ForeignNoteOf(QFileDialog& dialog)
{
    TurnUntil([&] { return skin::ForeignFileNamesNoted(dialog); });
    EXPECT_TRUE(skin::ForeignFileNamesNoted(dialog));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("foreignNamesNote"));
    if (note == nullptr)
        return QStringLiteral("(none)");
    return note->isVisible() ? note->text() : QStringLiteral("(hidden)");
}

void ExpectForeignNamesBoth(const QString& note)
{
    EXPECT_TRUE(note.contains(QStringLiteral("“报告.rpt”"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("“热像.VNI”"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("“现场”"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("3 个文件或文件夹"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("convmv -f gbk -t utf8"))) << note.toStdString();
}

class FileDialogForeignNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        skin::FitEveryFileDialog(*qApp);
    }

    TemporarySettingsFolder settings;
};

TEST_F(FileDialogForeignNames, TheDialogNamesWhatItCannotListInEveryFolderItEnters)
{
    ForeignFolder f;
    // The dialog of a static function, looked at once it is shown.
    const auto modal = [](const std::function<void(QFileDialog&)>& look, const std::function<void()>& run) {
        suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
            look(dialog);
            dialog.reject();
        });
        run();
        EXPECT_TRUE(answer.answered());
    };
    // Shown by a program's own dialog object, and by the static functions.
    const std::function<void(std::function<void(QFileDialog&)>)> ways[] = {
        [&](const std::function<void(QFileDialog&)>& look) {
            QFileDialog dialog(nullptr, QString(), f.dir.path());
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            dialog.show();
            look(dialog);
        },
        [&](const std::function<void(QFileDialog&)>& look) {
            modal(look, [&] {
                QFileDialog::getOpenFileName(nullptr, QString(), f.dir.path(), QString(), nullptr,
                                             QFileDialog::DontUseNativeDialog);
            });
        },
        [&](const std::function<void(QFileDialog&)>& look) {
            modal(look, [&] {
                QFileDialog::getSaveFileName(nullptr, QString(), f.dir.filePath(QStringLiteral("新报告.rpt")),
                                             QString(), nullptr, QFileDialog::DontUseNativeDialog);
            });
        },
    };
    int looked = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(looked);
        way([&](QFileDialog& dialog) {
            ++looked;
            ExpectForeignNamesBoth(ForeignNoteOf(dialog));
            // Entered as the program or the user's typed path changes it.
            dialog.setDirectory(f.clean);
            EXPECT_EQ(ForeignNoteOf(dialog), QStringLiteral("(hidden)"));
            dialog.setDirectory(f.dir.path());
            ExpectForeignNamesBoth(ForeignNoteOf(dialog));
        });
    }
    EXPECT_EQ(looked, 3);
}

TEST_F(FileDialogForeignNames, AFolderOfUtf8NamesShowsNoNote)
{
    ForeignFolder f;
    QFileDialog dialog(nullptr, QString(), f.clean);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.show();
    EXPECT_EQ(ForeignNoteOf(dialog), QStringLiteral("(hidden)"));
}

TEST_F(FileDialogForeignNames, TheFolderIsReadOffTheWindowsThreadAndAFolderLeftMeanwhileIsNotNoted)
{
    ForeignFolder f;
    const std::thread::id window = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<std::pair<QString, std::thread::id>> reads;
    skin::SetForeignNamesReadHook([&](const QString& folder) {
        std::unique_lock lock(mutex);
        reads.emplace_back(folder, std::this_thread::get_id());
        changed.notify_all();
        // A read on the window's thread is not held: it would hold the test.
        if (std::this_thread::get_id() != window)
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    });
    const auto readsSoFar = [&] {
        const std::lock_guard lock(mutex);
        return reads;
    };
    {
        QFileDialog dialog(nullptr, QString(), f.dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // Shown, and answering, while its folder is read (a slow card).
        dialog.show();
        TurnUntil([&] { return !readsSoFar().empty(); });
        bool turned = false;
        QTimer::singleShot(0, &dialog, [&] { turned = true; });
        TurnUntil([&] { return turned; });
        EXPECT_TRUE(turned);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(skin::ForeignFileNamesNoted(dialog));
        // The user goes on to a folder of UTF-8 names before the read ends:
        // the folder left is not noted beside it.
        dialog.setDirectory(f.clean);
        {
            const std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
        EXPECT_EQ(ForeignNoteOf(dialog), QStringLiteral("(hidden)"));
        dialog.setDirectory(f.dir.path());
        ExpectForeignNamesBoth(ForeignNoteOf(dialog));
    }
    skin::SetForeignNamesReadHook({});
    const auto done = readsSoFar();
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].first, f.dir.path());
    EXPECT_EQ(done[1].first, f.clean);
    EXPECT_EQ(done[2].first, f.dir.path());
    for (const auto& [folder, thread] : done)
        EXPECT_NE(thread, window) << folder.toStdString();
}

} // namespace
