// Text boxes edited in place in the report view: the editor over the box
// where its text was drawn, formatting through the view's commands, undo and
// redo from the view.
#include "answer_when_shown.h"
#include "test_path.h"
#include "view_test_support.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include "content/draw_text.h"
#include "content/draw_table.h"
#include "content/rtf_reader.h"
#include "content/table_objects.h"
#include "content/text_edit_view.h"
#include "content/text_format_ops.h"
#include "content/text_objects.h"
#include "irimage/draw_ir.h"
#include "skin/font_combos.h"
#include "skin/text_format_bar.h"
#include "split_frame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace {

const QByteArray kChineseText =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs28 \\'ba\\'ec\\'cd\\'e2\\'b1\\'a8\\'b1\\'ed Report\\par\r\n}\r\n";

// The bounding box of the dark pixels inside area.
QRect InkBox(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TextInViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(f.app, nullptr);
        RegisterTextObjects(DrawClassRegistry::Standard());
        text = static_cast<CDrawText*>(
            f.Doc()->Add(std::make_unique<CDrawText>(f.View(), DocRect(600, -400, 3600, -1400))));
        text->penOn = 0;
        text->textStore.Assign(kChineseText);
        f.View()->activateWindow();
        f.View()->setFocus();
        QApplication::processEvents();
    }
    CTextEditView* Editor() const { return f.View()->TextEditView(); }
    QImage Grab() const
    {
        QApplication::processEvents();
        return f.View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    ViewFixture f;
    CDrawText* text = nullptr;
};

namespace {

QTextCharFormat FirstFormat(const CRtfMemFile& store, Qt::Alignment* align = nullptr)
{
    QTextDocument doc;
    rich_text::ReadRtf(store.Data(), &doc, nullptr);
    if (align != nullptr)
        *align = doc.firstBlock().blockFormat().alignment();
    QTextCursor c(&doc);
    c.setPosition(1);
    return c.charFormat();
}

} // namespace

TEST_F(TextInViewTest, TheEditorOpensOverTheBoxWithItsTextWhereItWasDrawn)
{
    f.Command(32931); // 200 %
    const QImage drawn = Grab();
    const QPoint centre(2100, -900);
    f.Click(centre); // selects
    f.Click(centre); // the text area: edit in place
    ASSERT_TRUE(Editor()->IsVisible());
    EXPECT_EQ(Editor()->Zoom(), 2.0f);
    EXPECT_EQ(Editor()->GetWindowText(), QStringLiteral("红外报表 Report"));
    Editor()->SetSel(0, 0); // the characters as typed, not selected
    const QImage editing = Grab();
    const QString dir =
        suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR) + QStringLiteral("/text-shots");
    QDir().mkpath(dir);
    drawn.save(dir + QStringLiteral("/box-zoom2-drawn.png"));
    editing.save(dir + QStringLiteral("/box-zoom2-editing.png"));
    // Inside the selection handles of the box.
    const QRect area = Editor()->geometry().adjusted(6, 6, -6, -6);
    const QRect before = InkBox(drawn, area);
    const QRect after = InkBox(editing, area);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(after.isEmpty());
    EXPECT_LE(std::abs(before.left() - after.left()), 2) << "drawn " << before.left() << " editing " << after.left();
    EXPECT_LE(std::abs(before.top() - after.top()), 2) << "drawn " << before.top() << " editing " << after.top();
    EXPECT_LE(std::abs(before.right() - after.right()), 2);
    EXPECT_LE(std::abs(before.bottom() - after.bottom()), 2);
}

TEST_F(TextInViewTest, FormatCommandsOfTheViewAreStepsOfUndoAndRedo)
{
    const QPoint centre(2100, -900);
    f.Click(centre);
    f.Click(centre);
    ASSERT_TRUE(Editor()->IsVisible());
    Editor()->SetSel(0, -1);
    const int steps = f.Doc()->GetUndoCount();
    f.Command(104);  // bold
    f.Command(119);  // centre
    EXPECT_EQ(f.Doc()->GetUndoCount(), steps + 2);
    Qt::Alignment align;
    QTextCharFormat format = FirstFormat(text->textStore, &align);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(align & Qt::AlignHCenter);
    f.Command(res::ID_UNDO);
    format = FirstFormat(text->textStore, &align);
    EXPECT_FALSE(align & Qt::AlignHCenter);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    f.Command(res::ID_UNDO);
    EXPECT_NE(FirstFormat(text->textStore).fontWeight(), QFont::Bold);
    f.Command(res::ID_REDO);
    f.Command(res::ID_REDO);
    format = FirstFormat(text->textStore, &align);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(align & Qt::AlignHCenter);
}

