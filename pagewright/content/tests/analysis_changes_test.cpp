// Every way an image's analyses change reaches what shows them: the views
// are asked to repaint the image and the result table bound to it, and the
// table's rows are those it builds afresh from the image, without a draw
// in between.
#include "table_test_support.h"
#include "test_path.h"

#include "irimage/ir_property_pages.h"
#include "document/property_sheet.h"

#include <QLineEdit>

#include <functional>

using namespace table_test;

namespace {

constexpr unsigned kDeleteAnalysesCommand = 32863;
constexpr int kAnalysisPageIndex = 2;

template <class T>
T* Find(Report& r)
{
    for (CDrawObj* obj : r.doc.GetObjects()) {
        if (auto* found = dynamic_cast<T*>(obj))
            return found;
    }
    return nullptr;
}

IRAnalysisItem Analysis(std::int32_t kind, std::int32_t number, IRShape shape, const QString& name)
{
    IRAnalysisItem item;
    item.kind = kind;
    item.number = number;
    item.shape = shape;
    item.emissivity = 0.95f;
    item.distance = 1.0f;
    item.SetName(name);
    return item;
}

// A report holding a loaded image (number 1) with two spots and an area, and
// a result table of its spot and area readings.
struct Scene {
    Report r;
    QTemporaryDir dir;
    CDrawIR* image = nullptr;

    Scene()
    {
        image = r.AddImage(1, DocRect(100, -100, 4100, -3100));
        const QString file = dir.filePath(QStringLiteral("k4_320.vni"));
        QFile::copy(suite::test::qTestPath(CONTENT_IR_FIXTURES "/k4_320.vni"), file);
        EXPECT_TRUE(image->LoadIRFile(file));
        image->AddAnalysis(Analysis(kAnalysisPoint, 1, {40, 40, 40, 40}, QStringLiteral("点01")));
        image->AddAnalysis(Analysis(kAnalysisPoint, 2, {250, 180, 250, 180}, QStringLiteral("点02")));
        image->AddAnalysis(Analysis(kAnalysisRect, 1, {20, 20, 120, 100}, QStringLiteral("区域01")));
        image->RecomputeAll();
        DrawOnce(*image);     // lays the picture out: the pixel scales
        r.view.Select(image); // undo steps hold the selection, as the tools leave it
        auto* t = r.Add(std::make_unique<CDrawResultTable>(&r.view, DocRect(600, -3500, 3180, -3300)));
        t->SetFieldIds({33500, 33703});
        t->BuildRows(nullptr);
    }
    CDrawIR* Image() { return Find<CDrawIR>(r); }
    CDrawResultTable* Table() { return Find<CDrawResultTable>(r); }
    QPoint Page(int px, int py) { return Image()->PixelToPage(px, py); }
    // The table's rows as it holds them now, and as it builds them afresh.
    QString HeldRows() { return Table()->RowText(); }
    QString FreshRows()
    {
        Table()->BuildRows(nullptr);
        return Table()->RowText();
    }
    bool Repainted(CDrawObj* obj) { return r.view.wholeRepaints > 0 || r.view.Covered(r.view.PaintedArea(obj)); }
};

PropertySheet* Sheet(QDialog& dialog) { return dynamic_cast<PropertySheet*>(&dialog); }

CIRAnalysisPage* AnalysisPage(PropertySheet& sheet)
{
    EXPECT_TRUE(sheet.SetActivePage(kAnalysisPageIndex));
    return dynamic_cast<CIRAnalysisPage*>(sheet.GetPage(kAnalysisPageIndex));
}

// The analysis page's first object renamed as the user types it.
void RenameFirst(CIRAnalysisPage& page, const QString& name)
{
    page.GetDlgItemAs<QLineEdit>(CIRAnalysisPage::kLabel)->setText(name);
}

} // namespace

