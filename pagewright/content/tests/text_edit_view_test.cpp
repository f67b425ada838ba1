// The in-place editor: editing a text box, the formatting commands and their
// undo steps, delete, paste, the format bar calls and the default text.
#include "object_test_support.h"
#include "test_path.h"

#include "content/default_text.h"
#include "content/rich_text_format.h"
#include "content/text_format_ops.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsTextItem>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace object_test;

namespace {

// The report view's part: a formatting change goes to the one selected
// object as key 1024.
void AnswerAsTheView(Report& r)
{
    // Every textEditChanged signal from the editor is answered here; the lambda holds the report
    // by reference, and the editor belongs to that same report.
    QObject::connect(r.editor.get(), &CTextEditView::textEditChanged, [&r](int code, qintptr value) {
        // With no object or several objects selected, the change is dropped, so no store is
        // touched.
        if (r.view.GetSelection().size() != 1)
            return;
        CDrawObj* obj = r.view.GetSelection().front();
        // The value is handed over through formatValue, and the code goes as its decimal string,
        // before the selected object runs the format command.
        obj->formatValue = static_cast<int>(value);
        obj->DoCommand(CDrawObj::kFormatCommand, QString::number(code), 0);
    });
}

// Inserts at the editor's own cursor and writes the moved cursor back, so later calls see the
// caret after the typed text; this insertion is what GetModify later reports as pending typing.
void Type(CTextEditView& editor, const QString& text)
{
    QTextCursor c = editor.Cursor();
    c.insertText(text);
    editor.SetCursor(c);
}

// The plain text and first character's format of a store.
QTextCharFormat FirstFormat(const CRtfMemFile& store, QString* text = nullptr, Qt::Alignment* align = nullptr)
{
    // A scratch document apart from any editor, so reading a store never disturbs the editor's
    // state.
    QTextDocument doc;
    rich_text::ReadRtf(store.Data(), &doc, nullptr);
    if (text != nullptr)
        *text = doc.toPlainText();
    if (align != nullptr)
        *align = doc.firstBlock().blockFormat().alignment();
    QTextCursor c(&doc);
    // A cursor's charFormat is that of the character before it, so position 1 reads the first
    // character's own format rather than the block's.
    c.setPosition(1);
    return c.charFormat();
}

// Adds a text box, selects it and places the view's editor over it, which leaves the editor
// visible and ready for Type.
CDrawText* OpenTextBox(Report& r)
{
    CDrawText* text = r.AddText();
    r.view.Select(text);
    text->PlaceEditor(&r.view);
    return text;
}

} // namespace

