// The end of a session: SIGTERM, SIGHUP and SIGINT keep unsaved work in
// recovery copies and never write the user's file (also with "save the
// changes?" open, which such an end never answers); a copy the state folder
// cannot take goes to a second place; programs ended at once never share a
// copy's name; the next start offers the copies, several in one list, and a
// damaged one by its report's name; a logout asks as the exit command asks.
// A print or an export under way when the signal, a close or a save comes
// loses nothing.
// Another instance's open report is said at open, and a killed save's
// leftovers go at the next start.
#include "answer_when_shown.h"
#include "child_program.h"
#include "every_object_report.h"
#include "test_path.h"
#include "test_support.h"

#include "main_frame.h"
#include "recovery_copies.h"
#include "recovery_dlg.h"
#include "report_open_marks.h"
#include "resource_ids.h"
#include "rpt_template.h"
#include "string_table.h"

#include "content/draw_table.h"
#include "content/draw_text.h"
#include "content/text_format_ops.h"
#include "content/table_objects.h"
#include "content/text_objects.h"
#include "document/rpt_doc.h"
#include "platform/file_names.h"

#include "foreign_names_cleanup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>
#include <map>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A report named name in the sandbox that a start has opened: one of the
// recent reports; empty when it could not be made so.
QString RecentReport(StartupSandbox& sandbox, const char* name)
{
    const QString report = SandboxReport(sandbox, name);
    if (report.isEmpty())
        return {};
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    return app != nullptr && app->OpenReport(report) ? report : QString();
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

// The folders a child program's copies go to when its state folder and the
// report's folder take none: its temporary folder's and runtime folder's.
QStringList ChildSpares(const suite::test::ChildProgram& program)
{
    return {program.Path(QStringLiteral("tmp/kestrelworksA-recovery-%1").arg(::geteuid())),
            program.Path(QStringLiteral("runtime/kestrelworksA-recovery"))};
}

// A recovery copy of an unsaved report titled title whose first page is
// titled so too, made from the file original (none when empty).
RecoveryCopies::Written WriteCopy(RecoveryCopies& copies, const QString& title, const QString& original = {})
{
    DocumentEnvironment env;
    CDI_RptDoc doc(&env);
    if (!doc.OnNewDocument())
        return {};
    doc.SetTitle(title);
    doc.SetPageTitle(0, title);
    doc.SetProposedPath(original);
    return copies.Write(doc);
}

// A copy cut short, as a full disk or a kill in the middle leaves it.
bool Damage(const QString& report)
{
    QFile file(report);
    return file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2);
}

// The session-end child started in mode on report; true once it has said
// until on its standard output (all it said so far in said).
bool StartInMode(suite::test::ChildProgram& program, const char* mode, const QString& report, const char* until,
                 QByteArray& said)
{
    program.Start({QString::fromLatin1(mode), suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA), report},
                  suite::test::ChildProgram::Errors::Kept);
    return program.WaitUntil([&] {
        said += program.Process().ReadAllOutput();
        return said.contains(until);
    });
}

// A start that finds the copies the child left and restores them.
std::unique_ptr<CDI_RptApp> RestoreTheChildsCopies(StartupSandbox& sandbox, const RecoveryCopies& copies,
                                                   const suite::test::ChildProgram& program)
{
    AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDYES_ANSWER}});
    StartupOptions options = sandbox.Options();
    options.stateFolder = copies.Folder().chopped(QStringLiteral("/recovery").size());
    options.spareRecoveryFolders = ChildSpares(program);
    return sandbox.Start(options);
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// A start whose list of recovery copies answer handles (a list left open
// is cancelled), looked for while the start waits in it.
std::unique_ptr<CDI_RptApp> StartAnsweringTheList(StartupSandbox& sandbox, StartupOptions options,
                                                  const std::function<void(CRecoveryDlg*)>& answer)
{
    // The timer goes with the start, whatever the start shows.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CRecoveryDlg*>(QApplication::activeModalWidget());
        if (dlg == nullptr)
            return;
        poll.stop();
        answer(dlg);
        if (dlg->isVisible()) // a check failed part way
            dlg->ClickButton(CDialog::kIdCancel);
    });
    poll.start();
    return sandbox.Start(std::move(options));
}

} // namespace

