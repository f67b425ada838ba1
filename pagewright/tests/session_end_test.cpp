// The end of a session: SIGTERM and SIGHUP keep unsaved work in recovery
// copies and never write the user's file (also with "save the changes?"
// open, which such an end never answers); the next start offers the copies;
// a logout asks as the exit command asks. Another instance's open report is
// said at open, and a killed save's leftovers go at the next start.
#include "child_program.h"
#include "test_path.h"
#include "test_support.h"

#include "recovery_copies.h"
#include "report_open_marks.h"
#include "resource_ids.h"
#include "string_table.h"

#include "document/rpt_doc.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString NewTemplate() { return suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA "/template/NewTemp.rpt"); }

// A report named name in the sandbox (a copy of the empty template).
QString SandboxReport(const StartupSandbox& sandbox, const char* name)
{
    const QString report = sandbox.Path(QString::fromLatin1(name));
    return QFile::copy(NewTemplate(), report) ? report : QString();
}

// Answers the questions of a start: each string id its answer, the rest OK.
void AnswerWith(StartupSandbox& sandbox, std::map<int, int> answers)
{
    SetMessageBoxHook([&sandbox, answers = std::move(answers)](const MessageBoxRequest& request) {
        sandbox.messages.push_back(request);
        const auto it = answers.find(request.stringId);
        return it != answers.end() ? it->second : IDOK_ANSWER;
    });
}

} // namespace

// The child edits its report (and, in one mode, is closing it, the question
// open) when the signal comes: the report on disk keeps its bytes, and the
// recovery copy, restored at the next start, holds the edits as an unsaved
// report named after the original. A report saved before the signal has no
// copy.
TEST(SessionEnd, ASignalKeepsTheEditsInARecoveryCopyAndNeverWritesTheReport)
{
    EnsureQApplication();
    struct Case {
        int signalNumber;
        const char* mode;
    };
    for (const Case c : {Case{SIGTERM, "edited"}, Case{SIGHUP, "edited"}, Case{SIGTERM, "asking"},
                         Case{SIGHUP, "asking"}, Case{SIGTERM, "saved"}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.signalNumber);
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_SESSION_END_CHILD));
        program.Environment().insert(QStringLiteral("XDG_STATE_HOME"), program.Path(QStringLiteral("state")));
        const QString report = program.Path(QStringLiteral("home/k_rename.rpt"));
        ASSERT_TRUE(QFile::copy(NewTemplate(), report));
        const QByteArray original = FileBytes(report);
        program.Start({QString::fromLatin1(c.mode), suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA), report},
                      QProcess::SeparateChannels);
        QByteArray said;
        ASSERT_TRUE(program.WaitUntil([&] {
            said += program.Process().readAllStandardOutput();
            return said.contains('\n');
        })) << program.Process().readAllStandardError().toStdString();
        program.Signal(c.signalNumber);
        ASSERT_TRUE(program.WaitForExit());
        EXPECT_TRUE(program.EndedNormallyWith(128 + c.signalNumber))
            << program.Process().readAllStandardError().toStdString();

        const RecoveryCopies copies(program.Path(QStringLiteral("state/kestrelworksA")));
        if (QByteArray(c.mode) == "saved") {
            EXPECT_NE(FileBytes(report), original);
            EXPECT_TRUE(copies.List().empty());
            continue;
        }
        EXPECT_EQ(FileBytes(report), original);
        ASSERT_EQ(copies.List().size(), 1u);
        EXPECT_EQ(copies.List().front().original, report);

        // The next start offers it; restored, it is the edited report,
        // unsaved, named after the original, and the copy is gone.
        StartupSandbox sandbox;
        AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDYES_ANSWER}});
        StartupOptions options = sandbox.Options();
        options.stateFolder = copies.Folder().chopped(QStringLiteral("/recovery").size());
        const std::unique_ptr<CDI_RptApp> app = sandbox.Start(options);
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), 1);
        EXPECT_TRUE(sandbox.messages.front().text.contains(report));
        ASSERT_EQ(app->OpenDocuments().size(), 1u); // in place of a new report
        CDI_RptDoc& doc = *app->OpenDocuments().front();
        EXPECT_EQ(doc.GetPageTitle(0), QStringLiteral("编辑过的页"));
        EXPECT_EQ(doc.GetBackColor(), 0x00C0FFu);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(doc.GetPathName().isEmpty());
        EXPECT_EQ(doc.GetTitle(), QStringLiteral("k_rename"));
        EXPECT_EQ(doc.GetProposedPath(), report);
        EXPECT_TRUE(copies.List().empty());
        EXPECT_EQ(FileBytes(report), original);
    }
}

