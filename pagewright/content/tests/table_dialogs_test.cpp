// The table dialogs: defaults, ranges, the add/delete dialog's start from
// the picked column or row and its enabling.
#include "content/table_dialogs.h"

#include "skin/message_box.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Message boxes are answered and counted.
struct Messages {
    // A fresh instance in each case starts the count at zero, so each rejection can be checked to
    // show exactly one message.
    int count = 0;
    Messages()
    {
        // The hook captures this, so the object must outlive every dialog that can show a message;
        // declared before the dialog, it is destroyed after it.
        SetMessageBoxHook([this](const MessageBoxRequest&) {
            ++count;
            return IDOK_ANSWER;
        });
    }
    ~Messages() { SetMessageBoxHook({}); }
};

void SetText(CDialog& dlg, int id, const QString& text) { dlg.GetDlgItemAs<QLineEdit>(id)->setText(text); }

// Opens the add/delete dialog for a table of rows x columns.
void Open(CAddRowColDlg& dlg, int rows, int columns)
{
    dlg.m_nRowCount = rows;
    dlg.m_nColumnCount = columns;
    dlg.show();
}

} // namespace

TEST(TableDialogs, TablePropertiesOpenWithThreeByThreeAndTakeOneToTwenty)
{
    struct Case {
        const char* rows;
        const char* columns;
        bool accepted;
    };
    // Rows and columns are taken from 1 to 20 and the edits start at 3. Zero, 21 and text that is
    // not a number are each refused with one message box.
    const Case cases[] = {{"3", "3", true}, {"0", "3", false}, {"3", "21", false}, {"20", "1", true},
                          {"x", "2", false}};
    for (const Case& c : cases) {
        Messages messages;
        CTablePropDlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.GetDlgItemAs<QLineEdit>(CTablePropDlg::kRowsEdit)->text(), QStringLiteral("3"));
        EXPECT_EQ(dlg.GetDlgItemAs<QLineEdit>(CTablePropDlg::kColumnsEdit)->text(), QStringLiteral("3"));
        SetText(dlg, CTablePropDlg::kRowsEdit, QString::fromLatin1(c.rows));
        SetText(dlg, CTablePropDlg::kColumnsEdit, QString::fromLatin1(c.columns));
        dlg.ClickButton(CDialog::kIdOk);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.rows << " " << c.columns;
        EXPECT_EQ(messages.count, c.accepted ? 0 : 1);
        if (c.accepted) {
            // Only an accepted dialog copies the numbers into m_nRows and m_nColumns.
            EXPECT_EQ(dlg.m_nRows, QByteArray(c.rows).toInt());
            EXPECT_EQ(dlg.m_nColumns, QByteArray(c.columns).toInt());
        }
    }
}

TEST(TableDialogs, AddRowColumnStartsFromThePickedColumnOrRow)
{
    {
        CAddRowColDlg dlg;
        // A picked column 2 opens the dialog on columns, with the number shown 1-based as 3, and
        // the count's spin box runs from 1 to 10.
        dlg.m_nSelColumn = 2;
        dlg.m_nColumnCount = 4;
        dlg.m_nRowCount = 3;
        dlg.show();
        EXPECT_TRUE(dlg.GetDlgItemAs<QRadioButton>(CAddRowColDlg::kColumns)->isChecked());
        EXPECT_EQ(dlg.GetDlgItemAs<QLineEdit>(CAddRowColDlg::kNumberEdit)->text(), QStringLiteral("3"));
        EXPECT_EQ(dlg.SpinControl()->minimum(), 1);
        EXPECT_EQ(dlg.SpinControl()->maximum(), 10);
    }
    {
        CAddRowColDlg dlg;
        // A picked row 0 opens on rows with number 1; add and text cells are the defaults.
        dlg.m_nSelRow = 0;
        dlg.m_nColumnCount = 4;
        dlg.m_nRowCount = 3;
        dlg.show();
        EXPECT_TRUE(dlg.GetDlgItemAs<QRadioButton>(CAddRowColDlg::kRows)->isChecked());
        EXPECT_EQ(dlg.GetDlgItemAs<QLineEdit>(CAddRowColDlg::kNumberEdit)->text(), QStringLiteral("1"));
        EXPECT_TRUE(dlg.GetDlgItemAs<QRadioButton>(CAddRowColDlg::kAdd)->isChecked());
        EXPECT_TRUE(dlg.GetDlgItemAs<QRadioButton>(CAddRowColDlg::kText)->isChecked());
    }
}

