// What is typed into a text box or a table cell while its editor is open is
// kept whatever comes before the editing ends: a save however it is asked
// for, a print, a preview, an export, the window closed with any answer, the
// page turned, undo and redo, the session's end. Each is checked against
// what it wrote (the report file, the printed page, the exported document,
// the recovery copy) and against the report left open: the typing is there
// once, never lost and never doubled.
#include "answer_when_shown.h"
#include "test_path.h"
#include "view_test_support.h"

#include "child_buttons.h"
#include "recovery_copies.h"
#include "split_frame.h"
#include "resource_ids.h"

#include "content/draw_table.h"
#include "content/draw_text.h"
#include "content/text_format_ops.h"
#include "content/table_objects.h"
#include "content/text_edit_view.h"
#include "content/text_objects.h"
#include "document/document_environment.h"
#include "skin/caption.h"
#include "skin/tool_bar_ex.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCursor>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// Named, not anonymous: the unity build puts the test files together.
namespace pending_edit {

const QString kTyped = QStringLiteral("变电站A1号");

QString PendingStorePlain(const CRtfMemFile& store)
{
    return store.GetLength() > 0 ? rich_text::StorePlainText(store) : QString();
}

template <class T>
T* First(const CDI_RptDoc& doc)
{
    for (CDrawObj* obj : doc.GetObjects())
        if (auto* found = dynamic_cast<T*>(obj))
            return found;
    return nullptr;
}

// The objects typed into, as the report holds them.
QString PendingTextOfBox(const CDI_RptDoc& doc)
{
    const CDrawText* box = First<CDrawText>(doc);
    return box != nullptr ? PendingStorePlain(box->textStore) : QStringLiteral("<no text box>");
}

QString PendingTextOfCell(const CDI_RptDoc& doc)
{
    const CDrawTable* table = First<CDrawTable>(doc);
    const auto* cell = table != nullptr ? dynamic_cast<const CDrawText*>(table->Cell(0, 0)) : nullptr;
    return cell != nullptr ? PendingStorePlain(cell->textStore) : QStringLiteral("<no table cell>");
}

// An object kind that is edited in place: put on the page of a saved
// report, opened in its editor by two clicks, and read back from a report.
struct Kind {
    const char* name;
    std::function<void(CDI_RptDoc&, DrawView*)> add;
    QPoint inside;
    std::function<QString(const CDI_RptDoc&)> text;
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"text box",
         [](CDI_RptDoc& doc, DrawView* view) {
             doc.Add(std::make_unique<CDrawText>(view, DocRect(600, -3000, 3600, -4500)));
         },
         QPoint(2100, -3750), PendingTextOfBox},
        {"table cell",
         [](CDI_RptDoc& doc, DrawView* view) {
             auto* table = static_cast<CDrawTable*>(
                 doc.Add(std::make_unique<CDrawTable>(view, DocRect(600, -3000, 3600, -4000), 2, 2)));
             table->RecalcLayout();
         },
         QPoint(1350, -3250), PendingTextOfCell},
    };
    return kinds;
}

// What an interruption wrote, to be read back.
enum class Output {
    None,    // nothing to read back
    Nothing, // nothing may be written
    Report,
    Pdf,
    Preview, // a PDF whose texts are outlines: compared with the preview of the edit ended
    Docx,
};

// The text of a PDF's pages, or of a .docx's body, as one string without
// blanks (pdftotext spaces the characters by their places); a report is
// read by the kind itself.
QString PendingToolOutput(const char* tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return QStringLiteral("<no %1>").arg(QString::fromLatin1(tool));
    const suite::test::RunResult r = suite::test::RunProgram(program, arguments);
    if (r.exitCode != 0)
        return QStringLiteral("<%1 failed>").arg(QString::fromLatin1(tool));
    return QString::fromUtf8(r.out).remove(QRegularExpression(QStringLiteral("\\s")));
}

QString PendingPdfText(const QString& path) { return PendingToolOutput("pdftotext", {path, QStringLiteral("-")}); }