// Offered at a start: "no" discards the copy; a question not answered
// (ended by a signal: Cancel) keeps it for the next start.
TEST(SessionEnd, ARecoveryCopyDiscardedGoesAndOneNotAnsweredStays)
{
    StartupSandbox sandbox;
    const RecoveryCopies copies(sandbox.StateFolder());
    {
        DocumentEnvironment env;
        CDI_RptDoc edited(&env);
        ASSERT_TRUE(edited.OnNewDocument());
        edited.SetTitle(QStringLiteral("Survey"));
        edited.SetPageTitle(0, QStringLiteral("unsaved"));
        RecoveryCopies writer(sandbox.StateFolder());
        ASSERT_TRUE(writer.Write(edited));
    }
    for (const int answer : {IDCANCEL_ANSWER, IDNO_ANSWER}) {
        sandbox.messages.clear();
        AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, answer}});
        const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), 1);
        EXPECT_TRUE(sandbox.messages.front().text.contains(QStringLiteral("Survey")));
        // A new report, as at any start.
        ASSERT_EQ(app->OpenDocuments().size(), 1u);
        EXPECT_NE(app->OpenDocuments().front()->GetPageTitle(0), QStringLiteral("unsaved"));
        EXPECT_EQ(copies.List().size(), answer == IDNO_ANSWER ? 0u : 1u) << answer;
    }
}

// A logout asks about each report with unsaved work as the exit command
// does: a cancel keeps the session from ending and writes nothing; a
// session that allows no question gets recovery copies.
TEST(SessionEnd, ALogoutAsksAndACancelCancelsIt)
{
    StartupSandbox sandbox;
    const QString report = SandboxReport(sandbox, "r.rpt");
    ASSERT_FALSE(report.isEmpty());
    const QByteArray original = FileBytes(report);
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->OpenReport(report));
    CDI_RptDoc* doc = nullptr;
    for (CDI_RptDoc* open : app->OpenDocuments())
        doc = open->GetPathName() == report ? open : doc;
    ASSERT_NE(doc, nullptr);
    doc->SetPageTitle(0, QStringLiteral("logout"));

    sandbox.saveAnswer = IDCANCEL_ANSWER;
    sandbox.messages.clear();
    EXPECT_FALSE(app->CommitSessionData(true));
    EXPECT_EQ(sandbox.Shown(doc_string::kAskToSave), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FileBytes(report), original);

    sandbox.saveAnswer = IDNO_ANSWER;
    EXPECT_TRUE(app->CommitSessionData(true));
    EXPECT_EQ(FileBytes(report), original);
    EXPECT_TRUE(app->GetRecoveryCopies().List().empty());

    sandbox.messages.clear();
    EXPECT_TRUE(app->CommitSessionData(false));
    EXPECT_TRUE(sandbox.messages.empty());
    EXPECT_EQ(FileBytes(report), original);
    ASSERT_EQ(app->GetRecoveryCopies().List().size(), 1u);
    EXPECT_EQ(app->GetRecoveryCopies().List().front().original, report);
}

// A report another instance of the user holds open is said at open; the
// user may open it anyway, and then holds it too. A report's mark goes with
// the last window that has it as its file.
TEST(SessionEnd, OpeningAReportAnotherInstanceHoldsSaysSo)
{
    StartupSandbox sandbox;
    const QString report = SandboxReport(sandbox, "shared.rpt");
    ASSERT_FALSE(report.isEmpty());
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    const std::size_t before = app->OpenDocuments().size();

    const ReportOpenMarks otherInstance(sandbox.StateFolder());
    std::shared_ptr<void> held = otherInstance.Claim(report);
    ASSERT_NE(held, nullptr);
    for (const int answer : {IDNO_ANSWER, IDYES_ANSWER}) {
        sandbox.messages.clear();
        AnswerWith(sandbox, {{res::IDS_OPEN_ELSEWHERE, answer}});
        EXPECT_EQ(app->OpenReport(report), answer == IDYES_ANSWER);
        ASSERT_EQ(sandbox.Shown(res::IDS_OPEN_ELSEWHERE), 1);
        EXPECT_TRUE(sandbox.messages.front().text.contains(report));
        EXPECT_EQ(app->OpenDocuments().size(), before + (answer == IDYES_ANSWER ? 1 : 0));
    }
    // This instance holds it now too: a third one would be told.
    held.reset();
    EXPECT_TRUE(ReportOpenMarks(sandbox.StateFolder()).IsHeld(report));
    for (CDI_RptDoc* doc : app->OpenDocuments()) {
        if (doc->GetPathName() == report)
            doc->SetPathName(sandbox.Path(QStringLiteral("elsewhere.rpt")), false);
    }
    EXPECT_FALSE(ReportOpenMarks(sandbox.StateFolder()).IsHeld(report));
}

// A save killed before its rename left the whole new copy beside a report
// of the recent list: the next start removes it.
TEST(SessionEnd, TheNextStartRemovesAKilledSavesLeftoversOfRecentReports)
{
    StartupSandbox sandbox;
    const QString report = SandboxReport(sandbox, "k_rename.rpt");
    ASSERT_FALSE(report.isEmpty());
    {
        const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->OpenReport(report)); // into the recent list
    }
    const QString leftover = report + QStringLiteral(".RPYjFE");
    const QString mine = report + QStringLiteral(".backup");
    ASSERT_TRUE(QFile::copy(report, leftover));
    ASSERT_TRUE(QFile::copy(report, mine));
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(report));
}