// The child edits its report (and, in one mode, is closing it, the question
// open; in another, is typing into a text box) when the signal comes: the report on disk keeps its bytes, and the
// recovery copy, restored at the next start, holds the edits as an unsaved
// report named after the original. A report saved before the signal has no
// copy.
TEST(SessionEnd, ASignalKeepsTheEditsInARecoveryCopyAndNeverWritesTheReport)
{
    EnsureQApplication();
    struct Case {
        int signalNumber;
        const char* mode;
        bool blocked; // a plain file where the recovery folder would be
    };
    for (const Case c : {Case{SIGTERM, "edited", false}, Case{SIGHUP, "edited", false},
                         Case{SIGINT, "edited", false}, Case{SIGTERM, "asking", false},
                         Case{SIGHUP, "asking", false}, Case{SIGINT, "asking", false},
                         Case{SIGTERM, "saved", false}, Case{SIGINT, "edited", true},
                         Case{SIGTERM, "typing", false}, Case{SIGHUP, "typing", false}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.signalNumber << (c.blocked ? " blocked" : ""));
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_SESSION_END_CHILD));
        program.Environment().insert(QStringLiteral("XDG_STATE_HOME"), program.Path(QStringLiteral("state")));
        const QString report = program.Path(QStringLiteral("home/k_rename.rpt"));
        ASSERT_TRUE(QFile::copy(NewTemplate(), report));
        if (c.blocked) {
            ASSERT_TRUE(WriteFile(program.Path(QStringLiteral("state/kestrelworksA/recovery")), "not a folder"));
        }
        const QByteArray original = FileBytes(report);
        QByteArray said;
        ASSERT_TRUE(StartInMode(program, c.mode, report, "\n", said))
            << program.Process().ReadAllErrors().toStdString();
        program.Signal(c.signalNumber);
        ASSERT_TRUE(program.WaitForExit());
        const QString errors = QString::fromUtf8(program.Process().ReadAllErrors());
        EXPECT_TRUE(program.EndedNormallyWith(128 + c.signalNumber)) << errors.toStdString();

        const RecoveryCopies copies(program.Path(QStringLiteral("state/kestrelworksA")), ChildSpares(program));
        if (QByteArray(c.mode) == "saved") {
            EXPECT_NE(FileBytes(report), original);
            EXPECT_TRUE(copies.List().empty());
            continue;
        }
        EXPECT_EQ(FileBytes(report), original);
        ASSERT_EQ(copies.List().size(), 1u);
        const RecoveryCopies::Copy kept = copies.List().front();
        EXPECT_EQ(kept.original, report);
        // Blocked, the copy lies beside the report, and the program said so.
        const QString folder = c.blocked ? QFileInfo(report).absolutePath() : copies.Folder();
        EXPECT_EQ(QFileInfo(kept.report).absolutePath(), folder);
        EXPECT_EQ(kept.elsewhere, c.blocked);
        EXPECT_EQ(errors.contains(kept.report), c.blocked) << errors.toStdString();

        // The next start offers it (saying where it is when that is not the
        // usual place); restored, it is the edited report, unsaved, named
        // after the original, and the copy stays until that work is saved.
        StartupSandbox sandbox;
        RegisterTextObjects(DrawClassRegistry::Standard());
        const std::unique_ptr<CDI_RptApp> app = RestoreTheChildsCopies(sandbox, copies, program);
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), 1);
        EXPECT_TRUE(sandbox.messages.front().text.contains(report));
        EXPECT_EQ(sandbox.messages.front().text.contains(Native(folder) + QLatin1Char('\n')), c.blocked);
        ASSERT_EQ(app->OpenDocuments().size(), 1u); // in place of a new report
        CDI_RptDoc& doc = *app->OpenDocuments().front();
        EXPECT_EQ(doc.GetPageTitle(0), QStringLiteral("编辑过的页"));
        EXPECT_EQ(doc.GetBackColor(), 0x00C0FFu);
        if (QByteArray(c.mode) == "typing") {
            // What was in the open editor only is in its text box.
            const CDrawText* box = nullptr;
            for (CDrawObj* obj : doc.GetObjects())
                if (auto* text = dynamic_cast<const CDrawText*>(obj))
                    box = text;
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(rich_text::StorePlainText(box->textStore), QStringLiteral("现场签名 A1"));
        }
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(doc.GetPathName().isEmpty());
        EXPECT_EQ(doc.GetTitle(), QStringLiteral("k_rename"));
        EXPECT_EQ(doc.GetProposedPath(), report);
        EXPECT_EQ(copies.List().size(), 1u);
        EXPECT_EQ(FileBytes(report), original);
        ASSERT_TRUE(doc.OnSaveDocument(report));
        EXPECT_TRUE(copies.List().empty());
    }
}

namespace session_end_typing {

const QString kTyped = QStringLiteral("现场签名 A1");

// An object kind edited in place, as the child makes and types into it, and
// its text in a report read back.
struct Editor {
    const char* kind;
    std::function<QString(const CDI_RptDoc&)> text;
};

const CDrawObj* FirstOf(const CDI_RptDoc& doc, const DrawClass& kind)
{
    for (CDrawObj* obj : doc.GetObjects())
        if (obj->IsKindOf(kind))
            return obj;
    return nullptr;
}

QString TextOfBox(const CDI_RptDoc& doc) { return PlainTextOf(FirstOf(doc, CDrawText::kClass)); }

QString TextOfCell(const CDI_RptDoc& doc)
{
    const auto* table = dynamic_cast<const CDrawTable*>(FirstOf(doc, CDrawTable::kClass));
    return table != nullptr ? PlainTextOf(table->Cell(0, 0)) : QStringLiteral("<no table>");
}

// The text of a PDF's pages without blanks (pdftotext spaces characters by
// their places).
QString PdfText(const QString& pdf)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        return QStringLiteral("<no pdftotext>");
    const suite::test::RunResult r = suite::test::RunProgram(program, {pdf, QStringLiteral("-")});
    return QString::fromUtf8(r.out).remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace session_end_typing

// Text typed into an editor open in place (a text box, a table's cell) is in
// what ends the typing, whichever ends it: a signal's recovery copy (the
// report on disk untouched), a save, the window closed with saving (no copy
// then), a print (the page printed, and the copy of the signal after it).
TEST(SessionEnd, WhatIsTypedInPlaceIsInWhateverEndsTheTyping)
{
    using namespace session_end_typing;
    EnsureQApplication();
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    const std::vector<Editor> editors = {{"box", TextOfBox}, {"cell", TextOfCell}};
    struct End {
        const char* then;  // what the child does after the typing ("" none)
        int signalNumber;  // what ends the child then
        bool saved;        // the report file holds the typing, no copy left
        bool printed;      // REPORT.pdf holds the typing
    };
    const std::vector<End> ends = {
        {"", SIGTERM, false, false},    {"", SIGHUP, false, false},    {"save", SIGTERM, true, false},
        {"close", SIGTERM, true, false}, {"print", SIGHUP, false, true},
    };
    for (const Editor& editor : editors) {
        for (const End& end : ends) {
            SCOPED_TRACE(testing::Message() << editor.kind << " " << end.then << " " << end.signalNumber);
            suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_SESSION_END_CHILD));
            program.Environment().insert(QStringLiteral("XDG_STATE_HOME"), program.Path(QStringLiteral("state")));
            const QString report = program.Path(QStringLiteral("home/signed.rpt"));
            ASSERT_TRUE(QFile::copy(NewTemplate(), report));
            const QByteArray original = FileBytes(report);
            QString mode = QStringLiteral("typing+") + QString::fromLatin1(editor.kind);
            if (*end.then != 0)
                mode += u'/' + QString::fromLatin1(end.then);
            const QByteArray until = *end.then != 0 ? QByteArray("done ") + end.then + '\n' : QByteArray("ready\n");
            QByteArray said;
            ASSERT_TRUE(StartInMode(program, qPrintable(mode), report, until.constData(), said))
                << said.toStdString() << program.Process().ReadAllErrors().toStdString();
            ASSERT_TRUE(said.startsWith("ready\n")) << said.toStdString();
            program.Signal(end.signalNumber);
            ASSERT_TRUE(program.WaitForExit());
            const QString errors = QString::fromUtf8(program.Process().ReadAllErrors());
            EXPECT_TRUE(program.EndedNormallyWith(128 + end.signalNumber)) << errors.toStdString();

            const RecoveryCopies copies(program.Path(QStringLiteral("state/kestrelworksA")), ChildSpares(program));
            if (end.saved) {
                EXPECT_TRUE(copies.List().empty());
                CDI_RptDoc saved;
                ASSERT_TRUE(saved.OnOpenDocument(report));
                EXPECT_EQ(editor.text(saved), kTyped);
                continue;
            }
            EXPECT_EQ(FileBytes(report), original);
            if (end.printed) {
                EXPECT_EQ(PdfText(report + QStringLiteral(".pdf")).count(QString(kTyped).remove(u' ')), 1);
            }
            ASSERT_EQ(copies.List().size(), 1u) << said.toStdString();
            CDI_RptDoc kept;
            ASSERT_TRUE(kept.OnOpenDocument(copies.List().front().report));
            EXPECT_EQ(editor.text(kept), kTyped);
        }
    }
}