// Typing into a table cell and then clicking elsewhere on the page - on
// nothing or on another object - leaves the cell: the text stays in the
// cell, the editor goes away and the typing is one step of undo and redo.
TEST(TableCellInViewTest, ClickingAwayFromACellKeepsItsTextAsAStepOfUndo)
{
    struct Case {
        const char* name;
        bool onAnotherObject;
    };
    for (const Case& c : {Case{"empty page", false}, Case{"another object", true}}) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        f.AddRect(DocRect(4000, -6000, 5000, -5000));
        CDrawTable* table = EditTableCell(f, DocRect(600, -2400, 3600, -400), QPoint(1350, -900));
        CTextEditView* editor = f.View()->TextEditView();
        ASSERT_NE(table->GetActiveCell(), nullptr);
        ASSERT_TRUE(editor->IsVisible());
        editor->ReplaceSel(QStringLiteral("设备 A"));
        const int steps = f.Doc()->GetUndoCount();

        f.Click(c.onAnotherObject ? QPoint(4500, -5500) : QPoint(2100, -8000));
        QApplication::processEvents();
        EXPECT_EQ(table->GetActiveCell(), nullptr);
        EXPECT_FALSE(editor->IsVisible());
        EXPECT_EQ(f.Doc()->GetUndoCount(), steps + 1);
        QString text;
        int align = 0;
        table->GetCellText(f.View(), 0, 0, text, align);
        EXPECT_EQ(text, QStringLiteral("设备 A"));

        f.Command(res::ID_UNDO);
        const auto tableNow = [&f]() -> CDrawTable* {
            for (CDrawObj* obj : f.Doc()->GetObjects())
                if (auto* t = dynamic_cast<CDrawTable*>(obj))
                    return t;
            return nullptr;
        };
        CDrawTable* undone = tableNow();
        ASSERT_NE(undone, nullptr);
        undone->GetCellText(f.View(), 0, 0, text, align);
        EXPECT_EQ(text, QString());
        f.Command(res::ID_REDO);
        CDrawTable* redone = tableNow();
        ASSERT_NE(redone, nullptr);
        redone->GetCellText(f.View(), 0, 0, text, align);
        EXPECT_EQ(text, QStringLiteral("设备 A"));
    }
}

// A size chosen in the format bar while several text objects are selected
// (not edited in place) goes into every one of them, once.
TEST_F(TextInViewTest, AFormatBarSizeReachesEverySelectedTextBox)
{
    auto* second = static_cast<CDrawText*>(
        f.Doc()->Add(std::make_unique<CDrawText>(f.View(), DocRect(600, -1600, 3600, -2600))));
    second->textStore.Assign(kChineseText);
    f.View()->Select(text, false);
    f.View()->Select(second, true);
    ASSERT_FALSE(Editor()->IsVisible());
    const int steps = f.Doc()->GetUndoCount();
    platform::CHARFORMAT size;
    size.dwMask = platform::CFM_SIZE;
    size.yHeight = 400; // 20 points
    Editor()->OnFormatApply(size);
    EXPECT_EQ(FirstFormat(text->textStore).fontPointSize(), 20.0);
    EXPECT_EQ(FirstFormat(second->textStore).fontPointSize(), 20.0);
    EXPECT_EQ(f.Doc()->GetUndoCount(), steps + 1);
}