// Typing, then three commands over the whole text, then EndEdit; each step becomes one undo step,
// and undo and redo then act on the stored text while the editor stays hidden.
TEST(TextEditView, ATextBoxEditedBoldCentredColouredUndoneAndRedone)
{
    Report r;
    AnswerAsTheView(r);
    CDrawText* text = OpenTextBox(r);
    ASSERT_TRUE(r.editor->IsVisible());
    Type(*r.editor, QStringLiteral("Hello 温度"));
    // SetSel(0, -1) selects everything, so the following commands apply to every character.
    r.editor->SetSel(0, -1);
    r.editor->OnCommand(CTextEditView::kBold);
    r.editor->OnCommand(CTextEditView::kAlignCenter);
    // The colour source answers 0x0000FF for the font colour button and -1 for any other; the
    // stored colour then reads back as (255, 0, 0), so the low byte is taken as red.
    r.editor->SetColorButtonSource([](int id) -> long { return id == CTextEditView::kFontColor ? 0x0000FF : -1; });
    r.editor->OnCommand(CTextEditView::kFontColor);
    // EndEdit commits the editor's text to textStore and hides the editor.
    text->EndEdit(&r.view);
    EXPECT_FALSE(r.editor->IsVisible());

    QString plain;
    Qt::Alignment align;
    QTextCharFormat f = FirstFormat(text->textStore, &plain, &align);
    EXPECT_EQ(plain, QStringLiteral("Hello 温度"));
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(align & Qt::AlignHCenter);

    // Four steps: the typing, bold, centre, colour.
    EXPECT_EQ(r.doc.GetUndoCount(), 4);
    r.doc.OnEditUndo(); // colour
    r.doc.OnEditUndo(); // centre
    // After two undos bold is still there but centring is gone, so each step restores only its own
    // change.
    f = FirstFormat(text->textStore, &plain, &align);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_FALSE(align & Qt::AlignHCenter);
    r.doc.OnEditUndo(); // bold
    f = FirstFormat(text->textStore, &plain);
    EXPECT_NE(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(plain, QStringLiteral("Hello 温度"));
    r.doc.OnEditUndo(); // the typing
    // Undoing the typing leaves the store without any plain text.
    EXPECT_EQ(rich_text::StorePlainText(text->textStore), QString());
    // Four redos replay the typing, bold, centre and colour in that order.
    r.doc.OnEditRedo();
    r.doc.OnEditRedo();
    r.doc.OnEditRedo();
    r.doc.OnEditRedo();
    f = FirstFormat(text->textStore, &plain, &align);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(align & Qt::AlignHCenter);
    EXPECT_FALSE(r.editor->IsVisible()) << "undo ends editing";
}

// Bold is applied twice with nothing typed in between; only the first press stores the typing as
// an undo step, yet both presses signal code 1.
TEST(TextEditView, BoldPressedTwiceStoresTheTypingOnce)
{
    Report r;
    CDrawText* text = OpenTextBox(r);
    (void)text;
    std::vector<int> codes;
    // Only records the codes; with no AnswerAsTheView connected, the signals change no object.
    QObject::connect(r.editor.get(), &CTextEditView::textEditChanged, [&codes](int code, qintptr) { codes.push_back(code); });
    Type(*r.editor, QStringLiteral("abc"));
    EXPECT_TRUE(r.editor->GetModify());
    r.editor->OnCommand(CTextEditView::kBold);
    // Applying a format first commits the pending typing, which clears the modify flag and adds
    // the one undo step.
    EXPECT_FALSE(r.editor->GetModify());
    EXPECT_EQ(r.doc.GetUndoCount(), 1);
    r.editor->OnCommand(CTextEditView::kBold);
    EXPECT_EQ(r.doc.GetUndoCount(), 1) << "nothing typed since: nothing stored";
    EXPECT_EQ(codes, (std::vector<int>{1, 1}));
    // Toggled on, then off.
    EXPECT_FALSE(rich_text::SelectionHasEffect(r.editor->Cursor(), 1));
}

// At a caret kEditClear removes the next character; over a range it removes the range.
TEST(TextEditView, DeleteAtACaretRemovesTheNextCharacter)
{
    Report r;
    OpenTextBox(r);
    Type(*r.editor, QStringLiteral("abcd"));
    // SetSel(1, 1) is an empty selection with the caret between a and b, so b goes and acd
    // remains.
    r.editor->SetSel(1, 1);
    EXPECT_TRUE(r.editor->OnCommand(CTextEditView::kEditClear));
    EXPECT_EQ(r.editor->GetWindowText(), QStringLiteral("acd"));
    // Range 0 to 2 of acd covers a and c, which leaves d.
    r.editor->SetSel(0, 2);
    r.editor->OnCommand(CTextEditView::kEditClear);
    EXPECT_EQ(r.editor->GetWindowText(), QStringLiteral("d"));
}

TEST(TextEditView, PasteInsertsOnlyTheCharactersAndLeavesTheClipboard)
{
    Report r;
    OpenTextBox(r);
    Type(*r.editor, QStringLiteral("<>"));
    r.editor->SetSel(1, 1);
    // The clipboard takes ownership of mime, which offers bold red HTML and a plain form of the
    // same characters.
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b style='color:red'>粗体</b> text"));
    mime->setText(QStringLiteral("粗体 text"));
    QApplication::clipboard()->setMimeData(mime);
    // Only the plain characters are inserted at the caret, between < and >.
    EXPECT_TRUE(r.editor->OnCommand(CTextEditView::kEditPaste));
    EXPECT_EQ(r.editor->GetWindowText(), QStringLiteral("<粗体 text>"));
    QTextCursor c = r.editor->Cursor();
    // Position 2 lies after the first pasted character, so charFormat reads that character's
    // format.
    c.setPosition(2);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold) << "the pasted characters take the caret's format";
    EXPECT_FALSE(c.charFormat().foreground().color() == QColor(255, 0, 0));
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml()) << "the clipboard still offers HTML";
}

