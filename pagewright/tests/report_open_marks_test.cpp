// The marks that tell one instance of the program that another has a report
// open: the same file reached through another name (a hard link, a
// symbolic link) is known, a save keeps the mark on the saved file, a mark
// that cannot be taken is said, and a report's marks go when it closes.
#include "test_support.h"

#include "main_frame.h"
#include "report_open_marks.h"
#include "resource_ids.h"

#include "document/rpt_doc.h"
#include "platform/file_names.h"

#include "foreign_names_cleanup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A report named name in the sandbox (a copy of the empty template).
QString ReportToMark(const StartupSandbox& sandbox, const QString& name)
{
    const QString report = sandbox.Path(name);
    return QFile::copy(suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA "/template/NewTemp.rpt"), report) ? report
                                                                                                      : QString();
}

QStringList MarkFilesOf(const StartupSandbox& sandbox)
{
    return QDir(sandbox.StateFolder() + QStringLiteral("/open")).entryList(QDir::Files | QDir::System);
}

void CloseEveryReportOf(CDI_RptApp& app)
{
    for (QMdiSubWindow* w : app.GetMainFrame()->GetMdiClient()->subWindowList())
        w->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Another instance holds a report; this one is told whichever name of that
// file it opens (a hard link, one in GBK bytes, a symbolic link, the
// descriptor's name under /proc, the report's folder mounted a second time
// where this process may mount), and is not told for a copy of it.
TEST(ReportOpenMarks, AnotherNameOfAHeldReportIsKnown)
{
    StartupSandbox sandbox;
    const suite::test::ForeignNamesCleanup cleanup(sandbox.Path(QString()));
    const QString folder = sandbox.Path(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = ReportToMark(sandbox, QStringLiteral("reports/held.rpt"));
    ASSERT_FALSE(report.isEmpty());
    const QString hard = sandbox.Path(QStringLiteral("hard.rpt"));
    const QString soft = sandbox.Path(QStringLiteral("soft.rpt"));
    const QString gbk = platform::DecodeFileName(QFile::encodeName(sandbox.Path(QString())) + "/\xb1\xa8\xb8\xe6.rpt");
    ASSERT_EQ(::link(QFile::encodeName(report).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(report).constData(), platform::EncodeFileName(gbk).constData()), 0);
    ASSERT_TRUE(QFile::link(report, soft));
    const QString copy = ReportToMark(sandbox, QStringLiteral("copy.rpt"));
    ASSERT_FALSE(copy.isEmpty());
    // The file as an open descriptor names it.
    const int fd = ::open(QFile::encodeName(report).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::shared_ptr<void> closeFd(nullptr, [fd](void*) { ::close(fd); });
    const QString byDescriptor = QStringLiteral("/proc/self/fd/%1").arg(fd);
    // The folder bound to a second place: only where this process may
    // mount (a privileged test run); elsewhere the case is left out.
    const QString mounted = sandbox.Path(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    const bool bound = ::mount(QFile::encodeName(folder).constData(), QFile::encodeName(mounted).constData(), nullptr,
                               MS_BIND, nullptr) == 0;
    const std::shared_ptr<void> unmount(nullptr, [&](void*) {
        if (bound)
            ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    });
    if (!bound)
        std::printf("no bind mount here (%s): that case is left out\n", std::strerror(errno));

    const ReportOpenMarks otherInstance(sandbox.StateFolder());
    const std::shared_ptr<void> held = otherInstance.Claim(report);
    ASSERT_NE(held, nullptr);
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    struct Case {
        QString path;
        bool told;
    };
    std::vector<Case> cases{{report, true}, {hard, true}, {gbk, true}, {soft, true}, {byDescriptor, true}, {copy, false}};
    if (bound)
        cases.push_back({mounted + QStringLiteral("/held.rpt"), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ReportOpenMarks(sandbox.StateFolder()).IsHeld(c.path), c.told);
        sandbox.messages.clear();
        SetMessageBoxHook([&sandbox](const MessageBoxRequest& request) {
            sandbox.messages.push_back(request);
            return IDNO_ANSWER;
        });
        EXPECT_EQ(app->OpenReport(c.path), !c.told);
        EXPECT_EQ(sandbox.Shown(res::IDS_OPEN_ELSEWHERE), c.told ? 1 : 0);
    }
    CloseEveryReportOf(*app);
}

// One instance opening the same file under two names shows the one window
// it has, as it does for the same name.
TEST(ReportOpenMarks, AHardLinkOfAReportOpenHereShowsItsWindow)
{
    StartupSandbox sandbox;
    const QString report = ReportToMark(sandbox, QStringLiteral("one.rpt"));
    ASSERT_FALSE(report.isEmpty());
    const QString hard = sandbox.Path(QStringLiteral("one-link.rpt"));
    ASSERT_EQ(::link(QFile::encodeName(report).constData(), QFile::encodeName(hard).constData()), 0);
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    const std::size_t before = app->OpenDocuments().size();
    ASSERT_TRUE(app->OpenReport(report));
    ASSERT_TRUE(app->OpenReport(hard));
    EXPECT_EQ(app->OpenDocuments().size(), before + 1);
    EXPECT_EQ(sandbox.Shown(res::IDS_OPEN_ELSEWHERE), 0);
    CloseEveryReportOf(*app);
}

// A save puts a new file in the report's place: the mark follows it, so a
// hard link made to the saved report is still known as held.
TEST(ReportOpenMarks, TheMarkFollowsTheReportThroughASave)
{
    StartupSandbox sandbox;
    const QString report = ReportToMark(sandbox, QStringLiteral("saved.rpt"));
    ASSERT_FALSE(report.isEmpty());
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->OpenReport(report));
    CDI_RptDoc* doc = nullptr;
    for (CDI_RptDoc* open : app->OpenDocuments()) {
        if (open->GetPathName() == report)
            doc = open;
    }
    ASSERT_NE(doc, nullptr);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(report).constData(), &before), 0);
    doc->SetPageTitle(0, QStringLiteral("保存过的页"));
    ASSERT_TRUE(doc->OnFileSave());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(report).constData(), &after), 0);
    ASSERT_NE(after.st_ino, before.st_ino) << "a save replaces the file";
    const QString hard = sandbox.Path(QStringLiteral("saved-link.rpt"));
    ASSERT_EQ(::link(QFile::encodeName(report).constData(), QFile::encodeName(hard).constData()), 0);
    EXPECT_TRUE(ReportOpenMarks(sandbox.StateFolder()).IsHeld(hard));
    CloseEveryReportOf(*app);
}

