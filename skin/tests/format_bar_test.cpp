// The text format bar: sizes in twips, the font list, and what it tells
// the text being edited.
#include "run_to_end.h"
#include "test_support.h"

#include "skin/font_combos.h"
#include "skin/skin_resources.h"
#include "skin/text_format_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <cstdlib>
#include <algorithm>
#include <iterator>
#include <set>

namespace {

// Each case pairs typed text with the twips it should give, at 20 twips a point: "12" gives 240
// and "10.5" gives 210. The table marks blank or whitespace-only text with -1 and anything that is
// not a plain decimal number (a comma, hex, a unit, "nan", "inf", a lone sign or exponent) with
// -2. It keeps values out of range too: negatives give 0, 1638 points gives 32760, and 1639 or
// more, "1e99" and "1e999" included, give 32761.
TEST(FontSize, TwipsOfTheTypedText)
{
    struct Case {
        const char* text;
        int twips;
    };
    const Case cases[] = {
        {"12", 240},     {"10.5", 210},  {"0.9", 18},    {"abc", -2},    {"-3", 0},      {"", -1},
        {"  \t", -1},    {"nan", -2},    {"inf", -2},    {"10,5", -2},   {"1e99", 32761}, {"+12", 240},
        {"1e1", 200},    {" 9 ", 180},   {".5", 10},     {"1.", 20},     {"1e", -2},     {"0x10", -2},
        {"1e999", 32761}, {"1e-999", 0}, {"1638", 32760}, {"1639", 32761}, {"12pt", -2},  {"-", -2},
    };
    // The typed text goes into the failure message, so a failing row names its own input.
    for (const Case& c : cases)
        EXPECT_EQ(CFontSizeCombo::ParseTwips(QString::fromUtf8(c.text)), c.twips) << c.text;
}

TEST(FontSize, ShownAsWholeOrHalfPoints)
{
    EXPECT_EQ(CFontSizeCombo::TwipsToText(240), QStringLiteral("12"));
    EXPECT_EQ(CFontSizeCombo::TwipsToText(210), QStringLiteral("10.5"));
    // 215 twips is 10.75 points, midway between 10.5 and 11, so this case also fixes that a tie
    // rounds up to the next half point.
    EXPECT_EQ(CFontSizeCombo::TwipsToText(215), QStringLiteral("11")); // rounds to half points
    EXPECT_EQ(CFontSizeCombo::TwipsToText(0), QStringLiteral("0"));
    // -1, the value for an empty field, shows as empty text rather than as a number.
    EXPECT_EQ(CFontSizeCombo::TwipsToText(-1), QString());
}

// A comma locale changes nothing: the point is always ".".
TEST(FontSize, ReadsThePointUnderACommaLocale)
{
    // localedef builds a de_DE locale with a comma decimal point in a temporary folder, so the
    // test does not depend on which locales the machine has installed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const suite::test::RunResult localedef =
        suite::test::RunProgram(QStandardPaths::findExecutable(QStringLiteral("localedef")),
                                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                 QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("de_DE.UTF-8"))});
    ASSERT_EQ(localedef.exitCode, 0) << localedef.err.toStdString();
    // LOCPATH is saved so it can be put back as it was, unset if it was unset, once the parsing
    // has been checked.
    const QByteArray oldPath = qgetenv("LOCPATH");
    // Pointing LOCPATH at the folder lets the C library's setlocale find the locale built there.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // The locale took: the C library reads "10.5" as 10.
    EXPECT_EQ(std::strtod("10.5", nullptr), 10.0);
    // Both results are taken while the comma locale is active; the checks come only after
    // LC_NUMERIC is back to "C", so a failing expectation leaves the later tests under the C
    // locale.
    const int point = CFontSizeCombo::ParseTwips(QStringLiteral("10.5"));
    const int comma = CFontSizeCombo::ParseTwips(QStringLiteral("10,5"));
    std::setlocale(LC_NUMERIC, "C");
    if (oldPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldPath);
    EXPECT_EQ(point, 210);
    // The comma form stays invalid (-2) even under a locale whose own point is a comma.
    EXPECT_EQ(comma, -2);
}

