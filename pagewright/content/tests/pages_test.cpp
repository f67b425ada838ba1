// The property sheet and the field and cell pages.
#include "object_test_support.h"

#include "content/cell_format.h"
#include "content/field_prop.h"
#include "document_ui/property_sheet.h"
#include "skin/color_combo_box.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

using namespace object_test;

namespace {

// A field page alone on a shown sheet, set up as the sheet shows it.
struct FieldPageOnSheet {
    // The page is allocated with new and held by reference. Members are built in declaration order
    // (env, sheet, page), so env already exists when the page and the sheet are constructed from
    // it.
    explicit FieldPageOnSheet(int fieldId, int mode = CFieldProp::kSingleField) : page(*new CFieldProp(env))
    {
        // Id and mode are set before the page joins the sheet and is shown, so the page's setup on
        // showing sees them.
        page.m_nFieldId = fieldId;
        page.m_nMode = mode;
        sheet.AddPage(&page);
        sheet.show();
        // Activating page 0 fills its group and field lists, which every test reads right after
        // construction.
        sheet.SetActivePage(0);
    }
    TestEnvironment env;
    PropertySheet sheet{env, QStringLiteral("t")};
    CFieldProp& page;
};

// Precondition: row must exist in the list; QListWidget::item returns null for a row out of range.
void Tick(QListWidget* list, int row)
{
    list->item(row)->setCheckState(Qt::Checked);
}

} // namespace

TEST(FieldProp, SeveralFieldsAreSortedOnOk)
{
    // No current field (-1) in several-field mode, so only the ticks decide FieldIdList.
    FieldPageOnSheet f(-1, CFieldProp::kSeveralFields);
    CFieldProp& page = f.page;
    EXPECT_EQ(page.GroupList()->count(), 7);
    EXPECT_EQ(page.GroupList()->item(6)->text(), QStringLiteral("等温分析"));
    // In several-field mode the object number is hidden and the difference control is shown; the
    // single-field test below checks the opposite.
    EXPECT_TRUE(page.GetDlgItem(CFieldProp::kObjectNumber)->isHidden());
    EXPECT_FALSE(page.GetDlgItem(CFieldProp::kDifference)->isHidden());
    page.GroupList()->setCurrentRow(4);
    // Ticks are recorded in the order they are made, across groups: 33603 first, then 33201.
    Tick(page.FieldList(), 3); // 33603
    page.GroupList()->setCurrentRow(0);
    Tick(page.FieldList(), 1); // 33201
    EXPECT_EQ(page.FieldIdList, (QList<quint32>{33603, 33201}));
    // Back in group 4 the ticked field shows ticked.
    page.GroupList()->setCurrentRow(4);
    EXPECT_EQ(page.FieldList()->item(3)->checkState(), Qt::Checked);
    // OK sorts the ticked ids ascending, so {33603, 33201} becomes {33201, 33603}.
    f.sheet.PressButton(PropertySheet::kIdOk);
    EXPECT_EQ(page.FieldIdList, (QList<quint32>{33201, 33603}));
}

TEST(FieldProp, GroupsOfferTheirFieldsAndTheObjectNumberOnlyForAnalyses)
{
    // Field 33702 opens on group 5 with row 2 hot.
    FieldPageOnSheet f(33702);
    CFieldProp& page = f.page;
    EXPECT_EQ(page.GroupList()->currentRow(), 5);
    EXPECT_EQ(page.HotItem(), 2);
    EXPECT_EQ(page.FieldList()->item(2)->text(), QStringLiteral("最高温度-最低温度"));
    EXPECT_TRUE(page.GetDlgItem(CFieldProp::kDifference)->isHidden());
    // Field counts of groups 0 to 6, in order.
    const int expectedCounts[] = {5, 10, 7, 7, 12, 15, 2};
    for (int g = 0; g < 7; ++g) {
        page.GroupList()->setCurrentRow(g);
        EXPECT_EQ(page.FieldList()->count(), expectedCounts[g]) << g;
        // The object number is enabled only for groups 3 to 6.
        EXPECT_EQ(page.GetDlgItem(CFieldProp::kObjectNumber)->isEnabled(), g >= 3) << g;
        // The hot item is marked only in the current field's own group; every other group reports
        // -1.
        EXPECT_EQ(page.HotItem(), g == 5 ? 2 : -1) << g;
    }
    page.GroupList()->setCurrentRow(0);
    page.FieldList()->setCurrentRow(4);
    // Choosing a row rebinds the page's field id: row 4 of group 0 gives 33204.
    EXPECT_EQ(page.m_nFieldId, 33204);
}