QString PendingDocxText(const QString& path)
{
    // The characters of the body's runs, tags left out.
    return PendingToolOutput(
               "python3",
               {QStringLiteral("-c"),
                QStringLiteral("import sys, zipfile; "
                               "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))"),
                path})
        .remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

void TriggerAction(QAction* action)
{
    ASSERT_NE(action, nullptr);
    action->trigger();
    QApplication::processEvents();
}

QAction* StandardBarAction(ViewFixture& f, int id)
{
    CToolBarEx* bar = f.Frame()->GetControlBar(res::AFX_IDW_TOOLBAR);
    for (QAction* a : bar != nullptr ? bar->actions() : QList<QAction*>{})
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

// A file chooser answered with path.
struct ChooseFile {
    explicit ChooseFile(const QString& path)
        : answer([path](QFileDialog& dialog) {
              dialog.selectFile(path);
              QMetaObject::invokeMethod(&dialog, "accept");
          })
    {
    }
    suite::test::AnswerWhenShown<QFileDialog> answer;
};

struct Interruption {
    const char* name;
    // Runs while the editor holds the typing; out is where its output goes.
    std::function<void(ViewFixture&, const QString& out)> run;
    Output output = Output::None;
    bool saves = false;  // the report is saved under its name (no longer modified)
    bool goesOn = false; // the edit is open again afterwards, the caret where it was
    bool closes = false; // the report's window is gone afterwards
    int asked = 0;       // "save the changes?" is asked this many times
};

void PrintIntoPdf(ViewFixture& f, const QString& pdf)
{
    CDI_RptView::SetPrintDialogHook([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    f.Command(res::ID_FILE_PRINT);
    CDI_RptView::SetPrintDialogHook({});
}

// The preview's pages, drawn into a PDF as the preview window draws them
// (its texts as outlines).
void PreviewIntoPdf(ViewFixture& f, const QString& pdf)
{
    CDI_RptView::SetPreviewHook(
        [pdf](const std::function<void(QPrinter*)>& paint, const std::function<void(QPrinter*)>&) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            paint(&printer);
        });
    f.Command(res::ID_FILE_PRINT_PREVIEW);
    CDI_RptView::SetPreviewHook({});
}

// A PDF's first page as poppler draws it, in grey.
QImage PdfFirstPage(const QString& pdf)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty())
        return {};
    const QString root = pdf + QStringLiteral("-page");
    suite::test::RunProgram(program, {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"),
                                      QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("1"), pdf, root});
    return QImage(root + QStringLiteral(".pgm"));
}

using Run = std::function<void(ViewFixture&, const QString& out)>;

// The report named out, then saved by how.
Run SavedBy(std::function<void(ViewFixture&)> how)
{
    return [how](ViewFixture& f, const QString& out) {
        f.Doc()->SetPathName(out, false);
        how(f);
    };
}

// A command whose file chooser is answered with out.
Run ChosenFileOf(int command)
{
    return [command](ViewFixture& f, const QString& out) {
        const ChooseFile choose(out);
        f.Command(command);
        EXPECT_TRUE(choose.answer.answered());
    };
}

// The report named out, then closed; "save the changes?" answered so.
Run ClosedAnswering(int answer)
{
    return SavedBy([answer](ViewFixture& f) {
        f.box.saveAnswer = answer;
        f.Command(res::ID_FILE_CLOSE);
    });
}

const std::vector<Interruption>& Interruptions()
{
    static const std::vector<Interruption> all = {
        {.name = "Ctrl+S",
         .run = SavedBy([](ViewFixture&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
             QApplication::processEvents();
         }),
         .output = Output::Report,
         .saves = true,
         .goesOn = true},
        {.name = "File > Save",
         .run = SavedBy([](ViewFixture& f) { TriggerAction(f.Frame()->GetCommandAction(res::ID_FILE_SAVE)); }),
         .output = Output::Report,
         .saves = true,
         .goesOn = true},
        {.name = "the toolbar's Save",
         .run = SavedBy([](ViewFixture& f) { TriggerAction(StandardBarAction(f, res::ID_FILE_SAVE)); }),
         .output = Output::Report,
         .saves = true,
         .goesOn = true},
        {.name = "Save As",
         .run = ChosenFileOf(res::ID_FILE_SAVE_AS),
         .output = Output::Report,
         .saves = true,
         .goesOn = true},
        {.name = "Save As Template",
         .run = ChosenFileOf(res::ID_SAVE_AS_TEMPLATE),
         .output = Output::Report,
         .saves = true,
         .goesOn = true},
        {.name = "print into a PDF file", .run = PrintIntoPdf, .output = Output::Pdf, .goesOn = true},
        {.name = "print preview", .run = PreviewIntoPdf, .output = Output::Preview, .goesOn = true},
        {.name = "export to Word", .run = ChosenFileOf(res::ID_EXPORT_WORD), .output = Output::Docx, .goesOn = true},
        {.name = "close, saving",
         .run = ClosedAnswering(IDYES_ANSWER),
         .output = Output::Report,
         .closes = true,
         .asked = 1},
        {.name = "close, not saving",
         .run = ClosedAnswering(IDNO_ANSWER),
         .output = Output::Nothing,
         .closes = true,
         .asked = 1},
        {.name = "close, cancelled", .run = ClosedAnswering(IDCANCEL_ANSWER), .asked = 1},
        {.name = "the report's close button in the menu bar, saving",
         .run = SavedBy([](ViewFixture& f) {
             f.box.saveAnswer = IDYES_ANSWER;
             emit f.Frame()->GetChildButtons()->buttonClicked(skin::kCloseButton);
         }),
         .output = Output::Report,
         .closes = true,
         .asked = 1},
        {.name = "the program's exit, saving",
         .run = SavedBy([](ViewFixture& f) {
             f.box.saveAnswer = IDYES_ANSWER;
             f.Frame()->close();
         }),
         .output = Output::Report,
         .closes = true,
         .asked = 1},
        {.name = "the program's exit, cancelled",
         .run = SavedBy([](ViewFixture& f) {
             f.box.saveAnswer = IDCANCEL_ANSWER;
             TriggerAction(f.Frame()->GetCommandAction(res::ID_APP_EXIT));
         }),
         .asked = 1},
        {.name = "another report in front, then this one again",
         .run =
             [](ViewFixture& f, const QString&) {
                 CSplitFrame* report = f.Frame()->MDIGetActive();
                 f.Frame()->ExecuteCommand(res::ID_FILE_NEW);
                 QApplication::processEvents();
                 ASSERT_NE(f.Frame()->MDIGetActive(), report);
                 f.Frame()->GetMdiClient()->setActiveSubWindow(report);
             }},
        {.name = "the logout's question, saving",
         .run = SavedBy([](ViewFixture& f) {
             f.box.saveAnswer = IDYES_ANSWER;
             EXPECT_TRUE(f.app->CommitSessionData(true));
         }),
         .output = Output::Report,
         .saves = true,
         .asked = 1},
        {.name = "a signal's recovery copy",
         .run =
             [](ViewFixture& f, const QString& out) {
                 f.app->WriteRecoveryCopies();
                 const std::vector<RecoveryCopies::Copy> copies =
                     RecoveryCopies(f.box.StateFolder(), QStringList{f.box.SpareFolder()}).List();
                 ASSERT_EQ(copies.size(), 1u);
                 ASSERT_TRUE(QFile::copy(copies.front().report, out));
             },
         .output = Output::Report},
        {.name = "the next page", .run = [](ViewFixture& f, const QString&) { f.Command(CDI_RptDoc::ID_NEXT_PAGE); }},
        {.name = "undo, then redo",
         .run =
             [](ViewFixture& f, const QString&) {
                 f.Command(res::ID_UNDO);
                 f.Command(res::ID_REDO);
             }},
        {.name = "redo of a step undone before the typing",
         .run = [](ViewFixture& f, const QString&) { f.Command(res::ID_REDO); }},
    };
    return all;
}

// A report of two pages whose first holds an object of the kind, a step to
// redo (a rectangle drawn and undone), saved, so that only the typing is
// new; the object then opened in its editor by two clicks.
void OpenEditor(ViewFixture& f, const Kind& kind)
{
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    CDI_RptDoc& doc = *f.Doc();
    doc.InsertPage(1, QStringLiteral("第二页"));
    doc.SetCurPage(0);
    kind.add(doc, f.View());
    f.Command(32772);
    f.Click(QPoint(5000, -8000));
    f.Command(res::ID_UNDO);
    ASSERT_TRUE(doc.CanRedo());
    ASSERT_TRUE(doc.OnSaveDocument(f.box.Path(QStringLiteral("before.rpt"))));
    doc.SetPathName(QString(), false);
    ASSERT_FALSE(doc.IsModified());

    f.View()->activateWindow();
    f.View()->setFocus();
    QApplication::processEvents();
    f.Click(kind.inside); // selects
    f.Click(kind.inside); // edits in place
}

// Where an interruption's output goes.
QString OutputFile(const ViewFixture& f, Output output)
{
    return f.box.Path(output == Output::Pdf || output == Output::Preview ? QStringLiteral("out.pdf")
                      : output == Output::Docx                           ? QStringLiteral("out.docx")
                                                                         : QStringLiteral("out.rpt"));
}

} // namespace pending_edit

