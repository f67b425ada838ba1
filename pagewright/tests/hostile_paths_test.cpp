// What is no regular file where the designer reads a file: a pipe no one
// writes (an open for reading would wait for a writer), an endless device,
// a folder. Given as a report through every way one is opened, as a palette
// or as field.ini, it is refused at once with the browser's words ("不是普通
// 文件"). Each step runs under a watchdog (time) and a bound on the
// process's peak memory, so that a hang or a runaway read fails the test.
#include "run_to_end.h"
#include "view_test_support.h"

#include "hostile_paths.h"

#include "palette_loader.h"
#include "resource_ids.h"

#include "document/document_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Ends the test program when the step it guards takes longer than its
// limit; at its end, the peak memory of the process must not have grown by
// more than the limit.
class StepLimits {
public:
    StepLimits(const char* step, int seconds, long megabytes) : m_step(step), m_megabytes(megabytes)
    {
        m_startPeak = PeakKilobytes();
        m_watch = std::thread([this, seconds] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
                std::fprintf(stderr, "%s: still running after %d s\n", m_step, seconds);
                std::_Exit(3);
            }
        });
    }
    ~StepLimits()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_watch.join();
        EXPECT_LT(PeakKilobytes() - m_startPeak, m_megabytes * 1024) << m_step;
    }

private:
    static long PeakKilobytes()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
    const char* m_step;
    long m_megabytes;
    long m_startPeak = 0;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};

using suite::test::HostilePath;

std::vector<HostilePath> HostileReports(const StartupSandbox& box)
{
    auto paths = suite::test::MakeHostilePaths(QFileInfo(box.Path(QStringLiteral("x"))).absolutePath(), QStringLiteral(".rpt"));
    EXPECT_FALSE(paths.empty());
    return paths;
}

void ExpectRefused(const StartupSandbox& box, size_t before, const QString& path)
{
    ASSERT_EQ(box.messages.size(), before + 1) << box.messages.back().text.toStdString();
    const QString text = box.messages.back().text;
    EXPECT_TRUE(text.contains(QStringLiteral("不是普通文件"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
}

} // namespace

TEST(HostilePaths, AReportThatIsNoRegularFileIsRefusedAtOnceThroughEveryWayIn)
{
    ViewFixture f;
    ASSERT_NE(f.app, nullptr);
    CMainFrame* frame = f.Frame();
    const QPoint at = frame->GetMdiClient()->geometry().center();
    for (const HostilePath& h : HostileReports(f.box)) {
        SCOPED_TRACE(h.name);
        {
            // File > Open hands the chosen path to the document template.
            StepLimits limits("open", 30, 200);
            const size_t before = f.box.messages.size();
            EXPECT_FALSE(f.app->OpenReport(h.path));
            ExpectRefused(f.box, before, h.path);
        }
        {
            StepLimits limits("recent file", 30, 200);
            f.app->AddToRecentFileList(h.path);
            const size_t before = f.box.messages.size();
            EXPECT_FALSE(f.app->OpenRecentFile(0));
            ExpectRefused(f.box, before, h.path);
        }
        {
            StepLimits limits("drop", 30, 200);
            const size_t before = f.box.messages.size();
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(h.path)});
            QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
            QApplication::sendEvent(frame, &enter);
            if (QFileInfo(h.path).isDir()) {
                // A folder is no file to drop: not taken, nothing said.
                EXPECT_FALSE(enter.isAccepted());
                continue;
            }
            QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
            QApplication::sendEvent(frame, &drop);
            QTest::qWait(50); // the files open once the drop is over
            ExpectRefused(f.box, before, h.path);
        }
    }
}

// Saving the report, and exporting it, at a name that holds what is no
// regular file: the save says why, naming the file, and whatever stands
// there stays as it was (a pipe is never replaced by a file); nothing is
// written beside it.
TEST(HostilePaths, ASaveOrExportOntoWhatIsNoRegularFileIsRefusedAndLeavesItAsItWas)
{
    ViewFixture f;
    ASSERT_NE(f.View(), nullptr);
    const QString folder = QFileInfo(f.box.Path(QStringLiteral("x"))).absolutePath();
    struct Saver {
        const char* name;
        bool (*save)(CDI_RptDoc& doc, const QString& path);
        bool saysWhy; // the message holds the reason
    };
    const Saver savers[] = {
        {"report save", [](CDI_RptDoc& doc, const QString& path) { return doc.SaveToPath(path); }, true},
        {"word-processor export", [](CDI_RptDoc& doc, const QString& path) { return doc.ExportPagesToDocx(path); },
         false},
    };
    for (const Saver& s : savers) {
        SCOPED_TRACE(s.name);
        for (const HostilePath& h : HostileReports(f.box)) {
            SCOPED_TRACE(h.name);
            if (QByteArray(h.name) == "/dev/zero")
                continue; // a folder of the system's, which takes no file of ours anyway
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(h.path).constData(), &before), 0);
            const QStringList entries =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            const size_t said = f.box.messages.size();
            StepLimits limits(s.name, 30, 200);
            EXPECT_FALSE(s.save(*f.Doc(), h.path));
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(h.path).constData(), &after), 0);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      entries);
            if (s.saysWhy && QByteArray(h.name) != "a folder")
                ExpectRefused(f.box, said, h.path);
            // The next round makes its own.
            QFile::remove(h.path);
            QDir(h.path).removeRecursively();
        }
    }
}