// OnFormatQuery answers 1 even before any text box is open, and it leaves CFM_SIZE clear in the
// mask.
TEST(TextEditView, FormatBarApplyAndQuery)
{
    Report r;
    // Nothing edited yet (an image or nothing selected): no size to show,
    // so the bar's size box stays empty instead of reading 0.
    platform::CHARFORMAT idle;
    EXPECT_EQ(r.editor->OnFormatQuery(idle), 1);
    EXPECT_EQ(idle.dwMask & platform::CFM_SIZE, 0u);
    OpenTextBox(r);
    Type(*r.editor, QStringLiteral("abc"));
    r.editor->SetSel(0, -1);
    platform::CHARFORMAT cf;
    cf.dwMask = platform::CFM_ITALIC | platform::CFM_SIZE;
    cf.dwEffects = platform::CFE_ITALIC;
    cf.yHeight = 400; // twips: 20 points
    qintptr reported = 0;
    int code = -1;
    // Keeps only the last signal: OnFormatApply sends code 0 with a value that is read below as a
    // pointer to a CHARFORMAT.
    QObject::connect(r.editor.get(), &CTextEditView::textEditChanged, [&](int c, qintptr v) {
        code = c;
        reported = v;
    });
    EXPECT_EQ(r.editor->OnFormatApply(cf), 1);
    EXPECT_EQ(code, 0);
    ASSERT_NE(reported, 0);
    // The pointed-to structure carries the applied size of 400 twips.
    EXPECT_EQ(reinterpret_cast<const platform::CHARFORMAT*>(reported)->yHeight, 400);
    platform::CHARFORMAT back;
    // Querying after the apply reads the same italic effect and 400 twips back from the selection.
    EXPECT_EQ(r.editor->OnFormatQuery(back), 1);
    EXPECT_TRUE(back.dwEffects & platform::CFE_ITALIC);
    EXPECT_EQ(back.yHeight, 400);
}

// The editor's text is set up when the editor is first used (a window
// opens without laying any text out): a place and zoom given before then
// hold for it, and an editor never placed wraps nowhere, as before.
TEST(TextEditView, PlaceAndZoomGivenBeforeTheFirstUseHold)
{
    Report r;
    // Place and zoom are given before TextItem is first asked for; the 300-wide rectangle at zoom
    // 2 gives scale 2 and a text width of 300 / 2 = 150.
    r.editor->Place(QRect(0, 0, 300, 100));
    r.editor->SetZoom(2.0f);
    QGraphicsTextItem* item = r.editor->TextItem();
    EXPECT_EQ(item->scale(), 2.0);
    EXPECT_EQ(item->textWidth(), 150.0);
    // With no text box loaded, the document's default font family is System.
    EXPECT_EQ(item->document()->defaultFont().family(), QStringLiteral("System"));

    // A second report whose editor was never placed keeps the unlimited width -1 and scale 1.
    Report unplaced;
    EXPECT_EQ(unplaced.editor->TextItem()->textWidth(), -1.0);
    EXPECT_EQ(unplaced.editor->TextItem()->scale(), 1.0);
}

TEST(TextEditView, AnUntouchedTextKeepsItsBytesAndAnEmptyOneTakesTheDefault)
{
    Report r;
    CDrawText* text = r.AddText();
    // Bytes the writer would not produce.
    const QByteArray odd = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 same\\par}\0trailing";
    text->textStore.Assign(odd);
    r.view.Select(text);
    text->PlaceEditor(&r.view);
    // A commit with nothing typed leaves the assigned bytes as they are, and EndEdit changes
    // nothing either.
    text->CommitEditText();
    text->EndEdit(&r.view);
    EXPECT_EQ(text->textStore.ToByteArray(), odd);

    // A new, empty text box committed without any editing takes the default rich text, whose font
    // table entry is matched here as escaped bytes.
    CDrawText* fresh = r.AddText();
    r.view.Select(fresh);
    fresh->CommitEditText();
    EXPECT_TRUE(fresh->textStore.ToByteArray().contains("\\'cb\\'ce\\'cc\\'e5")) << "the default text's font";
}