// The size box while a text is edited: its list is there from the start,
// the keys typed into it stay in it while the page is painted, its size
// reaches the selected text, and Ctrl+Z takes the change back.
TEST_F(TextInViewTest, TheSizeBoxTakesTheKeysAndCtrlZTakesItsChangeBack)
{
    CMainFrame* frame = f.Frame();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    CFontSizeCombo* size = frame->GetFormatBar()->GetFontSizeCombo();
    EXPECT_GT(size->count(), 0) << "no sizes to choose from";
    const QPoint centre(2100, -900);
    f.Click(centre);
    f.Click(centre);
    ASSERT_TRUE(Editor()->IsVisible());
    Editor()->SetSel(0, -1);
    frame->UpdateCommandUI();
    EXPECT_EQ(size->currentText(), QStringLiteral("14"));
    EXPECT_GT(size->count(), 0) << "no sizes for the edited text's face";
    // The size of the text as the editor holds it.
    const auto twips = [this] {
        platform::CHARFORMAT cf;
        Editor()->OnFormatQuery(cf);
        return cf.yHeight;
    };

    size->setFocus();
    QApplication::processEvents();
    size->lineEdit()->selectAll();
    f.View()->repaint();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("16"));
    f.View()->repaint();
    EXPECT_EQ(size->currentText(), QStringLiteral("16"));
    EXPECT_EQ(Editor()->GetWindowText(), QStringLiteral("红外报表 Report")) << "the keys went to the text";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(twips(), 320);
    EXPECT_EQ(FirstFormat(text->textStore).fontPointSize(), 16.0);
    // Ctrl+Z in the text takes the size back, on the page once the editing
    // ends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    if (Editor()->IsVisible()) {
        EXPECT_EQ(twips(), 280);
    }
    f.Click(QPoint(2100, -8000));
    EXPECT_FALSE(Editor()->IsVisible());
    EXPECT_EQ(FirstFormat(text->textStore).fontPointSize(), 14.0);
    QTextDocument shown;
    rich_text::ReadRtf(text->textStore.Data(), &shown, nullptr);
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("红外报表 Report"));

    // Typing over the selected text is taken back the same way.
    f.Click(centre);
    f.Click(centre);
    ASSERT_TRUE(Editor()->IsVisible());
    Editor()->SetSel(0, -1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("16"));
    EXPECT_EQ(Editor()->GetWindowText(), QStringLiteral("16"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Editor()->GetWindowText(), QStringLiteral("红外报表 Report"));
}

// The format bar shows the report in front: the size of the text edited
// there, whichever view had the keyboard last; brought back to the front by
// the Window menu (no click in it), a report shows its own text's size
// again.
TEST_F(TextInViewTest, TheFormatBarShowsTheReportInFront)
{
    const QPoint centre(2100, -900);
    f.Click(centre);
    f.Click(centre);
    ASSERT_TRUE(Editor()->IsVisible());
    CMainFrame* frame = f.Frame();
    CFontSizeCombo* size = frame->GetFormatBar()->GetFontSizeCombo();
    frame->UpdateCommandUI();
    EXPECT_EQ(size->currentText(), QStringLiteral("14"));
    QMdiSubWindow* first = frame->GetMdiClient()->activeSubWindow();

    const QString face = frame->GetFormatBar()->GetFontNameCombo()->currentText();
    EXPECT_FALSE(face.isEmpty());

    // A new report, nothing edited in it: the bar shows no text's format.
    f.Command(res::ID_FILE_NEW);
    ASSERT_NE(frame->GetMdiClient()->activeSubWindow(), first);
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->GetFormatBar()->GetFontNameCombo()->currentText(), QString());
    EXPECT_EQ(size->currentText(), QString());
    auto* large = static_cast<CDrawText*>(
        f.Doc()->Add(std::make_unique<CDrawText>(f.View(), DocRect(600, -400, 3600, -1400))));
    large->penOn = 0;
    large->textStore.Assign(QByteArray(kChineseText).replace("\\fs28", "\\fs48"));
    f.View()->setFocus();
    QApplication::processEvents();
    f.Click(centre);
    f.Click(centre);
    ASSERT_TRUE(f.View()->TextEditView()->IsVisible());
    frame->UpdateCommandUI();
    EXPECT_EQ(size->currentText(), QStringLiteral("24"));

    // The Window menu's entry: the keyboard stays where it was.
    frame->GetPageCombo()->setFocus();
    frame->GetMdiClient()->setActiveSubWindow(first);
    frame->GetPageCombo()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frame->GetMdiClient()->activeSubWindow(), first);
    frame->UpdateCommandUI();
    EXPECT_EQ(size->currentText(), QStringLiteral("14"));
    EXPECT_EQ(frame->GetFormatBar()->GetFontNameCombo()->currentText(), face);
}