using namespace pending_edit;

TEST(PendingEdit, WhatIsTypedIsKeptOnceWhateverComesWhileTheEditorIsOpen)
{
    for (const Kind& kind : Kinds()) {
        for (const Interruption& cut : Interruptions()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + cut.name);
            ViewFixture f;
            ASSERT_NE(f.app, nullptr);
            CDI_RptDoc& doc = *f.Doc();
            OpenEditor(f, kind);
            CTextEditView* editor = f.View()->TextEditView();
            ASSERT_TRUE(editor->IsVisible());
            ASSERT_EQ(QApplication::focusWidget(), editor);
            TypeIntoFocus(kTyped);
            ASSERT_EQ(editor->GetWindowText(), kTyped);

            const QString out = OutputFile(f, cut.output);
            const int steps = doc.GetUndoCount();
            cut.run(f, out);
            // The window is active again once a dialog has gone.
            if (!cut.closes)
                f.View()->activateWindow();
            QApplication::processEvents();
            EXPECT_EQ(f.box.Shown(doc_string::kAskToSave), cut.asked);

            switch (cut.output) {
            case Output::Report: {
                CDI_RptDoc saved;
                ASSERT_TRUE(saved.OnOpenDocument(out));
                EXPECT_EQ(kind.text(saved), kTyped);
                break;
            }
            case Output::Pdf: {
                const QString text = PendingPdfText(out);
                EXPECT_EQ(text.count(kTyped), 1) << text.toStdString();
                break;
            }
            case Output::Docx: {
                const QString text = PendingDocxText(out);
                EXPECT_EQ(text.count(kTyped), 1) << text.toStdString();
                break;
            }
            case Output::Nothing:
                EXPECT_FALSE(QFileInfo::exists(out));
                break;
            case Output::Preview:
            case Output::None:
                break;
            }
            if (cut.closes) {
                EXPECT_TRUE(f.app->OpenDocuments().empty());
                continue;
            }

            // The report left open holds the typing once: in the object, the
            // edit closed or going on with the caret where it was; or still in
            // the editor (undo and redo of the typing itself). A click away
            // keeps it there, and a save writes it.
            if (cut.goesOn) {
                EXPECT_TRUE(editor->IsVisible());
                EXPECT_EQ(QApplication::focusWidget(), editor);
                EXPECT_EQ(editor->Cursor().position(), kTyped.size());
            }
            if (editor->IsVisible()) {
                EXPECT_EQ(editor->GetWindowText(), kTyped);
            }
            if (!editor->IsVisible() || cut.goesOn) {
                EXPECT_EQ(kind.text(doc), kTyped);
            }
            f.Click(QPoint(5000, -9000));
            EXPECT_FALSE(editor->IsVisible());
            EXPECT_EQ(kind.text(doc), kTyped);
            EXPECT_EQ(doc.IsModified(), !cut.saves);
            EXPECT_GT(doc.GetUndoCount(), steps) << "the typing is a step of undo";
            if (cut.output == Output::Preview) {
                // The preview drew the page as it is once the edit has ended.
                const QString ended = f.box.Path(QStringLiteral("ended.pdf"));
                doc.SetCurPage(0);
                PreviewIntoPdf(f, ended);
                const QImage during = PdfFirstPage(out);
                ASSERT_FALSE(during.isNull()) << "pdftoppm drew no page";
                EXPECT_EQ(during, PdfFirstPage(ended));
            }
            const QString last = f.box.Path(QStringLiteral("last.rpt"));
            doc.SetPathName(last, false);
            f.Command(res::ID_FILE_SAVE);
            CDI_RptDoc saved;
            ASSERT_TRUE(saved.OnOpenDocument(last));
            EXPECT_EQ(kind.text(saved), kTyped);
        }
    }
}