// The signal comes while the report prints or exports on another thread
// (its window answering meanwhile): the recovery copy holds every page and
// the edits, the report on disk keeps its bytes, the file an earlier print
// or export wrote under the output's name keeps its own, nothing partial is
// left beside it, and the program ends as
// the signal asks once the work has stopped, with nothing read or written
// under the work's feet (the sanitizers watch the child). What else may
// come meanwhile loses nothing either: the report's window or the
// program's closed leaves them open until the work is done (its file
// whole), and the signal after it keeps the edits; a save waits for the
// work and writes every page, and the program then ends without a copy.
TEST(SessionEnd, WhatComesWhileTheReportPrintsOrExportsKeepsItsWork)
{
    EnsureQApplication();
    QTemporaryDir dir;
    QString every;
    int pages = 0;
    {
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        const EveryObjectReport report(f, dir);
        every = report.path;
        pages = report.pages;
    }
    struct Case {
        int signalNumber;
        const char* mode;
        const char* during; // empty: the signal itself comes during the work
    };
    for (const Case c : {Case{SIGTERM, "printing", ""}, Case{SIGHUP, "exporting", ""},
                         Case{SIGINT, "printing", "close-report"}, Case{SIGTERM, "exporting", "close-program"},
                         Case{SIGTERM, "printing", "save"}, Case{SIGHUP, "exporting", "save"}}) {
        const QByteArray during(c.during);
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.signalNumber << " " << c.during);
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_SESSION_END_CHILD));
        program.Environment().insert(QStringLiteral("XDG_STATE_HOME"), program.Path(QStringLiteral("state")));
        const QString report = program.Path(QStringLiteral("home/every.rpt"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(report).absolutePath()));
        ASSERT_TRUE(QFile::copy(every, report));
        const QByteArray original = FileBytes(report);
        // The file an earlier print or export left under the name.
        const QString output = report + (c.mode == QLatin1String("printing") ? QStringLiteral(".pdf") : QStringLiteral(".docx"));
        const QByteArray earlier = "the earlier output\n";
        {
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(earlier), earlier.size());
        }
        const QDir home(QFileInfo(report).absolutePath());
        const QStringList entries = home.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString mode = QString::fromLatin1(c.mode) + (during.isEmpty() ? QString() : u'+' + QString::fromLatin1(during));
        QByteArray said;
        // The work is under way; or, with something coming during it, done.
        const char* const until = during.isEmpty() ? c.mode : "\nopen ";
        ASSERT_TRUE(StartInMode(program, qPrintable(mode), report, until, said))
            << said.toStdString() << program.Process().ReadAllErrors().toStdString();
        if (!during.isEmpty()) {
            const QByteArray lines = '\n' + said;
            EXPECT_TRUE(lines.contains(during == "save" ? "\nsaved\n" : "\nclosed\n")) << said.toStdString();
            EXPECT_TRUE(lines.contains(QByteArray(c.mode) == "printing" ? "\nprinted 1\n" : "\nexported 1\n"))
                << said.toStdString();
            // The report stays open, unsaved work and all.
            EXPECT_TRUE(lines.contains(during == "save" ? "\nopen 1 modified 0\n" : "\nopen 1 modified 1\n"))
                << said.toStdString();
            // The file the work wrote is whole: every page of the print.
            const QByteArray written = FileBytes(output);
            if (QByteArray(c.mode) == "printing")
                EXPECT_EQ(written.count("/Type /Page\n"), pages * 13);
            else
                EXPECT_TRUE(written.startsWith("PK")) << written.size();
        }
        program.Signal(c.signalNumber);
        ASSERT_TRUE(program.WaitForExit());
        said += program.Process().ReadAllOutput();
        const QString errors = QString::fromUtf8(program.Process().ReadAllErrors());
        EXPECT_TRUE(program.EndedNormallyWith(128 + c.signalNumber)) << errors.toStdString();
        // Neither a part of the new output under the name nor its scratch
        // file beside it: the earlier file stays until the work is whole.
        if (during.isEmpty()) {
            EXPECT_EQ(FileBytes(output), earlier);
        }
        EXPECT_EQ(home.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), entries);

        // The edits and every page: in the report saved, else in the copy.
        const RecoveryCopies copies(program.Path(QStringLiteral("state/kestrelworksA")), ChildSpares(program));
        StartupSandbox sandbox;
        std::unique_ptr<CDI_RptApp> app;
        if (during == "save") {
            EXPECT_TRUE(copies.List().empty());
            StartupOptions options = sandbox.Options();
            options.arguments = {report};
            app = sandbox.Start(options);
            ASSERT_NE(app, nullptr);
        } else {
            EXPECT_EQ(FileBytes(report), original);
            ASSERT_EQ(copies.List().size(), 1u) << said.toStdString();
            app = RestoreTheChildsCopies(sandbox, copies, program);
            ASSERT_NE(app, nullptr);
        }
        ASSERT_EQ(app->OpenDocuments().size(), 1u);
        const CDI_RptDoc& doc = *app->OpenDocuments().front();
        EXPECT_EQ(doc.GetPageTitle(0), QStringLiteral("编辑过的页"));
        EXPECT_EQ(doc.GetBackColor(), 0x00C0FFu);
        EXPECT_EQ(doc.GetPageCount(), pages * 13);
    }
}