TEST(DefaultText, AMissingFileGivesTheBuiltInTextWithOneWarningNamingItsPath)
{
    TestEnvironment env;
    // Static, because only a lambda without captures converts to QtMessageHandler; it points at
    // this test's list.
    static QStringList* seen = nullptr;
    QStringList messages;
    seen = &messages;
    // Only warnings are collected; the previous handler comes back before the checks, so warnings
    // from later code stay out of the list.
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg)
                seen->append(m);
        });
    // No program folder (tools, tests): the built-in text without a word.
    env.folder.clear();
    EXPECT_EQ(LoadDefaultRichText(env), BuiltInDefaultRichText());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    QTemporaryDir empty;
    env.folder = empty.path();
    // The same empty folder is asked for twice; both calls answer the built-in text, and the whole
    // run allows at most one warning.
    EXPECT_EQ(LoadDefaultRichText(env), BuiltInDefaultRichText());
    EXPECT_EQ(LoadDefaultRichText(env), BuiltInDefaultRichText());
    qInstallMessageHandler(old);
    // Said at most once a run (an earlier test may have said it), with the
    // file's path.
    EXPECT_LE(messages.size(), 1);
    for (const QString& m : messages)
        EXPECT_TRUE(m.contains(empty.filePath(QStringLiteral("wenben.dat")))) << m.toStdString();
    // The shipped file: same text, found whatever its case.
    QTemporaryDir upper;
    // The shipped file is copied under an upper-case name into a fresh folder, so the loader has
    // to find it without matching case.
    QFile::copy(suite::test::qTestPath(CONTENT_DEFAULT_DATA "/wenben.dat"),
                upper.filePath(QStringLiteral("WENBEN.DAT")));
    env.folder = upper.path();
    EXPECT_EQ(LoadDefaultRichText(env),
              ReadFile(suite::test::qTestPath(CONTENT_DEFAULT_DATA "/wenben.dat")));
    // The shipped file and the built-in text are the same bytes, so a missing file changes no
    // output.
    EXPECT_EQ(ReadFile(suite::test::qTestPath(CONTENT_DEFAULT_DATA "/wenben.dat")),
              BuiltInDefaultRichText());
}

// The rich_text helpers work on a bare store, with no editor or view.
TEST(TextFormatOps, HeadlessFormsOnAStore)
{
    TestEnvironment env;
    CRtfMemFile store;
    int alignment = -1;
    // An empty store gives no text and alignment 1.
    EXPECT_EQ(rich_text::StorePlainText(store, &alignment), QString());
    EXPECT_EQ(alignment, 1);
    store.Assign(Rtf("\\b bold start\\b0  rest"));
    // Replacing the text with alignment 2 keeps the first character's format (bold here), and 2
    // reads back as right alignment.
    rich_text::ReplaceStoreText(store, env, QStringLiteral("new text"), 2);
    QString plain;
    Qt::Alignment align;
    const QTextCharFormat f = FirstFormat(store, &plain, &align);
    EXPECT_EQ(plain, QStringLiteral("new text"));
    EXPECT_EQ(f.fontWeight(), QFont::Bold) << "the format of the start is kept";
    EXPECT_TRUE(align & Qt::AlignRight);
    // Codes 4, 5 and 6 with value 0 set the alignments that StorePlainText then reports as 1, 0
    // and 2 in turn.
    for (int code = 4; code <= 6; ++code) {
        rich_text::ApplyFormatToStore(store, env, code, 0);
        rich_text::StorePlainText(store, &alignment);
        EXPECT_EQ(alignment, code == 4 ? 1 : code == 5 ? 0 : 2);
    }
    // Code 7 takes its colour from the value; 0x00FF00 reads back as (0, 255, 0).
    rich_text::ApplyFormatToStore(store, env, 7, 0x00FF00);
    EXPECT_EQ(FirstFormat(store).foreground().color(), QColor(0, 255, 0));
}