// A save, a print, a preview or an export while the editor is open, then
// the object opened again (where the editor went) and more typed at the end:
// Keys typed at once after a save, a print, a preview or an export go on
// into the text where the caret was: printed then, the page has the whole
// text once, and the file saved in between the typing before it.
TEST(PendingEdit, TypingGoesOnAfterASavePrintOrExport)
{
    const QString more = QStringLiteral("续B2");
    for (const Kind& kind : Kinds()) {
        for (const Interruption& cut : Interruptions()) {
            // The menu's and the toolbar's Save run as Ctrl+S does.
            if (!cut.goesOn || cut.name == std::string("File > Save") || cut.name == std::string("the toolbar's Save"))
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", " + cut.name);
            ViewFixture f;
            ASSERT_NE(f.app, nullptr);
            CDI_RptDoc& doc = *f.Doc();
            OpenEditor(f, kind);
            CTextEditView* editor = f.View()->TextEditView();
            ASSERT_TRUE(editor->IsVisible());
            TypeIntoFocus(kTyped);
            const QString out = OutputFile(f, cut.output);
            cut.run(f, out);
            f.View()->activateWindow();
            QApplication::processEvents();
            TypeIntoFocus(more);
            EXPECT_EQ(editor->GetWindowText(), kTyped + more);
            if (cut.output == Output::Report) {
                CDI_RptDoc saved;
                ASSERT_TRUE(saved.OnOpenDocument(out));
                EXPECT_EQ(kind.text(saved), kTyped);
            }

            const QString printed = f.box.Path(QStringLiteral("printed.pdf"));
            PrintIntoPdf(f, printed);
            const QString text = PendingPdfText(printed);
            EXPECT_EQ(text.count(kTyped + more), 1) << text.toStdString();
            EXPECT_EQ(kind.text(doc), kTyped + more);
            EXPECT_TRUE(doc.IsModified());
        }
    }
}