// A restored report keeps its copy while its work is held nowhere else: a
// program killed then still finds it at the next start. The copy goes when
// the work is saved, written into a newer copy (a signal), or let go (the
// report closed without saving); a report not restored leaves copies alone.
TEST(SessionEnd, ARestoredReportKeepsItsCopyUntilItsWorkIsKeptOrLetGo)
{
    enum class End { Killed, Saved, NewerCopy, ClosedWithoutSaving };
    for (const End end : {End::Killed, End::Saved, End::NewerCopy, End::ClosedWithoutSaving}) {
        SCOPED_TRACE(int(end));
        StartupSandbox sandbox;
        const RecoveryCopies copies(sandbox.StateFolder() + QStringLiteral("/kestrelworksA"),
                                    QStringList{sandbox.SpareFolder()});
        {
            RecoveryCopies writer(copies.Folder().chopped(QStringLiteral("/recovery").size()),
                                  QStringList{sandbox.SpareFolder()});
            ASSERT_TRUE(WriteCopy(writer, QStringLiteral("Survey")));
        }
        ASSERT_EQ(copies.List().size(), 1u);
        const QString first = copies.List().front().report;
        StartupOptions options = sandbox.Options();
        options.stateFolder = copies.Folder().chopped(QStringLiteral("/recovery").size());
        options.spareRecoveryFolders = QStringList{sandbox.SpareFolder()};
        {
            AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDYES_ANSWER}, {doc_string::kAskToSave, IDNO_ANSWER}});
            const std::unique_ptr<CDI_RptApp> app = sandbox.Start(options);
            ASSERT_NE(app, nullptr);
            ASSERT_EQ(app->OpenDocuments().size(), 1u);
            CDI_RptDoc& doc = *app->OpenDocuments().front();
            ASSERT_EQ(doc.GetPageTitle(0), QStringLiteral("Survey"));
            ASSERT_EQ(copies.List().size(), 1u) << "kept while the work is only in the window";
            switch (end) {
            case End::Killed:
                break;
            case End::Saved:
                ASSERT_TRUE(doc.OnSaveDocument(sandbox.Path(QStringLiteral("survey.rpt"))));
                break;
            case End::NewerCopy:
                doc.SetPageTitle(0, QStringLiteral("Survey, later"));
                EXPECT_EQ(app->WriteRecoveryCopies(), 1);
                break;
            case End::ClosedWithoutSaving:
                EXPECT_TRUE(doc.SaveModified());
                break;
            }
        }
        const std::vector<RecoveryCopies::Copy> left = copies.List();
        switch (end) {
        case End::Killed:
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.front().report, first);
            break;
        case End::NewerCopy: {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_NE(left.front().report, first);
            DocumentEnvironment env;
            CDI_RptDoc reread(&env);
            ASSERT_TRUE(reread.OpenRecoveryCopy(left.front().report));
            EXPECT_EQ(reread.GetPageTitle(0), QStringLiteral("Survey, later"));
            break;
        }
        case End::Saved:
        case End::ClosedWithoutSaving:
            EXPECT_TRUE(left.empty());
            break;
        }
    }
}

// Offered at a start: "no" discards the copy; a question not answered
// (ended by a signal: Cancel) keeps it for the next start.
TEST(SessionEnd, ARecoveryCopyDiscardedGoesAndOneNotAnsweredStays)
{
    StartupSandbox sandbox;
    const RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
    {
        DocumentEnvironment env;
        CDI_RptDoc edited(&env);
        ASSERT_TRUE(edited.OnNewDocument());
        edited.SetTitle(QStringLiteral("Survey"));
        edited.SetPageTitle(0, QStringLiteral("unsaved"));
        RecoveryCopies writer(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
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

// A report restored from its recovery copy is that report with the work the
// ended session had not saved. Named again (on the command line of the
// start that offers the copy, by File > Open, from the recent list or
// dropped), its restored window comes to the front: no second window of the
// older file under the same title. Another instance opening the file is
// told it is open here. A copy discarded leaves the file to open as it is.
TEST(SessionEnd, AReportRestoredFromItsCopyIsTheOneOpenedHoweverItIsNamed)
{
    enum class Way { kCommandLine, kFileOpen, kRecent, kDrop };
    const std::pair<Way, const char*> ways[] = {
        {Way::kCommandLine, "command line"}, {Way::kFileOpen, "File > Open"}, {Way::kRecent, "recent list"}, {Way::kDrop, "drop"}};
    for (const auto& [way, wayName] : ways) {
        for (const int answer : {IDYES_ANSWER, IDNO_ANSWER}) {
            SCOPED_TRACE(std::string(wayName) + (answer == IDYES_ANSWER ? ", restored" : ", discarded"));
            StartupSandbox sandbox;
            const QString report = SandboxReport(sandbox, "survey.rpt");
            ASSERT_FALSE(report.isEmpty());
            {
                RecoveryCopies writer(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
                ASSERT_TRUE(WriteCopy(writer, QStringLiteral("survey"), report));
            }
            AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, answer}});
            StartupOptions options = sandbox.Options();
            if (way == Way::kCommandLine)
                options.arguments = QStringList{report};
            const std::unique_ptr<CDI_RptApp> app = sandbox.Start(options);
            ASSERT_NE(app, nullptr);
            ASSERT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), 1);
            switch (way) {
            case Way::kCommandLine:
                break;
            case Way::kFileOpen: // what the command does with the file chosen
                EXPECT_TRUE(app->GetDocTemplate()->OpenDocumentFile(report));
                break;
            case Way::kRecent:
                app->AddToRecentFileList(report);
                EXPECT_TRUE(app->OpenRecentFile(0));
                break;
            case Way::kDrop:
                ASSERT_TRUE(DropFiles(*app->GetMainFrame(), {report}));
                break;
            }
            QApplication::processEvents();
            int restored = 0;
            int fromFile = 0;
            for (const CDI_RptDoc* doc : app->OpenDocuments()) {
                restored += doc->GetPageTitle(0) == QStringLiteral("survey") ? 1 : 0;
                fromFile += doc->GetPathName() == report ? 1 : 0;
            }
            if (answer == IDYES_ANSWER) {
                EXPECT_EQ(app->OpenDocuments().size(), 1u);
                EXPECT_EQ(restored, 1);
                EXPECT_EQ(fromFile, 0);
                EXPECT_TRUE(ReportOpenMarks(sandbox.StateFolder()).IsHeld(report));
            } else {
                EXPECT_EQ(restored, 0);
                EXPECT_EQ(fromFile, 1);
            }
            EXPECT_EQ(sandbox.Shown(doc_string::kOpenFailed), 0);
            for (CDI_RptDoc* doc : app->OpenDocuments())
                doc->SetModifiedFlag(false);
        }
    }
}