// Bold, italic, underline and the alignments are enabled only while the
// selection holds something they change (a text being edited, a field, a
// table; several objects with a text among them); an infrared image or a
// rectangle takes none of them.
TEST_F(TextInViewTest, CharacterAndParagraphButtonsFollowWhatTheSelectionTakes)
{
    const int ids[] = {104, 108, 111, 117, 119, 121};
    CMainFrame* frame = f.Frame();
    const auto enabled = [&](int id) {
        frame->UpdateCommandUI();
        return frame->GetCommandAction(id)->isEnabled();
    };
    const QPoint centre(2100, -900);
    f.Click(centre);
    f.Click(centre);
    ASSERT_TRUE(Editor()->IsVisible());
    for (int id : ids)
        EXPECT_TRUE(enabled(id)) << id;

    auto* image = static_cast<CDrawIR*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawIR>(f.View(), DocRect(600, -2000, 3600, -4000))));
    f.View()->InsertIRObject(image);
    f.Click(QPoint(2000, -3000));
    ASSERT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{image});
    for (int id : ids)
        EXPECT_FALSE(enabled(id)) << id;
    // Nor does the format bar show the text's font any more.
    EXPECT_EQ(frame->GetFormatBar()->GetFontNameCombo()->currentText(), QString());
    EXPECT_EQ(frame->GetFormatBar()->GetFontSizeCombo()->currentText(), QString());

    CDrawRect* rect = f.AddRect(DocRect(4000, -2000, 5000, -3000));
    f.View()->Select(rect);
    for (int id : ids)
        EXPECT_FALSE(enabled(id)) << id;

    // Several, a text among them: the text takes them.
    f.View()->Select(text, true);
    for (int id : ids)
        EXPECT_TRUE(enabled(id)) << id;
}

namespace {

// A click where the user's pointer is: on whatever widget lies at the page
// point (the in-place editor once it is open over the box).
void ClickWhereItLies(ViewFixture& f, QPoint doc)
{
    const QPoint p = f.Client(doc);
    QWidget* target = f.View()->childAt(p);
    if (target == nullptr)
        target = f.View();
    const QPoint local = target->mapFrom(f.View(), p);
    QTest::mouseMove(target, local);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    QApplication::processEvents();
}

// Keys typed as the keyboard types them: to the widget with the focus.
void TypeAtFocus(ViewFixture& f, const QString& keys)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClicks(target != nullptr ? target : f.View(), keys);
    QApplication::processEvents();
}

CDrawText* OnlyText(ViewFixture& f)
{
    CDrawText* found = nullptr;
    for (CDrawObj* obj : f.Doc()->GetObjects())
        if (auto* t = dynamic_cast<CDrawText*>(obj))
            found = t;
    return found;
}

} // namespace

// A box drawn with the text tool on a blank report.
class TextBoxInViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(f.app, nullptr);
        RegisterTextObjects(DrawClassRegistry::Standard());
        f.View()->activateWindow();
        f.View()->setFocus();
        QApplication::processEvents();
        f.Command(32812); // the text tool
        f.Drag(QPoint(600, -3000), QPoint(3600, -4500));
        box = OnlyText(f);
        ASSERT_NE(box, nullptr);
        editor = f.View()->TextEditView();
    }

    ViewFixture f;
    CDrawText* box = nullptr;
    CTextEditView* editor = nullptr;
};

// A text box drawn with the text tool is ready for typing at once: the
// editor opens over it with the caret, and the first keys arrive.
TEST_F(TextBoxInViewTest, KeysTypedRightAfterDrawingABoxArrive)
{
    EXPECT_TRUE(editor->IsVisible());
    TypeAtFocus(f, QStringLiteral("T1"));
    EXPECT_EQ(editor->GetWindowText(), QStringLiteral("T1"));
    // Clicking away keeps the text in the box.
    f.Click(QPoint(5000, -9000));
    QString text;
    int align = 0;
    box->GetPlainText(f.View(), text, align);
    EXPECT_EQ(text, QStringLiteral("T1"));
}