// The families fontconfig lists for a language, first name of each line.
std::set<QString> fontconfigFamilies(const char* lang)
{
    // fc-list is asked for scalable families that cover the given language, printing only the
    // family element of each font.
    const suite::test::RunResult fc = suite::test::RunProgram(
        QStandardPaths::findExecutable(QStringLiteral("fc-list")),
        {QStringLiteral(":scalable=true:lang=%1").arg(QLatin1String(lang)), QStringLiteral("family")});
    EXPECT_EQ(fc.exitCode, 0) << fc.err.toStdString();
    std::set<QString> names;
    // A line can list several names for one family, separated by commas; only the first is kept,
    // and the set removes the repeats that several styles of one family produce.
    for (const QString& line : QString::fromUtf8(fc.out).split(QLatin1Char('\n'))) {
        const QString first = line.section(QLatin1Char(','), 0, 0).trimmed();
        if (!first.isEmpty())
            names.insert(first);
    }
    return names;
}

TEST(FontNames, ListTheScalableChineseAndLatinFaces)
{
    EnsureQApplication();
    const std::set<QString> chinese = fontconfigFamilies("zh-cn");
    const std::set<QString> latin = fontconfigFamilies("en");
    ASSERT_FALSE(chinese.empty());
    ASSERT_FALSE(latin.empty());
    // Multisets keep duplicates, so the set differences below also catch a name that the combo
    // shows more than once.
    std::multiset<QString> expected;
    for (const QString& f : chinese)
        expected.insert(latin.count(f) ? f + QStringLiteral(" (中文 GB2312)") : f);
    for (const QString& f : latin)
        expected.insert(chinese.count(f) ? f + QStringLiteral(" (西方)") : f);

    CFontNameCombo combo;
    combo.FillFonts(DEFAULT_CHARSET);
    std::multiset<QString> shown;
    for (int i = 0; i < combo.count(); ++i) {
        shown.insert(combo.itemText(i));
        const FontRecord* rec = combo.GetRecord(i);
        ASSERT_NE(rec, nullptr);
        // Every entry must be a scalable face with one of the two script charsets, so no
        // printer-only font and no other script enters the list.
        EXPECT_EQ(rec->flags, FontRecord::kTrueType); // no printer fonts
        EXPECT_TRUE(rec->charSet == GB2312_CHARSET || rec->charSet == ANSI_CHARSET);
    }
    std::vector<QString> missing, extra;
    std::set_difference(expected.begin(), expected.end(), shown.begin(), shown.end(), std::back_inserter(missing));
    std::set_difference(shown.begin(), shown.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << ::testing::PrintToString(extra);

    // One script only: no suffixes.
    combo.FillFonts(GB2312_CHARSET);
    // Filled for GB2312 alone, the combo must hold exactly one entry per Chinese family, with no
    // suffix on any of them.
    EXPECT_EQ(combo.count(), int(chinese.size()));
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_FALSE(combo.itemText(i).endsWith(QLatin1Char(')'))) << combo.itemText(i).toStdString();
}

TEST(FontNames, SelectFaceFindsTheEntryOfItsScript)
{
    EnsureQApplication();
    CFontNameCombo combo;
    combo.FillFonts(DEFAULT_CHARSET);
    // A face of both scripts: each set picks its own entry.
    QString both;
    // The first entry with the Western suffix is a face of both scripts; its record holds the bare
    // face name.
    for (int i = 0; i < combo.count() && both.isEmpty(); ++i) {
        if (combo.itemText(i).endsWith(QStringLiteral(" (西方)")))
            both = combo.GetRecord(i)->face;
    }
    ASSERT_FALSE(both.isEmpty());
    // Selecting by face and charset must land on the suffixed entry of that charset, not simply on
    // the first entry with the face.
    combo.SelectFace(both, GB2312_CHARSET);
    EXPECT_EQ(combo.currentText(), both + QStringLiteral(" (中文 GB2312)"));
    combo.SelectFace(both, ANSI_CHARSET);
    EXPECT_EQ(combo.currentText(), both + QStringLiteral(" (西方)"));
    // A face that is not in the list is shown as typed, in the edit field.
    combo.SelectFace(QStringLiteral("No Such Face"), DEFAULT_CHARSET);
    EXPECT_EQ(combo.currentText(), QStringLiteral("No Such Face"));
}

// Records every notification, and answers queries with its format.
struct FakeEditor : FormatBarReceiver {
    struct Note {
        std::uint32_t code;
        platform::CHARFORMAT format;
    };
    std::vector<Note> notes;
    platform::CHARFORMAT current;

    void OnFormatBarNotify(int barId, std::uint32_t code, platform::CHARFORMAT* format) override
    {
        EXPECT_EQ(barId, CTextFormatBar::kBarId);
        // A query is answered by copying the editor's current format into the bar's structure,
        // before the note records it.
        if (code == FMTN_QUERY && format != nullptr)
            *format = current;
        // A format pointer is expected with queries and applies only; the plain focus and return
        // notifications carry none.
        EXPECT_EQ(format != nullptr, code == FMTN_QUERY || code == FMTN_APPLY);
        // The note records a copy of the format as it was at that moment, so later queries and
        // applies do not change earlier notes.
        notes.push_back({code, format != nullptr ? *format : platform::CHARFORMAT{}});
    }
    std::vector<std::uint32_t> codes() const
    {
        std::vector<std::uint32_t> out;
        for (const Note& n : notes)
            out.push_back(n.code);
        return out;
    }
};

class FormatBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skin must exist before the bar loads its toolbar resource, since the bar is drawn
        // with it.
        skinState = MakeSkin(0);
        skin::ToolBarResource res;
        res.id = 231;
        res.width = 16;
        res.height = 16;
        // The two combos take the first two button slots, followed by a separator and two plain
        // commands, so the strip draws four images.
        res.commands = {CTextFormatBar::kFontNameId, CTextFormatBar::kFontSizeId, skin::kSeparator, 104, 108};
        res.bitmap = QImage(4 * 16, 17, QImage::Format_RGB32);
        res.bitmap.fill(qRgb(192, 192, 192));
        skin::RegisterToolBar(res);
        bar = std::make_unique<CTextFormatBar>();
        bar->SetControlId(CTextFormatBar::kBarId);
        ASSERT_TRUE(bar->LoadToolBarEx(231));
        bar->PositionCombos();
        bar->SetReceiver(&editor);
        bar->SetMessageHandler([this](int id, const QString&) { messages.push_back(id); });
        // The editor starts with face, charset and size all set: DejaVu Sans, Western, 240 twips
        // (12 points).
        editor.current.dwMask = platform::CFM_FACE | platform::CFM_CHARSET | platform::CFM_SIZE;
        editor.current.SetFaceName(QStringLiteral("DejaVu Sans"));
        editor.current.bCharSet = ANSI_CHARSET;
        editor.current.yHeight = 240;
        bar->show();
    }

    // sendEvent delivers the event at once, so the notifications it causes are recorded before the
    // helper returns.
    static void focus(QWidget* w, QEvent::Type type)
    {
        QFocusEvent e(type, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }
    static void key(QWidget* w, int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    std::unique_ptr<skin::SkinState> skinState;
    std::unique_ptr<CTextFormatBar> bar;
    FakeEditor editor;
    std::vector<int> messages;
};

TEST_F(FormatBarTest, CombosTakeTheFirstTwoButtons)
{
    EXPECT_EQ(bar->GetButtonKind(0), kButtonControl);
    EXPECT_EQ(bar->GetButtonKind(1), kButtonControl);
    // Index 2 is the separator, so index 3 is command 104, the first plain button.
    EXPECT_EQ(bar->GetButtonKind(3), kButtonPlain);
    EXPECT_TRUE(bar->GetFontNameCombo()->isVisible());
    EXPECT_TRUE(bar->GetFontSizeCombo()->isVisible());
    // Combo widths are counted in the bar's character width: 48 for the name and 10 for the size.
    EXPECT_EQ(bar->GetFontNameCombo()->width(), 48 * bar->GetCharSize().width());
    EXPECT_EQ(bar->GetFontSizeCombo()->width(), 10 * bar->GetCharSize().width());
    // At most four characters can be typed in the size field.
    EXPECT_EQ(bar->GetFontSizeCombo()->GetLimitText(), 4);
    EXPECT_LT(bar->GetFontSizeCombo()->geometry().right(), bar->GetButton(104)->geometry().left());
    EXPECT_LT(bar->GetFontNameCombo()->geometry().right(), bar->GetFontSizeCombo()->geometry().left());
    // The name list: entries at least 15 high, with the scalable-font mark.
    CFontNameCombo* name = bar->GetFontNameCombo();
    name->showPopup();
    EXPECT_GE(name->view()->visualRect(name->model()->index(0, 0)).height(), 15);
    SaveShot(name->view()->grab().toImage(), "fontnames");
    name->hidePopup();
    SaveShot(bar->grab().toImage(), "formatbar");
}

TEST_F(FormatBarTest, TheFaceListIsFilledAfterTheFirstPaintOrWhenFirstNeeded)
{
    // The bar is shown but not painted yet: no list.
    CFontNameCombo* name = bar->GetFontNameCombo();
    // The shown bar has not been painted yet, so its face list has not been filled.
    EXPECT_EQ(name->count(), 0);
    (void)bar->grab();
    // Filling the list is not done inside the paint itself; it waits for the posted events.
    EXPECT_EQ(name->count(), 0) << "not within the paint";
    QCoreApplication::sendPostedEvents();
    const int all = name->count();
    EXPECT_GT(all, 0) << "once the paint is over";

    // Needed before any paint: finding a face, the focus or a drop-down.
    const std::function<void(CFontNameCombo&)> needs[] = {
        [](CFontNameCombo& c) { EXPECT_GE(c.FindStringExact(QStringLiteral("DejaVu Sans")), 0); },
        [](CFontNameCombo& c) { c.SelectFace(QStringLiteral("DejaVu Sans"), ANSI_CHARSET); },
        [](CFontNameCombo& c) {
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(&c, &in);
        },
        [](CFontNameCombo& c) {
            c.showPopup();
            c.hidePopup();
        },
    };
    // Each need runs on a fresh bar that has never been painted, so only the need itself can fill
    // its list, and it must fill it to the same count as the painted bar.
    for (const auto& need : needs) {
        CTextFormatBar fresh;
        ASSERT_EQ(fresh.GetFontNameCombo()->count(), 0);
        need(*fresh.GetFontNameCombo());
        EXPECT_EQ(fresh.GetFontNameCombo()->count(), all);
    }
}

TEST_F(FormatBarTest, NotifiesInOrderAndAppliesTheSize)
{
    // With a view, the update asks the editor for its format and shows 240 twips as "12".
    bar->OnUpdateCmdUI(true);
    EXPECT_EQ(bar->GetFontSizeCombo()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(bar->GetFontNameCombo()->currentText(), QStringLiteral("DejaVu Sans"));
    CFontSizeCombo* size = bar->GetFontSizeCombo();
    focus(size, QEvent::FocusIn);
    size->setEditText(QStringLiteral("10.5"));
    focus(size, QEvent::FocusOut);
    // The order is query on update, then set-focus and kill-focus on the focus change, then the
    // apply that leaving the size field causes.
    EXPECT_EQ(editor.codes(), (std::vector<std::uint32_t>{FMTN_QUERY, NM_SETFOCUS, NM_KILLFOCUS, FMTN_APPLY}));
    const platform::CHARFORMAT& applied = editor.notes.back().format;
    EXPECT_EQ(applied.cbSize, 60u);
    // The apply carries the size alone, so the face and charset of the text are left as they are.
    EXPECT_EQ(applied.dwMask, platform::CFM_SIZE);
    EXPECT_EQ(applied.yHeight, 210);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FormatBarTest, BadSizesRaiseTheirMessageAndSendNothing)
{
    struct Case {
        const char* text;
        int message; // 0: applied
        int twips;
    };
    const Case cases[] = {
        {"12", 0, 240},   {"0.9", CTextFormatBar::kNumberRange, 0}, {"abc", CTextFormatBar::kEnterNumber, 0},
        {"-3", CTextFormatBar::kNumberRange, 0}, {"nan", CTextFormatBar::kEnterNumber, 0},
        {"1e99", CTextFormatBar::kNumberRange, 0}, {"", 0, 0},
    };
    // The notes and messages are cleared before each case so that only this case's notifications
    // are counted.
    for (const Case& c : cases) {
        editor.notes.clear();
        messages.clear();
        bar->GetFontSizeCombo()->setEditText(QString::fromUtf8(c.text));
        bar->ApplyFontSize();
        ASSERT_FALSE(editor.notes.empty()) << c.text;
        // Applying a size always reports the loss of focus first, whatever the text is.
        EXPECT_EQ(editor.notes[0].code, NM_KILLFOCUS) << c.text;
        if (c.message != 0) {
            EXPECT_EQ(messages, std::vector<int>{c.message}) << c.text;
            // A rejected size raises exactly one message and sends no apply.
            EXPECT_EQ(editor.notes.size(), 1u) << c.text;
        } else if (c.twips == 0) {
            // An empty field is neither applied nor rejected.
            EXPECT_TRUE(messages.empty()) << c.text; // empty: nothing
            EXPECT_EQ(editor.notes.size(), 1u) << c.text;
        } else {
            ASSERT_EQ(editor.notes.size(), 2u) << c.text;
            EXPECT_EQ(editor.notes[1].format.yHeight, c.twips) << c.text;
        }
    }
}

TEST_F(FormatBarTest, AppliesTheFaceOrArial)
{
    CFontNameCombo* name = bar->GetFontNameCombo();
    const int i = name->FindStringExact(QStringLiteral("DejaVu Sans Mono"));
    ASSERT_GE(i, 0);
    name->setCurrentIndex(i);
    // The face picked from the list is applied with its charset from the list entry.
    bar->ApplyFontName();
    ASSERT_EQ(editor.codes(), (std::vector<std::uint32_t>{NM_KILLFOCUS, FMTN_APPLY}));
    platform::CHARFORMAT cf = editor.notes[1].format;
    EXPECT_EQ(cf.dwMask, 0x28000000u);
    EXPECT_EQ(cf.FaceName(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(cf.bCharSet, ANSI_CHARSET);
    EXPECT_EQ(cf.bPitchAndFamily, 0x31);
    editor.notes.clear();
    name->setEditText(QStringLiteral("Nothing Like It"));
    // A face that is not in the list is applied as Arial with the default charset and pitch 0.
    bar->ApplyFontName();
    cf = editor.notes.back().format;
    EXPECT_EQ(cf.FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(cf.bCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(cf.bPitchAndFamily, 0);
}

TEST_F(FormatBarTest, EscapeRestoresBothCombosAndEnterReturns)
{
    bar->OnUpdateCmdUI(true);
    bar->GetFontNameCombo()->setEditText(QStringLiteral("Typed"));
    bar->GetFontSizeCombo()->setEditText(QStringLiteral("99"));
    editor.notes.clear();
    // Escape asks the editor again and puts both combos back to its format, then returns focus
    // with NM_RETURN.
    key(bar->GetFontSizeCombo(), Qt::Key_Escape);
    EXPECT_EQ(editor.codes(), (std::vector<std::uint32_t>{FMTN_QUERY, NM_RETURN}));
    EXPECT_EQ(bar->GetFontNameCombo()->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(bar->GetFontSizeCombo()->currentText(), QStringLiteral("12"));
    editor.notes.clear();
    key(bar->GetFontNameCombo(), Qt::Key_Return);
    // Enter returns focus without a query.
    EXPECT_EQ(editor.codes(), (std::vector<std::uint32_t>{NM_RETURN}));
    // Down opens the list.
    key(bar->GetFontSizeCombo(), Qt::Key_Down);
    EXPECT_TRUE(bar->GetFontSizeCombo()->view()->isVisible());
    bar->GetFontSizeCombo()->hidePopup();
    // Closing the dropped list also returns focus.
    EXPECT_EQ(editor.codes().back(), NM_RETURN); // the list closed
}

TEST_F(FormatBarTest, QueryWithoutASizeEmptiesTheField)
{
    editor.current.dwMask = platform::CFM_FACE | platform::CFM_CHARSET;
    bar->OnUpdateCmdUI(true);
    // A format without a size shows an empty field, whose twips are -1, the same value ParseTwips
    // gives for empty text.
    EXPECT_EQ(bar->GetFontSizeCombo()->currentText(), QString());
    EXPECT_EQ(bar->GetFontSizeCombo()->GetCurrentTwips(), -1);
}

// A query that names no face (no text edited in the report in front)
// empties the name as well, and without a report both stay empty: the bar
// never shows a format no text in front has.
TEST_F(FormatBarTest, WhatNoTextNamesShowsEmpty)
{
    bar->OnUpdateCmdUI(true);
    ASSERT_EQ(bar->GetFontNameCombo()->currentText(), QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(bar->GetFontSizeCombo()->currentText(), QStringLiteral("12"));
    // Without a face in the mask the name field empties, while the size, still in the mask, stays
    // shown.
    editor.current.dwMask = platform::CFM_SIZE;
    bar->OnUpdateCmdUI(true);
    EXPECT_EQ(bar->GetFontNameCombo()->currentText(), QString());
    EXPECT_EQ(bar->GetFontSizeCombo()->currentText(), QStringLiteral("12"));

    editor.current.dwMask = platform::CFM_FACE | platform::CFM_CHARSET | platform::CFM_SIZE;
    bar->OnUpdateCmdUI(true);
    ASSERT_EQ(bar->GetFontNameCombo()->currentText(), QStringLiteral("DejaVu Sans"));
    // With no view the bar empties both fields rather than keep the last format it showed.
    bar->OnUpdateCmdUI(false);
    EXPECT_EQ(bar->GetFontNameCombo()->currentText(), QString());
    EXPECT_EQ(bar->GetFontSizeCombo()->currentText(), QString());
}

TEST_F(FormatBarTest, CombosComeBackWithAView)
{
    bar->OnUpdateCmdUI(false);
    EXPECT_FALSE(bar->GetFontNameCombo()->isEnabled());
    EXPECT_FALSE(bar->GetFontSizeCombo()->isEnabled());
    // No view means no query is sent to the editor.
    EXPECT_TRUE(editor.notes.empty()); // no view: nobody asked
    bar->OnUpdateCmdUI(true);
    EXPECT_TRUE(bar->GetFontNameCombo()->isEnabled());
    EXPECT_TRUE(bar->GetFontSizeCombo()->isEnabled());
}

TEST_F(FormatBarTest, DroppingTheSizesListsTheStockSizes)
{
    bar->OnUpdateCmdUI(true);
    CFontSizeCombo* size = bar->GetFontSizeCombo();
    // The stock sizes are listed before the list is first dropped, and dropping it does not change
    // them.
    EXPECT_EQ(size->count(), 16) << "listed from the start";
    size->showPopup();
    EXPECT_EQ(size->count(), 16);
    EXPECT_EQ(size->itemText(0), QStringLiteral("8"));
    EXPECT_EQ(size->itemText(15), QStringLiteral("72"));
    EXPECT_EQ(size->currentText(), QStringLiteral("12"));
    size->hidePopup();
    // A face not in the list is drawn in a substitute: the same sizes.
    bar->GetFontNameCombo()->setEditText(QStringLiteral("Nothing Like It"));
    size->setEditText(QStringLiteral("abc"));
    // Dropping the list with an invalid size raises the enter-a-number message and puts the last
    // good size back.
    size->showPopup();
    EXPECT_EQ(size->count(), 16);
    EXPECT_EQ(messages, std::vector<int>{CTextFormatBar::kEnterNumber});
    EXPECT_EQ(size->currentText(), QStringLiteral("12")); // the kept size
    size->hidePopup();
}

} // namespace