// Two instances ended with the same report open leave two copies of it:
// both restored, their windows are told apart (the second by its copy's
// time), and the report named again comes to the front.
TEST(SessionEnd, TwoCopiesOfOneReportRestoredAreToldApart)
{
    StartupSandbox sandbox;
    const QString report = SandboxReport(sandbox, "survey.rpt");
    ASSERT_FALSE(report.isEmpty());
    {
        RecoveryCopies writer(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
        ASSERT_TRUE(WriteCopy(writer, QStringLiteral("survey"), report));
        ASSERT_TRUE(WriteCopy(writer, QStringLiteral("survey"), report));
    }
    StartupOptions options = sandbox.Options();
    options.arguments = QStringList{report};
    const std::unique_ptr<CDI_RptApp> app = StartAnsweringTheList(
        sandbox, options, [](CRecoveryDlg* dlg) { dlg->ClickButton(res::IDC_RECOVER_ALL); });
    ASSERT_NE(app, nullptr);
    QStringList titles;
    for (QMdiSubWindow* w : app->GetMainFrame()->GetMdiClient()->subWindowList())
        titles << w->windowTitle();
    ASSERT_EQ(titles.size(), 2) << titles.join(u',').toStdString();
    EXPECT_NE(titles[0], titles[1]);
    EXPECT_TRUE(titles.contains(QStringLiteral("survey"))) << titles.join(u',').toStdString();
    for (CDI_RptDoc* doc : app->OpenDocuments()) {
        EXPECT_EQ(doc->GetPageTitle(0), QStringLiteral("survey"));
        doc->SetModifiedFlag(false);
    }
}

// A save killed before its rename left the whole new copy beside a report
// of the recent list, a print or an export killed in the middle its scratch
// file in that folder: the next start removes them, and nothing of the
// user's.
TEST(SessionEnd, TheNextStartRemovesAKilledSavesLeftoversOfRecentReports)
{
    StartupSandbox sandbox;
    const QString report = RecentReport(sandbox, "k_rename.rpt");
    ASSERT_FALSE(report.isEmpty());
    const QString folder = QFileInfo(report).absolutePath() + QLatin1Char('/');
    const QStringList leftovers{report + QStringLiteral(".RPYjFE"), folder + QStringLiteral(".打印.pdf.DVFtgP.part.pdf"),
                                folder + QStringLiteral(".温度.xlsx.abcdef.part.xlsx")};
    const QStringList mine{report + QStringLiteral(".backup"), folder + QStringLiteral("打印.pdf"),
                           folder + QStringLiteral(".打印.pdf.DVFtgP.part.png")};
    for (const QString& file : leftovers + mine)
        ASSERT_TRUE(QFile::copy(report, file)) << file.toStdString();
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : mine)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(report));
}

// A copy's write killed before its rename left its new file in a recovery
// folder or beside a recent report: earlier versions named it "<file>.XXXXXX"
// (six letters), a scratch file is named as every other. The next start
// removes them; a file some running program holds open, the copies
// themselves and whatever else lies there stay.
TEST(SessionEnd, TheNextStartRemovesWhatKilledWritesOfCopiesLeft)
{
    StartupSandbox sandbox;
    const QString report = RecentReport(sandbox, "k_copy.rpt");
    ASSERT_FALSE(report.isEmpty());
    RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
    const QString own = copies.Folder() + QLatin1Char('/');
    const QString spare = copies.Spares().front() + QLatin1Char('/');
    const QString beside = QFileInfo(report).absolutePath() + QStringLiteral("/k_copy.recovery-20261213-000000-000-0");
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(spare));
    const QStringList leftovers{
        own + QStringLiteral("20261213-000000-000-0.rpt.RPYjFE"),
        own + QStringLiteral("20261213-000000-000-0.source.abcdef"),
        own + QStringLiteral(".20261213-000000-000-1.rpt.QwErTy.part.rpt"),
        spare + QStringLiteral("20261213-000000-000-2.rpt.ZYXWVU"),
        spare + QStringLiteral("0123abcd.where.mnOPqr"),
        beside + QStringLiteral(".rpt.XyZabc"),
        beside + QStringLiteral(".source.XyZabc"),
    };
    const QString held = own + QStringLiteral("20261213-000000-000-3.rpt.HeLdOp");
    const QStringList kept{
        held,
        own + QStringLiteral("20261213-000000-000-0.rpt.backup1"),
        own + QStringLiteral("notes.txt.abcdef"),
        QFileInfo(report).absolutePath() + QStringLiteral("/survey.rpt.abcdef"),
        QFileInfo(report).absolutePath() + QStringLiteral("/survey.source.abcdef"),
    };
    for (const QString& file : leftovers + kept)
        ASSERT_TRUE(QFile::copy(report, file)) << file.toStdString();
    QFile holding(held);
    ASSERT_TRUE(holding.open(QIODevice::ReadOnly));
    ASSERT_TRUE(WriteCopy(copies, QStringLiteral("whole")));
    {
        AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDCANCEL_ANSWER}});
        const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
        ASSERT_NE(app, nullptr);
    }
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    ASSERT_EQ(copies.List().size(), 1u);
    EXPECT_EQ(copies.List().front().title, QStringLiteral("whole"));
}