// A report's marks go when its window closes, unless another instance
// still holds them; the folder does not fill with one mark per report ever
// opened.
TEST(ReportOpenMarks, AReportsMarksGoWhenItCloses)
{
    StartupSandbox sandbox;
    const QString first = ReportToMark(sandbox, QStringLiteral("first.rpt"));
    const QString second = ReportToMark(sandbox, QStringLiteral("second.rpt"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->OpenReport(first));
    const QStringList firstMarks = MarkFilesOf(sandbox);
    EXPECT_EQ(firstMarks.size(), 2) << "by path and by file";
    SetMessageBoxHook([&sandbox](const MessageBoxRequest& request) {
        sandbox.messages.push_back(request);
        return IDYES_ANSWER;
    });
    std::shared_ptr<void> otherInstance = ReportOpenMarks(sandbox.StateFolder()).Claim(second);
    ASSERT_NE(otherInstance, nullptr);
    ASSERT_TRUE(app->OpenReport(second));
    EXPECT_EQ(MarkFilesOf(sandbox).size(), 4);

    CloseEveryReportOf(*app);
    EXPECT_TRUE(app->OpenDocuments().empty());
    EXPECT_FALSE(ReportOpenMarks(sandbox.StateFolder()).IsHeld(first));
    EXPECT_TRUE(ReportOpenMarks(sandbox.StateFolder()).IsHeld(second)) << "the other instance holds it still";
    EXPECT_EQ(MarkFilesOf(sandbox).size(), 2);
    otherInstance.reset();
    EXPECT_TRUE(MarkFilesOf(sandbox).isEmpty());
}

// When no mark can be made, the program says so once, naming the folder,
// and opens the report all the same.
TEST(ReportOpenMarks, AMarkThatCannotBeTakenIsSaidOnce)
{
    struct Case {
        const char* name;
        std::function<void(const QString& marks)> block;
        bool asRoot; // blocks the superuser too
    };
    const Case cases[] = {
        {"a plain file in place of the folder",
         [](const QString& marks) {
             QFile file(marks);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         true},
        {"a folder the user may not write",
         [](const QString& marks) {
             ASSERT_TRUE(QDir().mkpath(marks));
             ASSERT_EQ(::chmod(QFile::encodeName(marks).constData(), 0500), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.asRoot && ::geteuid() == 0)
            continue;
        StartupSandbox sandbox;
        const QString marks = sandbox.StateFolder() + QStringLiteral("/open");
        ASSERT_TRUE(QDir().mkpath(sandbox.StateFolder()));
        c.block(marks);
        const QString first = ReportToMark(sandbox, QStringLiteral("a.rpt"));
        const QString second = ReportToMark(sandbox, QStringLiteral("b.rpt"));
        const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->OpenReport(first));
        ASSERT_TRUE(app->OpenReport(second));
        ASSERT_EQ(sandbox.Shown(res::IDS_OPEN_MARK_FAILED), 1);
        for (const MessageBoxRequest& m : sandbox.messages) {
            if (m.stringId == res::IDS_OPEN_MARK_FAILED) {
                EXPECT_TRUE(m.text.contains(marks)) << m.text.toStdString();
                EXPECT_TRUE(m.text.contains(first)) << m.text.toStdString();
            }
        }
        CloseEveryReportOf(*app);
        ::chmod(QFile::encodeName(marks).constData(), 0700);
    }
}