TEST(AnalysisChanges, EveryWayOfChangingAnAnalysisRepaintsTheImageAndUpdatesItsResultTable)
{
    struct Case {
        const char* way;
        // Whatever comes before the change and is not part of it.
        std::function<void(Scene&)> before;
        std::function<void(Scene&)> change;
        // The rows the table holds afterwards: changed from before the
        // change, or the same (a change undone by the change itself).
        bool rowsChange;
    };
    const auto none = [](Scene&) {};
    const auto drawArea = [](Scene& s) {
        const QPoint a = s.Page(150, 60), b = s.Page(220, 140);
        s.Image()->AddAreaAnalysis(DocRect(a.x(), a.y(), b.x(), b.y()));
    };
    const Case cases[] = {
        {"area drawn with the tool", none, drawArea, true},
        {"spot dragged by its handle", none,
         [](Scene& s) {
             CDrawIR* ir = s.Image();
             ir->MoveHandleTo(ir->FirstAnalysisHandle(0), s.Page(300, 220), 0, &s.r.view);
         },
         true},
        {"spot clicked with the delete tool", none,
         [](Scene& s) { s.Image()->DeleteHandleOwner(s.Image()->FirstAnalysisHandle(0)); }, true},
        {"delete-analyses command", none, [](Scene& s) { s.Image()->DoCommand(kDeleteAnalysesCommand, QString(), 0); },
         true},
        {"property sheet, label typed, OK",
         [](Scene& s) {
             s.r.env.onDialog = [](QDialog& d) {
                 RenameFirst(*AnalysisPage(*Sheet(d)), QStringLiteral("热点"));
                 return true;
             };
         },
         [](Scene& s) { s.Image()->OnEditProperties(); }, true},
        {"property sheet, label typed and stored, Cancel",
         [](Scene& s) {
             s.r.env.onDialog = [&s](QDialog& d) {
                 CIRAnalysisPage* page = AnalysisPage(*Sheet(d));
                 RenameFirst(*page, QStringLiteral("热点"));
                 EXPECT_TRUE(page->ChooseObject(1));
                 // The page's change is shown while the sheet is open.
                 EXPECT_TRUE(s.HeldRows().contains(QStringLiteral("热点"))) << s.HeldRows().toStdString();
                 EXPECT_TRUE(s.Repainted(s.Table()));
                 return false;
             };
         },
         [](Scene& s) { s.Image()->OnEditProperties(); }, false},
        {"undo of a drawn area", drawArea, [](Scene& s) { s.r.doc.OnEditUndo(); }, true},
        {"redo of a drawn area",
         [drawArea](Scene& s) {
             drawArea(s);
             s.r.doc.OnEditUndo();
             s.r.view.Select(s.Image());
         },
         [](Scene& s) { s.r.doc.OnEditRedo(); }, true},
        {"analysis added through the image", none,
         [](Scene& s) {
             s.Image()->AddAnalysis(Analysis(kAnalysisPoint, 3, {100, 100, 100, 100}, QStringLiteral("点03")));
         },
         true},
        {"analysis replaced through the image", none,
         [](Scene& s) {
             IRAnalysisItem item = s.Image()->Analyses()[1];
             item.SetName(QStringLiteral("新点"));
             s.Image()->SetAnalysis(1, item);
         },
         true},
        {"analysis modified through the image", none,
         [](Scene& s) { s.Image()->ModifyAnalysis(0, [](IRAnalysisItem& a) { a.maximum += 10.0f; }); }, true},
        {"analysis removed through the image", none, [](Scene& s) { s.Image()->RemoveAnalysis(1); }, true},
        {"analyses cleared through the image", none, [](Scene& s) { s.Image()->ClearAnalyses(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Scene s;
        ASSERT_TRUE(s.Image()->HasImage());
        c.before(s);
        const QString rowsBefore = s.FreshRows();
        s.r.view.repainted.clear();
        s.r.view.wholeRepaints = 0;
        c.change(s);
        ASSERT_NE(s.Image(), nullptr);
        ASSERT_NE(s.Table(), nullptr);
        EXPECT_TRUE(s.Repainted(s.Image())) << "the image";
        EXPECT_TRUE(s.Repainted(s.Table())) << "the result table";
        const QString held = s.HeldRows();
        EXPECT_EQ(held, s.FreshRows());
        if (c.rowsChange)
            EXPECT_NE(held, rowsBefore);
        else
            EXPECT_EQ(held, rowsBefore);
    }
}
