// Keys typed while an object is selected but no editor is open: an object
// that takes text (a text box, a table's text cell) opens its editor and the
// typing replaces its text, as typing into a selected cell of a spreadsheet
// does; undo takes the typing back in one step. Objects whose text is not
// typed (a field, a rectangle) leave the report as it was.
#include "view_test_support.h"

#include "content/draw_field.h"
#include "content/draw_table.h"
#include "content/draw_text.h"
#include "content/table_objects.h"
#include "content/text_edit_view.h"
#include "content/text_format_ops.h"
#include "content/text_objects.h"
#include "document/draw_class.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace typing_into_selection {

const QString kTyped = QStringLiteral("变电站A1号");

// A table of 2 x 2 at the same place in every case: rows split at -3500,
// columns at 2100; the row strip along x 600, the column strip along y
// -3000.
const DocRect kTableRect(600, -3000, 3600, -4000);

// Selects the table alone, as a band drawn around it does (a click on a
// cell would open that cell).
void BandAroundTable(ViewFixture& f) { f.Drag(QPoint(300, -2700), QPoint(3900, -4300)); }

CDrawTable* AddTable(ViewFixture& f)
{
    auto* table = static_cast<CDrawTable*>(f.Doc()->Add(std::make_unique<CDrawTable>(f.View(), kTableRect, 2, 2)));
    table->RecalcLayout();
    for (std::size_t i = 0; i < table->CellCount(); ++i) {
        if (auto* cell = dynamic_cast<CDrawText*>(table->CellAt(i)))
            cell->SetPlainText(f.View(), QStringLiteral("格%1").arg(i), 1, nullptr);
    }
    return table;
}

CDrawTable* OnlyTable(ViewFixture& f)
{
    for (CDrawObj* obj : f.Doc()->GetObjects())
        if (auto* t = dynamic_cast<CDrawTable*>(obj))
            return t;
    return nullptr;
}

struct Case {
    const char* name;
    // Puts the object on the page and selects it (no editor open).
    std::function<void(ViewFixture&)> select;
    // The object (or cell) whose text the typing goes to, null when none
    // takes it.
    std::function<const CDrawObj*(ViewFixture&)> target;
};

// The plain texts of every object and table cell of the report.
QStringList AllTexts(ViewFixture& f)
{
    QStringList texts;
    for (CDrawObj* obj : f.Doc()->GetObjects()) {
        if (auto* t = dynamic_cast<CDrawTable*>(obj)) {
            for (std::size_t i = 0; i < t->CellCount(); ++i)
                texts << PlainTextOf(t->CellAt(i));
        } else {
            texts << PlainTextOf(obj);
        }
    }
    return texts;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"a text box",
         [](ViewFixture& f) {
             auto* box = static_cast<CDrawText*>(
                 f.Doc()->Add(std::make_unique<CDrawText>(f.View(), DocRect(600, -3000, 3600, -4500))));
             box->SetPlainText(f.View(), QStringLiteral("旧的文字"), 1, nullptr);
             // On its frame: a click on its text would open the editor.
             f.Click(QPoint(640, -3750));
         },
         [](ViewFixture& f) -> const CDrawObj* { return f.Doc()->GetObjects().front(); }},
        {"a table, no cell chosen",
         [](ViewFixture& f) {
             AddTable(f);
             BandAroundTable(f);
         },
         [](ViewFixture& f) -> const CDrawObj* { return OnlyTable(f)->Cell(0, 0); }},
        {"a table, its second row chosen",
         [](ViewFixture& f) {
             AddTable(f);
             BandAroundTable(f);
             f.Click(QPoint(620, -3750));
             ASSERT_EQ(OnlyTable(f)->GetSelectedRow(), 1);
         },
         [](ViewFixture& f) -> const CDrawObj* { return OnlyTable(f)->Cell(1, 0); }},
        {"a table, its second column chosen",
         [](ViewFixture& f) {
             AddTable(f);
             BandAroundTable(f);
             f.Click(QPoint(2850, -3020));
             ASSERT_EQ(OnlyTable(f)->GetSelectedColumn(), 1);
         },
         [](ViewFixture& f) -> const CDrawObj* { return OnlyTable(f)->Cell(0, 1); }},
        {"a table whose first cell is a field",
         [](ViewFixture& f) {
             AddTable(f)->MakeFieldCell(0, 0, 0);
             BandAroundTable(f);
         },
         [](ViewFixture& f) -> const CDrawObj* { return OnlyTable(f)->Cell(0, 1); }},
        {"a field",
         [](ViewFixture& f) {
             f.Doc()->Add(std::make_unique<CDrawField>(f.View(), DocRect(600, -3000, 3600, -4500)));
             f.Click(QPoint(2100, -3750));
         },
         [](ViewFixture&) -> const CDrawObj* { return nullptr; }},
        {"a rectangle",
         [](ViewFixture& f) {
             f.AddRect(DocRect(600, -3000, 3600, -4500));
             f.Click(QPoint(2100, -3750));
         },
         [](ViewFixture&) -> const CDrawObj* { return nullptr; }},
    };
    return cases;
}

} // namespace typing_into_selection

TEST(TypingIntoSelection, AnObjectThatTakesTextTakesTheKeysTypedWhileItIsSelected)
{
    using namespace typing_into_selection;
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        f.View()->activateWindow();
        f.View()->setFocus();
        QApplication::processEvents();
        c.select(f);
        ASSERT_EQ(f.View()->GetSelection().size(), 1u);
        CTextEditView* editor = f.View()->TextEditView();
        // The keys come to the page, not to an editor.
        ASSERT_EQ(QApplication::focusWidget(), f.View());
        const QStringList before = AllTexts(f);
        const int steps = f.Doc()->GetUndoCount();

        TypeIntoFocus(kTyped);
        const CDrawObj* target = c.target(f);
        if (target == nullptr) {
            EXPECT_FALSE(editor->IsVisible());
            EXPECT_EQ(AllTexts(f), before);
            EXPECT_EQ(f.Doc()->GetUndoCount(), steps);
            continue;
        }
        // The editor is open over the object with the typing, and has the
        // keyboard: what is typed next goes on there.
        ASSERT_TRUE(editor->IsVisible());
        EXPECT_EQ(editor->GetWindowText(), kTyped);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        TypeIntoFocus(QStringLiteral("续"));
        // A click away ends the edit: the object holds the typing, the rest
        // of the report as it was.
        f.Click(QPoint(5000, -9000));
        EXPECT_FALSE(editor->IsVisible());
        const QString typed = kTyped + QStringLiteral("续");
        EXPECT_EQ(PlainTextOf(target), typed);
        const QStringList after = AllTexts(f);
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (after[i] != before[i]) {
                EXPECT_EQ(after[i], typed) << "object " << i;
            }
        }
        EXPECT_EQ(after.count(typed), 1) << "one object took the typing";
        // One step of undo takes it back.
        f.Command(res::ID_UNDO);
        EXPECT_EQ(AllTexts(f), before);
    }
}