// An empty box's text is one line high: a click anywhere in the box below
// it still opens the editor there, and keeps the caret in the text.
TEST_F(TextBoxInViewTest, AClickBelowTheFirstLineOfAnEmptyBoxEdits)
{
    const QPoint low(2100, -4100); // far below the first line

    // The editor already open: a click low in it keeps the caret.
    ClickWhereItLies(f, low);
    ASSERT_TRUE(editor->IsVisible());
    TypeAtFocus(f, QStringLiteral("a"));
    EXPECT_EQ(editor->GetWindowText(), QStringLiteral("a"));
    // Emptied again and closed by a click away; then the first click
    // selects the box, the second, low in it, opens the editor.
    editor->SetSel(0, -1);
    editor->ReplaceSel(QString());
    f.Click(QPoint(5000, -9000));
    ASSERT_FALSE(editor->IsVisible());
    ClickWhereItLies(f, low);
    ClickWhereItLies(f, low);
    ASSERT_TRUE(editor->IsVisible());
    TypeAtFocus(f, QStringLiteral("b"));
    EXPECT_EQ(editor->GetWindowText(), QStringLiteral("b"));
}

// A double click in a box, as the mouse gives it (press, release, double
// click, release), leaves its editor open with the caret: the keys typed next
// arrive, in the box just drawn and in one edited again later.
TEST_F(TextBoxInViewTest, ADoubleClickInTheBoxKeepsItReadyForTyping)
{
    const auto doubleClickWhereItLies = [&](QPoint doc) {
        const QPoint p = f.Client(doc);
        QWidget* target = f.View()->childAt(p);
        if (target == nullptr)
            target = f.View();
        const QPoint local = target->mapFrom(f.View(), p);
        const QPointF global = target->mapToGlobal(QPointF(local));
        QTest::mouseMove(target, local);
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(local), global, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &twice);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local);
        QApplication::processEvents();
    };
    const QPoint middle(2100, -3750);
    const QPoint low(2100, -4100);

    for (const QPoint at : {middle, low}) {
        SCOPED_TRACE(at.y());
        doubleClickWhereItLies(at);
        ASSERT_TRUE(editor->IsVisible());
        TypeAtFocus(f, QStringLiteral("x"));
    }
    EXPECT_EQ(editor->GetWindowText(), QStringLiteral("xx"));

    // Closed by a click away; a click selects the box, a double click edits.
    f.Click(QPoint(5000, -9000));
    ASSERT_FALSE(editor->IsVisible());
    ClickWhereItLies(f, middle);
    doubleClickWhereItLies(middle);
    ASSERT_TRUE(editor->IsVisible());
    TypeAtFocus(f, QStringLiteral("y"));
    f.Click(QPoint(5000, -9000));
    QString text;
    int align = 0;
    box->GetPlainText(f.View(), text, align);
    EXPECT_EQ(text, QStringLiteral("xxy"));
}