TEST(TableDialogs, TheNumberIsCheckedAgainstTheChosenKindAndTheCountAgainstTen)
{
    struct Case {
        int kindId;
        const char* number;
        const char* count;
        bool accepted;
    };
    // A table of 4 rows and 2 columns.
    const Case cases[] = {
        {CAddRowColDlg::kRows, "5", "1", false},    {CAddRowColDlg::kRows, "4", "1", true},
        {CAddRowColDlg::kColumns, "3", "1", false}, {CAddRowColDlg::kColumns, "2", "10", true},
        {CAddRowColDlg::kRows, "1", "11", false},   {CAddRowColDlg::kRows, "0", "1", false},
    };
    for (const Case& c : cases) {
        Messages messages;
        CAddRowColDlg dlg;
        Open(dlg, 4, 2);
        dlg.GetDlgItemAs<QRadioButton>(c.kindId)->setChecked(true);
        SetText(dlg, CAddRowColDlg::kNumberEdit, QString::fromLatin1(c.number));
        SetText(dlg, CAddRowColDlg::kCountEdit, QString::fromLatin1(c.count));
        dlg.ClickButton(CDialog::kIdOk);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.kindId << " " << c.number << " " << c.count;
        EXPECT_EQ(messages.count, c.accepted ? 0 : 1);
    }
}

TEST(TableDialogs, DeleteGreysOutWhatOnlyAddingUses)
{
    Messages messages;
    CAddRowColDlg dlg;
    dlg.m_nRowCount = 2;
    dlg.m_nColumnCount = 2;
    dlg.show();
    // Delete is clicked so the dialog's own handler greys out the controls.
    dlg.ClickButton(CAddRowColDlg::kDelete);
    for (int id : {int(CAddRowColDlg::kBefore), int(CAddRowColDlg::kAfter), int(CAddRowColDlg::kText),
                   int(CAddRowColDlg::kField), int(CAddRowColDlg::kSpin)})
        EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
    // The count edit stays on when deleting, and its 1..10 check still applies.
    EXPECT_TRUE(dlg.GetDlgItem(CAddRowColDlg::kCountEdit)->isEnabled());
    SetText(dlg, CAddRowColDlg::kCountEdit, QStringLiteral("11"));
    dlg.ClickButton(CDialog::kIdOk);
    EXPECT_NE(dlg.result(), QDialog::Accepted) << "the count is still checked";
    dlg.ClickButton(CAddRowColDlg::kAdd);
    // Going back to add turns the spin box on again.
    EXPECT_TRUE(dlg.GetDlgItem(CAddRowColDlg::kSpin)->isEnabled());
}

// The count edit and its arrows are one number: a step starts from what the
// user typed, stays in 1..10, and lands in the edit that OK reads.
TEST(TableDialogs, TheCountsArrowsStepFromTheTypedNumber)
{
    struct Case {
        const char* typed;
        int steps;
        const char* shown;
    };
    const Case cases[] = {
        {"5", 1, "6"}, {"5", -1, "4"}, {"5", 3, "8"}, {"9", 4, "10"}, {"15", -1, "10"}, {"0", 1, "1"}, {"2", -3, "1"},
    };
    for (const Case& c : cases) {
        Messages messages;
        CAddRowColDlg dlg;
        Open(dlg, 4, 2);
        QSpinBox* spin = dlg.SpinControl();
        auto* count = dlg.GetDlgItemAs<QLineEdit>(CAddRowColDlg::kCountEdit);
        // Focusing the edit and selecting its text makes the typed digits replace the starting
        // count rather than add to it.
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, QString::fromLatin1(c.typed));
        for (int i = 0; i < std::abs(c.steps); ++i)
            QTest::keyClick(spin, c.steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(count->text(), QString::fromLatin1(c.shown)) << c.typed << " " << c.steps;
        dlg.ClickButton(CDialog::kIdOk);
        // OK reads the count from the edit, so the value shown after stepping is the value
        // accepted.
        EXPECT_EQ(dlg.m_nCount, QByteArray(c.shown).toInt()) << c.typed << " " << c.steps;
    }
}

TEST(TableDialogs, ATableWithoutColumnsOffersNoColumnNumber)
{
    Messages messages;
    CAddRowColDlg dlg;
    dlg.m_nRowCount = 2;
    // With no columns, a column number has no valid range, so choosing columns is refused with one
    // message.
    dlg.m_nColumnCount = 0;
    dlg.show();
    dlg.GetDlgItemAs<QRadioButton>(CAddRowColDlg::kColumns)->setChecked(true);
    dlg.ClickButton(CDialog::kIdOk);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(messages.count, 1);
}