TEST(HostilePaths, AReportOnTheCommandLineThatIsNoRegularFileIsRefusedAndStartUpGoesOn)
{
    StartupSandbox paths;
    for (const HostilePath& h : HostileReports(paths)) {
        SCOPED_TRACE(h.name);
        StartupSandbox box;
        StartupOptions options = box.Options();
        options.arguments = {h.path};
        StepLimits limits("command line", 60, 200);
        auto app = box.Start(options);
        ASSERT_NE(app, nullptr);
        ExpectRefused(box, 0, h.path);
    }
}

TEST(HostilePaths, RptdumpRefusesWhatIsNoRegularFile)
{
    StartupSandbox box;
    for (const HostilePath& h : HostileReports(box)) {
        SCOPED_TRACE(h.name);
        suite::test::RunOptions options;
        options.timeoutMs = 60000;
        const suite::test::RunResult dump =
            suite::test::RunProgram(suite::test::qTestPath(PAGEWRIGHT_RPTDUMP), {h.path}, options);
        ASSERT_NE(dump.exitCode, -1) << "rptdump still ran after 60 s, or was ended by a signal";
        EXPECT_EQ(dump.exitCode, 1);
        EXPECT_TRUE(QString::fromUtf8(dump.err).contains(QStringLiteral("不是普通文件")));
    }
}

// Palettes that are a pipe, /dev/zero or a folder: named in the one
// message of missing palettes; start-up goes on.
TEST(HostilePaths, PalettesThatAreNoRegularFileAreNamedOnce)
{
    StartupSandbox box;
    box.WriteProgramFile(QStringLiteral("field.ini"),
                         FieldIni({"[COMMON]", "PalletteNum=4", "[FILENAME]", "Pallette1=pipe.bmp",
                                   "Pallette2=zero.bmp", "Pallette3=folder.bmp", "Pallette4=nruler1.bmp"}));
    ASSERT_EQ(::mkfifo(QFile::encodeName(box.ProgramFolder() + QStringLiteral("/pipe.bmp")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), box.ProgramFolder() + QStringLiteral("/zero.bmp")));
    ASSERT_TRUE(QDir().mkpath(box.ProgramFolder() + QStringLiteral("/folder.bmp")));
    StepLimits limits("palettes", 60, 200);
    auto app = box.Start();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].stringId, res::IDS_PALETTE_FILE_MISSING);
    for (const char* name : {"pipe.bmp", "zero.bmp", "folder.bmp"})
        EXPECT_TRUE(box.messages[0].text.contains(QString::fromLatin1(name))) << box.messages[0].text.toStdString();
    EXPECT_FALSE(box.messages[0].text.contains(QStringLiteral("nruler1.bmp")));
    EXPECT_EQ(app->GetPaletteCount(), 4);
}

// Counts past what the palette loader takes are cut to it: the program
// starts at once with one message, whatever the count says.
TEST(HostilePaths, HugePaletteCountsAreBoundedAndSaidOnce)
{
    for (const char* count : {"PalletteNum=2000000000", "PalletteNum=100000"}) {
        SCOPED_TRACE(count);
        StartupSandbox box;
        box.WriteProgramFile(QStringLiteral("field.ini"), FieldIni({"[COMMON]", count}));
        StepLimits limits("palette count", 120, 300);
        auto app = box.Start();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->GetPaletteCount(), kMaxPalettes);
        ASSERT_EQ(box.messages.size(), 1u);
        EXPECT_EQ(box.messages[0].stringId, res::IDS_PALETTE_FILE_MISSING);
        EXPECT_TRUE(box.messages[0].text.contains(QStringLiteral("共 1000 个文件"))) << box.messages[0].text.toStdString();
        EXPECT_TRUE(box.messages[0].text.contains(QStringLiteral("[FILENAME] Pallette1\n")))
            << box.messages[0].text.toStdString();
    }
}

// A field.ini of no use to the designer: named with its cause, kept aside,
// replaced by the installed default; the designer starts from it.
TEST(HostilePaths, AFieldIniOfNoUseIsNamedAndTheInstalledDefaultTakesItsPlace)
{
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : FieldIni({"[COMMON]", "PalletteNum=10"}))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) & 0xFF);
    struct Case {
        const char* name;
        QByteArray bytes;
        int kind; // 0 bytes, 1 folder, 2 pipe, 3 link to /dev/zero
        const char* cause;
    } cases[] = {
        {"empty", {}, 0, "PalletteNum"},
        {"random bytes", random, 0, "不是文本文件"},
        {"no [COMMON]", FieldIni({"[FILENAME]", "Pallette1=nruler1.bmp"}), 0, "PalletteNum"},
        {"UTF-16", utf16, 0, "UTF-16"},
        {"a folder", {}, 1, "不是普通文件"},
        {"a pipe", {}, 2, "不是普通文件"},
        {"/dev/zero", {}, 3, "不是普通文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupSandbox box;
        const QString path = box.ProgramFolder() + QStringLiteral("/field.ini");
        ASSERT_TRUE(QDir().mkpath(box.ProgramFolder()));
        if (c.kind == 0)
            box.WriteProgramFile(QStringLiteral("field.ini"), c.bytes);
        else if (c.kind == 1)
            ASSERT_TRUE(QDir().mkpath(path));
        else if (c.kind == 2)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        StepLimits limits("field.ini", 60, 200);
        auto app = box.Start();
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(box.messages.size(), 1u);
        const QString text = box.messages[0].text;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << text.toStdString();
        EXPECT_EQ(app->GetPaletteCount(), 10);
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}