// Where the state folder takes no copy, the copy goes beside the report,
// else into the spare folder; the next start finds it there (by its note,
// or beside a recent report) and says where it is. Only when no place
// takes it is it lost, and then nothing half-written is left anywhere.
TEST(SessionEnd, ACopyTheRecoveryFolderCannotTakeGoesToASecondPlace)
{
    enum Where { kBeside, kSpare, kNowhere };
    struct Way {
        const char* name;
        bool saved;  // the report has a file (else it was never saved)
        Where where; // where its copy goes
        bool rootCanWrite; // the block is by permissions, which root passes
        std::function<void(StartupSandbox&, const QString& docs)> block;
    };
    const auto plainFile = [](const QString& path) { ASSERT_TRUE(WriteFile(path, "not a folder")); };
    const auto readOnly = [](const QString& path) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0500), 0);
    };
    const std::vector<Way> ways{
        {"a plain file in the recovery folder's place", true, kBeside, false,
         [&](StartupSandbox& sb, const QString&) { plainFile(sb.StateFolder() + QStringLiteral("/recovery")); }},
        {"a state folder not writable", true, kBeside, true,
         [&](StartupSandbox& sb, const QString&) { readOnly(sb.StateFolder()); }},
        {"a read-only home", true, kSpare, true,
         [&](StartupSandbox& sb, const QString& docs) {
             readOnly(sb.StateFolder());
             readOnly(docs);
         }},
        {"a report never saved", false, kSpare, false,
         [&](StartupSandbox& sb, const QString&) { plainFile(sb.StateFolder() + QStringLiteral("/recovery")); }},
        {"no note anywhere: found beside a recent report", true, kBeside, false,
         [&](StartupSandbox& sb, const QString&) {
             plainFile(sb.StateFolder() + QStringLiteral("/recovery"));
             plainFile(sb.SpareFolder());
         }},
        {"no place at all", false, kNowhere, false,
         [&](StartupSandbox& sb, const QString&) {
             plainFile(sb.StateFolder() + QStringLiteral("/recovery"));
             plainFile(sb.SpareFolder());
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (way.rootCanWrite && ::geteuid() == 0)
            continue; // root writes into read-only folders
        StartupSandbox sandbox;
        const QString docs = sandbox.Path(QStringLiteral("docs"));
        ASSERT_TRUE(QDir().mkpath(docs));
        const QString report = docs + QStringLiteral("/survey.rpt");
        ASSERT_TRUE(QFile::copy(NewTemplate(), report));
        std::unique_ptr<CDI_RptApp> app = sandbox.Start();
        ASSERT_NE(app, nullptr);
        if (way.saved) {
            ASSERT_TRUE(app->OpenReport(report));
        }
        CDI_RptDoc* doc = nullptr;
        for (CDI_RptDoc* open : app->OpenDocuments())
            doc = (open->GetPathName() == report) == way.saved ? open : doc;
        ASSERT_NE(doc, nullptr);
        const QString title = doc->GetTitle();
        doc->SetPageTitle(0, QStringLiteral("编辑过的页"));
        way.block(sandbox, docs);

        EXPECT_EQ(app->WriteRecoveryCopies(), way.where == kNowhere ? 0 : 1);
        app.reset();

        const RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
        // What the next start finds, the block still there (the report's
        // folder is a recent report's).
        const std::vector<RecoveryCopies::Copy> found = copies.List(QStringList{docs});
        if (way.where == kNowhere) {
            EXPECT_TRUE(found.empty());
            EXPECT_EQ(QDir(docs).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("survey.rpt")});
        } else {
            ASSERT_EQ(found.size(), 1u);
            const QString folder = way.where == kBeside ? docs : sandbox.SpareFolder();
            EXPECT_EQ(QFileInfo(found.front().report).absolutePath(), folder);
            EXPECT_TRUE(found.front().elsewhere);
            EXPECT_EQ(found.front().title, title);

            AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDYES_ANSWER}});
            app = sandbox.Start();
            ASSERT_NE(app, nullptr);
            ASSERT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), 1);
            const QString text = sandbox.messages.back().text;
            EXPECT_TRUE(text.contains(Native(folder) + QLatin1Char('\n'))) << text.toStdString();
            ASSERT_EQ(app->OpenDocuments().size(), 1u);
            EXPECT_EQ(app->OpenDocuments().front()->GetPageTitle(0), QStringLiteral("编辑过的页"));
            EXPECT_TRUE(app->OpenDocuments().front()->IsModified());
            // Found again until the restored work is saved; then gone, with
            // its note.
            EXPECT_EQ(copies.List(QStringList{docs}).size(), 1u);
            ASSERT_TRUE(app->OpenDocuments().front()->OnSaveDocument(sandbox.Path(QStringLiteral("saved.rpt"))));
            app.reset();
            EXPECT_TRUE(copies.List(QStringList{docs}).empty());
        }
        // What the user had stays as it was.
        EXPECT_EQ(FileBytes(report), FileBytes(NewTemplate()));
        for (const QString& folder : {sandbox.StateFolder(), docs})
            ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

// A report named in GBK bytes whose copy the recovery folder cannot take:
// the copy lies beside it under its name's bytes, the next start finds it
// (by its note, or beside the recent report when no note could be left)
// with the report's name, and discarding it leaves nothing behind.
TEST(SessionEnd, ACopyBesideAGbkNamedReportIsFoundAndDiscarded)
{
    for (const bool noted : {true, false}) {
        SCOPED_TRACE(noted ? "found by its note" : "found beside the recent report");
        StartupSandbox sandbox;
        const QString docs = sandbox.Path(QStringLiteral("docs"));
        ASSERT_TRUE(QDir().mkpath(docs));
        const suite::test::ForeignNamesCleanup cleanup(docs);
        const QString original = platform::DecodeFileName(QFile::encodeName(docs) + "/\xb1\xa8\xb8\xe6.rpt");
        ASSERT_TRUE(WriteFile(sandbox.StateFolder() + QStringLiteral("/recovery"), "not a folder"));
        if (!noted) {
            ASSERT_TRUE(WriteFile(sandbox.SpareFolder(), "not a folder"));
        }
        RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
        const RecoveryCopies::Written written = WriteCopy(copies, QStringLiteral("报告"), original);
        ASSERT_FALSE(written.report.isEmpty()) << written.refusals.toStdString();
        EXPECT_EQ(platform::EncodeFileName(QFileInfo(written.report).path()), QFile::encodeName(docs));
        EXPECT_TRUE(platform::EncodeFileName(QFileInfo(written.report).fileName()).startsWith("\xb1\xa8\xb8\xe6"));

        const std::vector<RecoveryCopies::Copy> found = copies.List(QStringList{docs});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(platform::EncodeFileName(found.front().original), platform::EncodeFileName(original));
        EXPECT_EQ(found.front().title, QStringLiteral("报告"));
        EXPECT_TRUE(found.front().elsewhere);
        copies.Discard(found.front());
        EXPECT_TRUE(copies.List(QStringList{docs}).empty());
        EXPECT_EQ(platform::FileNamesIn(docs), QStringList()) << "left beside the report";
    }
}

// A full disk: every write of the copy fails part way. Nothing half-written
// is left to be offered, and the call says no copy was kept.
TEST(SessionEnd, ACopyCutShortByAFullDiskLeavesNothingBehind)
{
    StartupSandbox sandbox;
    const QString docs = sandbox.Path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(docs));
    RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = before;
    full.rlim_cur = 512; // a copy's first block does not fit
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const RecoveryCopies::Written written = WriteCopy(copies, QStringLiteral("survey"), docs + QStringLiteral("/survey.rpt"));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(written.refusals.count(QLatin1Char('\n')), 2) << written.refusals.toStdString(); // three places
    EXPECT_TRUE(copies.List(QStringList{docs}).empty());
    for (const QString& folder : {copies.Folder(), docs, sandbox.SpareFolder()})
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty()) << folder.toStdString();
}