TEST(FieldProp, NoFieldSelectsNoGroup)
{
    FieldPageOnSheet f(-1);
    CFieldProp& page = f.page;
    EXPECT_EQ(page.GroupList()->currentRow(), -1);
    EXPECT_EQ(page.FieldList()->count(), 0);
    EXPECT_EQ(page.HotItem(), -1);
}

TEST(FieldProp, NumbersOutsideTheirRangesAreRefusedWithOneMessage)
{
    struct Case {
        const char* image;
        const char* object;
        bool accepted;
        // Out-of-range cases share this message; a non-number gives kEnterInteger instead.
        int message = doc_string::kIntegerRange;
    };
    // Boundary cases: the image number is accepted at 1 and 1000 and refused at 0 and 1001; the
    // object number is accepted at 101 and refused at 102.
    const Case cases[] = {
        {"1", "1", true}, {"1000", "101", true}, {"0", "1", false},
        {"1001", "1", false}, {"5", "102", false}, {"x", "1", false, doc_string::kEnterInteger},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps messages from earlier cases out of the count.
        FieldPageOnSheet f(33500);
        CFieldProp& page = f.page;
        page.GetDlgItemAs<QLineEdit>(CFieldProp::kImageNumber)->setText(QLatin1String(c.image));
        page.GetDlgItemAs<QLineEdit>(CFieldProp::kObjectNumber)->setText(QLatin1String(c.object));
        f.sheet.PressButton(PropertySheet::kIdOk);
        EXPECT_EQ(f.sheet.result() == QDialog::Accepted, c.accepted) << c.image << " " << c.object;
        // A refused OK shows exactly one message, even when both numbers are bad.
        EXPECT_EQ(f.env.messages.size(), c.accepted ? 0 : 1) << c.image << " " << c.object;
        if (!c.accepted) {
            EXPECT_EQ(f.env.messageIds.front(), c.message);
        }
    }
}

TEST(CellFormat, TheFieldTabFollowsTheCellKind)
{
    TestEnvironment env;
    PropertySheet sheet(env, QStringLiteral("t"));
    auto& cell = *new CCellFormat(env);
    auto& field = *new CFieldProp(env);
    // Kind 0 is the text cell, which shows no field tab.
    cell.m_nCellKind = 0;
    cell.m_color = 0x00FFFF;
    // The cell page is linked to the field page before both pages are added, so the radio buttons
    // can add and remove its tab.
    cell.SetFieldPage(&sheet, &field);
    sheet.AddPage(&cell);
    sheet.AddPage(&field);
    sheet.show();
    sheet.SetActivePage(0);
    EXPECT_EQ(sheet.GetTabCount(), 1) << "a text cell shows no field tab";
    EXPECT_EQ(cell.ColorCombo()->GetSelectedColor(), 0x00FFFFu);
    cell.GetDlgItemAs<QRadioButton>(CCellFormat::kFieldRadio)->click();
    EXPECT_EQ(sheet.GetTabCount(), 2);
    EXPECT_EQ(sheet.GetTabText(1), QStringLiteral("属性域"));
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActivePage(), &field);
    EXPECT_TRUE(sheet.SetActivePage(0));
    cell.GetDlgItemAs<QRadioButton>(CCellFormat::kTextRadio)->click();
    EXPECT_EQ(sheet.GetTabCount(), 1);
    // Switching back to text takes the field page off the sheet, not merely its tab.
    EXPECT_EQ(sheet.GetPageCount(), 1) << "the field page is neither shown nor applied";
    // A row or column: no field page.
    cell.m_bFieldPageAllowed = 0;
    cell.GetDlgItemAs<QRadioButton>(CCellFormat::kFieldRadio)->click();
    EXPECT_EQ(sheet.GetTabCount(), 1);
    sheet.PressButton(PropertySheet::kIdOk);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The field radio's choice is still stored as kind 1 when OK is pressed without the field tab.
    EXPECT_EQ(cell.m_nCellKind, 1);
}