// The view has one editor. While it edits a second box, the box edited
// before keeps drawing its text, as it does once the editing ends.
TEST_F(TextBoxInViewTest, ABoxKeepsItsTextWhileAnotherBoxIsEdited)
{
    TypeAtFocus(f, QStringLiteral("Alpha"));
    f.Click(QPoint(5000, -9000));
    ASSERT_FALSE(editor->IsVisible());
    const auto grab = [&] {
        QApplication::processEvents();
        return f.View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const DrawView& base = *f.View();
    const DocRect client = base.DocToClient(box->position);
    const QRect area = QRect(QPoint(client.left, client.top), QPoint(client.right, client.bottom))
                           .normalized()
                           .adjusted(6, 6, -6, -6);
    const QRect idle = InkBox(grab(), area);
    ASSERT_FALSE(idle.isEmpty());

    f.Command(32812); // the text tool again: a second box, edited at once
    f.Drag(QPoint(600, -6000), QPoint(3600, -7500));
    ASSERT_TRUE(editor->IsVisible());
    ASSERT_FALSE(editor->geometry().intersects(area));
    TypeAtFocus(f, QStringLiteral("Beta"));
    ASSERT_EQ(editor->GetWindowText(), QStringLiteral("Beta"));
    EXPECT_EQ(InkBox(grab(), area), idle) << "the first box draws its text while the second is edited";

    f.Click(QPoint(5000, -9000));
    EXPECT_EQ(InkBox(grab(), area), idle);
}

namespace {

// The first text box of a report (the one typed into first).
CDrawText* FirstText(CDI_RptDoc& doc)
{
    for (CDrawObj* obj : doc.GetObjects())
        if (auto* t = dynamic_cast<CDrawText*>(obj))
            return t;
    return nullptr;
}

QString StoredText(const CDrawText* box)
{
    return box != nullptr && box->textStore.GetLength() > 0 ? rich_text::StorePlainText(box->textStore) : QString();
}

// The text of the first box in a report file.
QString SavedText(const QString& path)
{
    CDI_RptDoc doc;
    if (!doc.OnOpenDocument(path))
        return QStringLiteral("<does not open>");
    return StoredText(FirstText(doc));
}

// Text typed at the focus, Chinese too (as an input method commits it: key
// events that carry the characters).
void TypeTextAtFocus(const QString& text)
{
    for (const QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
    QApplication::processEvents();
}

// Ends of an edit that leave the report open: a save to file, a print
// and a print preview whose dialogs answer no, an export whose file chooser
// is closed.
void SaveTo(ViewFixture& f, const QString& file)
{
    f.Doc()->SetPathName(file, false);
    f.Command(res::ID_FILE_SAVE);
}

void PrintNothing(ViewFixture& f, const QString&)
{
    CDI_RptView::SetPrintDialogHook([](QPrinter&) { return false; });
    f.Command(res::ID_FILE_PRINT);
    CDI_RptView::SetPrintDialogHook({});
}

void PreviewNothing(ViewFixture& f, const QString&)
{
    CDI_RptView::SetPreviewHook([](const std::function<void(QPrinter*)>&, const std::function<void(QPrinter*)>&) {});
    f.Command(res::ID_FILE_PRINT_PREVIEW);
    CDI_RptView::SetPreviewHook({});
}

void ExportNowhere(ViewFixture& f, const QString&)
{
    const suite::test::AnswerWhenShown<QDialog> close([](QDialog& chooser) { chooser.close(); });
    f.Command(res::ID_EXPORT_WORD);
    EXPECT_TRUE(close.answered());
}

// A box drawn with the text tool in the active window, and text typed into
// it at once.
CDrawText* DrawBoxAndType(ViewFixture& f, const QString& text)
{
    RegisterTextObjects(DrawClassRegistry::Standard());
    f.View()->activateWindow();
    f.View()->setFocus();
    QApplication::processEvents();
    f.Command(32812);
    f.Drag(QPoint(600, -3000), QPoint(3600, -4500));
    CDrawText* box = OnlyText(f);
    if (box != nullptr && f.View()->TextEditView()->IsVisible())
        TypeTextAtFocus(text);
    return box;
}

} // namespace

// Whatever ends the editing of a text box keeps what was typed into it,
// as one step of undo, before it does anything else: the box keeps its text
// on the page, in the file, and undo takes it back and redo brings it again.
TEST(TextEditEndsTest, TheTypedTextIsKeptWhateverEndsTheEdit)
{
    const QString typed = QStringLiteral("文本A 内容 first");
    struct Case {
        const char* name;
        std::function<void(ViewFixture&, const QString& file)> end;
        bool closes = false;
    };
    const std::vector<Case> cases = {
        {"a new text box",
         [](ViewFixture& f, const QString&) {
             f.Command(32812);
             f.Drag(QPoint(600, -6000), QPoint(3600, -7500));
         }},
        {"another tool", [](ViewFixture& f, const QString&) { f.Command(32772); }},
        {"another box's editor",
         [](ViewFixture& f, const QString&) {
             auto other = std::make_unique<CDrawText>(f.View(), DocRect(600, -6000, 3600, -7500));
             other->page = 0;
             f.Doc()->AddNoUndo(std::move(other));
             f.Click(QPoint(2100, -6700));
             f.Click(QPoint(2100, -6700));
         }},
        {"the next page", [](ViewFixture& f, const QString&) { f.Command(CDI_RptDoc::ID_NEXT_PAGE); }},
        {"save", SaveTo},
        {"close",
         [](ViewFixture& f, const QString& file) {
             f.Doc()->SetPathName(file, false);
             f.box.saveAnswer = IDYES_ANSWER;
             f.Command(res::ID_FILE_CLOSE);
         },
         true},
        {"print", PrintNothing},
        {"print preview", PreviewNothing},
        {"export", ExportNowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        f.Doc()->InsertPage(1, QStringLiteral("Report2"));
        f.Doc()->SetCurPage(0);
        CDrawText* box = DrawBoxAndType(f, typed);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(f.View()->TextEditView()->GetWindowText(), typed);
        const QString file = f.box.Path(QStringLiteral("kept.rpt"));

        c.end(f, file);
        QApplication::processEvents();
        if (c.closes) {
            EXPECT_EQ(SavedText(file), typed);
            continue;
        }
        ASSERT_EQ(FirstText(*f.Doc()), box);
        EXPECT_EQ(StoredText(box), typed);
        // The editor has left the box (for another one, or altogether).
        const CTextEditView* editor = f.View()->TextEditView();
        EXPECT_FALSE(editor->IsVisible() && editor->HoldsTextOf(box->textStore));
        if (QFileInfo::exists(file)) {
            EXPECT_EQ(SavedText(file), typed);
        }
        // Undo, step by step, until the typing is taken back: the step that
        // does it leaves the box as it was drawn; redo brings the text.
        int steps = 0;
        while (StoredText(box) == typed && f.Doc()->GetUndoCount() > 0 && steps < 5) {
            f.Command(res::ID_UNDO);
            ++steps;
        }
        ASSERT_EQ(FirstText(*f.Doc()), box);
        EXPECT_EQ(StoredText(box), QString()) << "after " << steps << " undo steps";
        f.Command(res::ID_REDO);
        EXPECT_EQ(StoredText(box), typed);
    }
}

// A save, a print or an export ends the edit (a save leaves the box
// selected). Opened again by a double click, the box takes the new typing: a
// click away keeps it in the box, the report counts as changed, and a save
// writes it.
TEST(TextEditEndsTest, ABoxEditedAgainAfterItsEditEndedKeepsTheNewTyping)
{
    const QString first = QStringLiteral("第一 first");
    const QString again = QStringLiteral("再 again");
    struct Case {
        const char* name;
        std::function<void(ViewFixture&, const QString& file)> end;
    };
    const std::vector<Case> cases = {
        {"save", SaveTo},
        {"print", PrintNothing},
        {"print preview", PreviewNothing},
        {"export", ExportNowhere},
    };
    const QPoint inBox(2100, -3750);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        CDrawText* box = DrawBoxAndType(f, first);
        ASSERT_NE(box, nullptr);
        const QString file = f.box.Path(QStringLiteral("again.rpt"));
        c.end(f, file);
        // The window is active again once a dialog has gone.
        f.View()->activateWindow();
        QApplication::processEvents();
        CTextEditView* editor = f.View()->TextEditView();
        ASSERT_EQ(StoredText(box), first);
        ASSERT_FALSE(editor->IsVisible());

        ClickWhereItLies(f, inBox);
        ClickWhereItLies(f, inBox);
        ASSERT_TRUE(editor->IsVisible());
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        TypeTextAtFocus(again);
        ASSERT_EQ(editor->GetWindowText(), first + again);
        f.Click(QPoint(5000, -9000));

        EXPECT_EQ(StoredText(box), first + again);
        EXPECT_TRUE(f.Doc()->IsModified());
        f.Doc()->SetPathName(file, false);
        f.Command(res::ID_FILE_SAVE);
        EXPECT_EQ(SavedText(file), first + again);
    }
}

// The size box shows the size of what is selected in the edited text: one
// size, none for a mixed selection, the caret's size without one. Escape in
// the list, or the list closed without a choice, changes nothing and
// records no step; a size typed with Enter reaches the selection and the
// box shows it.
TEST_F(TextInViewTest, TheSizeBoxShowsTheSelectionsSizeAndEscapeChangesNothing)
{
    // "AAA BBB": AAA 10.5 points, BBB 20.
    text->textStore.Assign(QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
                                      "\\'cb\\'ce\\'cc\\'e5;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs21 AAA \\fs40 BBB\\par\r\n}\r\n"));
    CMainFrame* frame = f.Frame();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    CFontSizeCombo* size = frame->GetFormatBar()->GetFontSizeCombo();
    const QPoint centre(2100, -900);
    f.Click(centre);
    f.Click(centre);
    ASSERT_TRUE(Editor()->IsVisible());
    ASSERT_EQ(Editor()->GetWindowText(), QStringLiteral("AAA BBB"));
    const auto pointsAt = [this](int position) {
        QTextCursor c(Editor()->Document());
        c.setPosition(position);
        return c.charFormat().fontPointSize();
    };
    const auto closeList = [&](bool escape) {
        size->setFocus();
        QApplication::processEvents();
        size->showPopup();
        QApplication::processEvents();
        if (escape)
            QTest::keyClick(size->view(), Qt::Key_Escape);
        else
            size->hidePopup();
        QApplication::processEvents();
        Editor()->setFocus();
        QApplication::processEvents();
    };
    const struct {
        const char* name;
        int from;
        int to;
        const char* shows;
    } cases[] = {
        {"one size", 4, 7, "20"},
        {"mixed sizes", 0, 7, ""},
        {"the caret, nothing selected", 1, 1, "10.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor()->SetSel(c.from, c.to);
        frame->UpdateCommandUI();
        EXPECT_EQ(size->currentText(), QString::fromLatin1(c.shows));
        const int steps = f.Doc()->GetUndoCount();
        for (bool escape : {true, false}) {
            closeList(escape);
            frame->UpdateCommandUI();
            EXPECT_EQ(pointsAt(2), 10.5) << "escape " << escape;
            EXPECT_EQ(pointsAt(6), 20.0) << "escape " << escape;
            EXPECT_EQ(f.Doc()->GetUndoCount(), steps) << "escape " << escape;
            EXPECT_EQ(size->currentText(), QString::fromLatin1(c.shows)) << "escape " << escape;
        }
    }

    // 16 typed and Enter: the selection takes it, one step, and the box shows
    // it.
    Editor()->SetSel(0, 7);
    frame->UpdateCommandUI();
    const int steps = f.Doc()->GetUndoCount();
    size->setFocus();
    QApplication::processEvents();
    size->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("16"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    frame->UpdateCommandUI();
    EXPECT_EQ(pointsAt(2), 16.0);
    EXPECT_EQ(pointsAt(6), 16.0);
    EXPECT_EQ(f.Doc()->GetUndoCount(), steps + 1);
    EXPECT_EQ(size->currentText(), QStringLiteral("16"));
}

// A text whose editing ended shows as the page draws it, whatever ended
// the editing: no selection highlight (of an active or inactive window)
// stays over it, and its text is drawn.
TEST_F(TextBoxInViewTest, NoSelectionHighlightStaysOnceTheEditingEnds)
{
    f.AddRect(DocRect(5000, -6000, 7000, -7500)); // another object
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"photo tool, its box drawn, the page clicked",
         [&] {
             f.Command(32804); // Insert > photo
             f.Drag(QPoint(5000, -3000), QPoint(7000, -4500));
             f.Click(QPoint(5000, -9000));
         }},
        {"another object clicked", [&] { f.Click(QPoint(6000, -6700)); }},
        {"the page clicked", [&] { f.Click(QPoint(5000, -9000)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWhereItLies(f, QPoint(2100, -3200));
        ClickWhereItLies(f, QPoint(2100, -3200));
        ASSERT_TRUE(editor->IsVisible());
        editor->SetSel(0, -1);
        TypeAtFocus(f, QStringLiteral("Alpha Beta"));
        editor->SetSel(6, 10); // a word selected, highlighted
        c.end();
        QApplication::processEvents();
        EXPECT_FALSE(editor->IsVisible());
        EXPECT_FALSE(f.View()->IsSelected(box));
        const DocRect client = f.View()->DrawView::DocToClient(box->position);
        const QRect area = QRect(QPoint(client.left, client.top), QPoint(client.right, client.bottom))
                               .normalized()
                               .translated(f.View()->PixelShift(), 0)
                               .adjusted(6, 6, -6, -6);
        const QImage shown = f.View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPalette palette = editor->palette();
        const QRgb active = palette.color(QPalette::Active, QPalette::Highlight).rgb();
        const QRgb inactive = palette.color(QPalette::Inactive, QPalette::Highlight).rgb();
        int highlighted = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.pixel(x, y) == active || shown.pixel(x, y) == inactive)
                    ++highlighted;
        EXPECT_EQ(highlighted, 0);
        EXPECT_FALSE(InkBox(shown, area).isEmpty()) << "the text is drawn";
        QString text;
        int align = 0;
        box->GetPlainText(f.View(), text, align);
        EXPECT_EQ(text, QStringLiteral("Alpha Beta"));
    }
}