// Two programs ended at the same moment write their copies under the same
// stamp: each copy gets a name of its own, and none replaces another.
TEST(SessionEnd, TwoProgramsEndedAtOnceNeverShareACopysName)
{
    EnsureQApplication();
    constexpr int kCopies = 12;
    QTemporaryDir state;
    std::vector<std::unique_ptr<suite::test::ChildProgram>> programs;
    for (const char* tag : {"A", "B"}) {
        programs.push_back(std::make_unique<suite::test::ChildProgram>(suite::test::qTestPath(PAGEWRIGHT_SESSION_END_CHILD)));
        programs.back()->Start({QStringLiteral("copies"), state.path(), QString::fromLatin1(tag), QString::number(kCopies)},
                               suite::test::ChildProgram::Errors::Kept);
    }
    for (auto& program : programs)
        ASSERT_TRUE(program->WaitUntil([&] { return program->Process().CanReadLine(); }));
    for (auto& program : programs) {
        ASSERT_TRUE(program->Process().Write("go\n"));
    }
    for (auto& program : programs) {
        ASSERT_TRUE(program->WaitForExit());
        EXPECT_TRUE(program->EndedNormallyWith(0)) << program->Process().ReadAllErrors().toStdString();
    }
    const RecoveryCopies copies(state.path(), QStringList{});
    QSet<QString> titles;
    DocumentEnvironment env;
    for (const RecoveryCopies::Copy& copy : copies.List()) {
        CDI_RptDoc doc(&env);
        ASSERT_TRUE(doc.OnOpenDocument(copy.report)) << copy.report.toStdString();
        EXPECT_EQ(doc.GetPageTitle(0), copy.title); // the copy is the one its description names
        titles.insert(copy.title);
    }
    EXPECT_EQ(titles.size(), 2 * kCopies);
}

// A copy that does not open is named by the report it belongs to, never by
// the copy's own file, and is offered for discarding: yes, it goes; no, it
// stays for the next start.
TEST(SessionEnd, ADamagedCopyIsNamedByItsReportAndOfferedForDiscarding)
{
    for (const int answer : {IDYES_ANSWER, IDNO_ANSWER}) {
        SCOPED_TRACE(answer);
        StartupSandbox sandbox;
        RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
        const QString original = sandbox.Path(QStringLiteral("docs/survey.rpt"));
        const RecoveryCopies::Written written = WriteCopy(copies, QStringLiteral("survey"), original);
        ASSERT_TRUE(written);
        ASSERT_TRUE(Damage(written.report));
        AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDYES_ANSWER}, {res::IDS_RECOVERY_DAMAGED, answer}});
        const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(sandbox.Shown(doc_string::kOpenFailed), 0);
        ASSERT_EQ(sandbox.Shown(res::IDS_RECOVERY_DAMAGED), 1);
        for (const MessageBoxRequest& message : sandbox.messages) {
            EXPECT_FALSE(message.text.contains(QStringLiteral("/recovery/"))) << message.text.toStdString();
            if (message.stringId == res::IDS_RECOVERY_DAMAGED) {
                EXPECT_TRUE(message.text.contains(Native(original))) << message.text.toStdString();
            }
        }
        // The start goes on with a new report, as without the copy.
        EXPECT_EQ(app->OpenDocuments().size(), 1u);
        EXPECT_EQ(copies.List().size(), answer == IDYES_ANSWER ? 0u : 1u);
    }
}

namespace {

// The row of the recovery list whose report's name holds name; -1 if none.
int RowOf(const CRecoveryDlg& dlg, const QString& name)
{
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i) {
        if (dlg.List()->topLevelItem(i)->text(0).contains(name))
            return dlg.List()->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    }
    return -1;
}

} // namespace

// Many copies come in one list, not a question each: each row names its
// report, the copy's time and folder; the chosen rows or all of them are
// restored or discarded; a damaged one, asked about once, stays marked when
// kept; "later" keeps the rest.
TEST(SessionEnd, ManyCopiesAreOfferedInOneList)
{
    StartupSandbox sandbox;
    RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
    constexpr int kCount = 12;
    const auto name = [](int i) { return QStringLiteral("巡检报告%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < kCount; ++i) {
        const RecoveryCopies::Written written =
            WriteCopy(copies, name(i), sandbox.Path(QStringLiteral("docs/%1.rpt").arg(name(i))));
        ASSERT_TRUE(written);
        if (i == 3) {
            ASSERT_TRUE(Damage(written.report));
        }
    }
    AnswerWith(sandbox, {{res::IDS_RECOVERY_DISCARD, IDYES_ANSWER}, {res::IDS_RECOVERY_DAMAGED, IDNO_ANSWER}});

    bool looked = false;
    const auto check = [&](CRecoveryDlg* dlg) {
        looked = true;
        EXPECT_EQ(dlg->Remaining().size(), std::size_t(kCount));
        for (int i = 0; i < kCount; ++i) {
            const int row = RowOf(*dlg, name(i));
            ASSERT_GE(row, 0) << i;
            const QTreeWidgetItem* item = dlg->List()->topLevelItem(row);
            EXPECT_TRUE(item->text(0).contains(Native(sandbox.Path(QStringLiteral("docs")))));
            EXPECT_FALSE(item->text(1).isEmpty());
            EXPECT_EQ(item->text(2), Native(copies.Folder()));
        }
        dlg->SelectRows({RowOf(*dlg, name(0)), RowOf(*dlg, name(1))});
        dlg->ClickButton(res::IDC_RECOVER);
        EXPECT_EQ(dlg->Remaining().size(), std::size_t(kCount - 2));
        dlg->SelectRows({RowOf(*dlg, name(4))});
        dlg->ClickButton(res::IDC_DISCARD);
        EXPECT_EQ(dlg->Remaining().size(), std::size_t(kCount - 3));
        dlg->ClickButton(res::IDC_RECOVER_ALL);
        // All but the damaged one opened; it stays, marked.
        ASSERT_EQ(dlg->Remaining(), std::vector<int>{RowOf(*dlg, name(3))});
        EXPECT_TRUE(dlg->List()->topLevelItem(0)->text(1).contains(QStringLiteral("已损坏")));
        dlg->ClickButton(CDialog::kIdCancel);
    };
    const std::unique_ptr<CDI_RptApp> app = StartAnsweringTheList(sandbox, sandbox.Options(), check);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(looked);
    EXPECT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), 0);
    EXPECT_EQ(sandbox.Shown(res::IDS_RECOVERY_DISCARD), 1);
    EXPECT_EQ(sandbox.Shown(res::IDS_RECOVERY_DAMAGED), 1);
    EXPECT_EQ(sandbox.Shown(doc_string::kOpenFailed), 0);
    // The restored reports, each with its own edits, and no new report.
    QSet<QString> restored;
    for (CDI_RptDoc* doc : app->OpenDocuments()) {
        EXPECT_EQ(doc->GetPageTitle(0), doc->GetTitle());
        EXPECT_TRUE(doc->IsModified());
        restored.insert(doc->GetTitle());
    }
    QSet<QString> expected;
    for (int i = 0; i < kCount; ++i) {
        if (i != 3 && i != 4)
            expected.insert(name(i));
    }
    EXPECT_EQ(restored, expected);
    // Each restored report keeps its copy until it is saved.
    EXPECT_EQ(copies.List().size(), std::size_t(expected.size()) + 1);
    for (CDI_RptDoc* doc : app->OpenDocuments())
        ASSERT_TRUE(doc->OnSaveDocument(sandbox.Path(doc->GetTitle() + QStringLiteral(".rpt"))));
    ASSERT_EQ(copies.List().size(), 1u);
    EXPECT_EQ(copies.List().front().title, name(3));
}

// What lies in the recovery folders beside the copies is passed over,
// never waited on: a pipe or a folder as a description, a description
// without its report, one too long to be ours, a note that points at a
// file that is no copy.
TEST(SessionEnd, OnlyWholeCopiesAreListedAndNothingElseThereIsOpened)
{
    StartupSandbox sandbox;
    RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
    ASSERT_TRUE(WriteCopy(copies, QStringLiteral("whole")));
    const QDir folder(copies.Folder());
    const QByteArray report = FileBytes(copies.List().front().report);
    const auto pair = [&](const char* stem, const QByteArray& source) {
        ASSERT_TRUE(WriteFile(folder.filePath(QString::fromLatin1(stem) + QStringLiteral(".rpt")), report));
        if (!source.isNull()) {
            ASSERT_TRUE(WriteFile(folder.filePath(QString::fromLatin1(stem) + QStringLiteral(".source")), source));
        }
    };
    pair("pipe", QByteArray());
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.source"))).constData(), 0600), 0);
    pair("folder", QByteArray());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("folder.source")));
    ASSERT_TRUE(WriteFile(folder.filePath(QStringLiteral("alone.source")), "\nalone\n"));
    pair("long", QByteArray(128 * 1024, 'x'));
    const QString elsewhere = sandbox.Path(QStringLiteral("docs/survey.rpt"));
    ASSERT_TRUE(WriteFile(elsewhere, report));
    ASSERT_TRUE(WriteFile(folder.filePath(QStringLiteral("0123.where")), elsewhere.toUtf8() + '\n'));

    const std::vector<RecoveryCopies::Copy> listed = copies.List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().title, QStringLiteral("whole"));
}

// A copy another running instance holds (it restored the copy and the work
// is still only in its window, or it is offering the copy right now) is
// neither offered nor discarded by a second instance, whichever way the
// copies are offered: one copy alone, one question for the only other, or
// the list of the others. The copies offered are held while they are, and
// a restored one for as long as its report keeps it.
TEST(SessionEnd, ACopyAnotherInstanceHoldsIsNeitherOfferedNorDiscarded)
{
    struct Case {
        int copies;        // written; the first is held by the other instance
        int questions;     // IDS_RECOVER_REPORT shown
        std::size_t rows;  // in the list, 0 for none
    };
    for (const Case c : {Case{1, 0, 0}, Case{2, 1, 0}, Case{3, 0, 2}}) {
        SCOPED_TRACE(c.copies);
        StartupSandbox sandbox;
        RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
        QStringList reports;
        for (int i = 0; i < c.copies; ++i) {
            const RecoveryCopies::Written written = WriteCopy(copies, QStringLiteral("巡检%1").arg(i));
            ASSERT_TRUE(written);
            reports << written.report;
        }
        const ReportOpenMarks marks(sandbox.StateFolder());
        const std::shared_ptr<void> otherInstance = marks.Claim(reports.front());
        ASSERT_NE(otherInstance, nullptr);

        // Whatever is offered is held meanwhile, and is let go.
        int offeredHeld = 0;
        SetMessageBoxHook([&](const MessageBoxRequest& request) {
            sandbox.messages.push_back(request);
            if (request.stringId == res::IDS_RECOVER_REPORT) {
                EXPECT_FALSE(request.text.contains(QStringLiteral("巡检0")));
                offeredHeld += int(marks.IsHeld(reports.back()));
                return IDNO_ANSWER;
            }
            return request.stringId == res::IDS_RECOVERY_DISCARD ? IDYES_ANSWER : IDOK_ANSWER;
        });
        std::size_t rows = 0;
        const suite::test::AnswerWhenShown<CRecoveryDlg> list([&](CRecoveryDlg& dlg) {
            rows = dlg.Remaining().size();
            EXPECT_EQ(RowOf(dlg, QStringLiteral("巡检0")), -1);
            offeredHeld += int(marks.IsHeld(reports.back()));
            dlg.ClickButton(res::IDC_DISCARD_ALL);
            if (dlg.isVisible())
                dlg.ClickButton(CDialog::kIdCancel);
        });
        const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), c.questions);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(offeredHeld, c.copies > 1 ? 1 : 0);
        // Only the held copy is left, and only the other instance holds it.
        ASSERT_EQ(copies.List().size(), 1u);
        EXPECT_EQ(copies.List().front().report, reports.front());
        if (c.copies > 1) {
            EXPECT_FALSE(marks.IsHeld(reports.back()));
        }
    }

    // Restored, a copy is held until its report is saved; meanwhile a start
    // (seen here as this instance offering again) passes it over.
    StartupSandbox sandbox;
    RecoveryCopies copies(sandbox.StateFolder(), QStringList{sandbox.SpareFolder()});
    const RecoveryCopies::Written written = WriteCopy(copies, QStringLiteral("Survey"));
    ASSERT_TRUE(written);
    const ReportOpenMarks marks(sandbox.StateFolder());
    AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDYES_ANSWER}});
    const std::unique_ptr<CDI_RptApp> app = sandbox.Start();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->OpenDocuments().size(), 1u);
    EXPECT_TRUE(marks.IsHeld(written.report));
    AnswerWith(sandbox, {{res::IDS_RECOVER_REPORT, IDNO_ANSWER}});
    sandbox.messages.clear();
    EXPECT_EQ(app->OfferRecoveryCopies(), 0);
    EXPECT_EQ(sandbox.Shown(res::IDS_RECOVER_REPORT), 0);
    ASSERT_EQ(copies.List().size(), 1u);
    ASSERT_TRUE(app->OpenDocuments().front()->OnSaveDocument(sandbox.Path(QStringLiteral("survey.rpt"))));
    EXPECT_TRUE(copies.List().empty());
    EXPECT_FALSE(marks.IsHeld(written.report));
}
