// Reports holding tables and result tables: saved and read back, saved
// while cells are highlighted, cut short at every byte, dumped and exported.
#include "run_to_end.h"
#include "table_test_support.h"
#include "test_path.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace table_test;

namespace {

// A page with a 3 x 2 table (one field cell, one green cell, a resized
// column) and a result table of image 1.
void FillReport(Report& r)
{
    // AddTable takes columns before rows, so this table has three columns and two rows. AddTable
    // also selects the table in the view, so undo snapshots taken later record it.
    CDrawTable* t = AddTable(r, 3, 2, DocRect(1000, -3020, 4020, -1000));
    // The move uses kMoveNoUndo, so the resize leaves no undo step. It still changes the widths
    // and fractions that the round-trip test compares.
    t->MoveHandleTo(9, QPoint(2300, -2000), CDrawObj::kMoveNoUndo, &r.view);
    t->Cell(0, 0)->textStore.Assign(Rtf("\\qc title"));
    // Cell(row, column) indexing puts this green cell in column 2. The column-pick test relies on
    // that: picking column 2 inverts this colour on screen, while saves and undo must keep
    // 0x00FF00.
    t->Cell(1, 2)->brush.color = 0x00FF00;
    t->Cell(1, 2)->brushOn = 1;
    // The golden table is added second, so it sits at GetObjects()[1] and at objects[1] in the
    // dump. The result table below comes third.
    auto owned = ReadTable(ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/table.bin")),
                           Registry().ArchiveRegistry(), &r.view);
    r.Add(std::move(owned));
    auto* result = r.Add(std::make_unique<CDrawResultTable>(&r.view, DocRect(600, -4000, 3180, -3800)));
    // These ids come back unchanged as the dump's "fieldIds" array.
    result->SetFieldIds({33203, 33401, 33500});
}

// The first object added by FillReport is the 3 x 2 table. The cast yields null if a load puts
// anything else first, and the tests assert against that.
CDrawTable* FirstTable(Report& r) { return dynamic_cast<CDrawTable*>(r.doc.GetObjects().front()); }

} // namespace

TEST(TableReport, SavingAndLoadingKeepsTheGridWithNothingPicked)
{
    Report r;
    FillReport(r);
    CDrawTable* t = FirstTable(r);
    // Clicking the middle of cell (1, 1) makes it the active cell, so the save below starts from a
    // table with a pick in place.
    t->HitTest(CenterOf(t->Cell(1, 1)->position), &r.view, true, 1);
    ASSERT_NE(t->GetActiveCell(), nullptr);
    const QByteArray stored = r.doc.StoreContents();
    Report again;
    ASSERT_TRUE(again.doc.LoadContents(stored));
    CDrawTable* back = FirstTable(again);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ColumnWidths(), t->ColumnWidths());
    EXPECT_EQ(back->RowHeights(), t->RowHeights());
    EXPECT_EQ(back->ColumnFractions(), t->ColumnFractions());
    EXPECT_EQ(back->RowFractions(), t->RowFractions());
    // The pick made before the save does not come back: the reloaded table has no active cell and
    // no selected row or column.
    EXPECT_EQ(back->GetActiveCell(), nullptr);
    EXPECT_EQ(back->GetSelectedColumn(), -1);
    EXPECT_EQ(back->GetSelectedRow(), -1);
    // Storing the reloaded document again must give the same bytes, so a load followed by a store
    // is stable.
    EXPECT_EQ(again.doc.StoreContents(), stored);
}

TEST(TableReport, ASaveWithAColumnPickedHoldsTheOriginalColours)
{
    Report r;
    FillReport(r);
    // This is the reference save, taken before anything is picked or highlighted.
    const QByteArray clean = r.doc.StoreContents();
    CDrawTable* t = FirstTable(r);
    // After the resize in FillReport, x 3500 lies in the third column (index 2), as the assertion
    // checks.
    t->HitTest(QPoint(3500, -1020), &r.view, true, 1); // column 2
    ASSERT_EQ(t->GetSelectedColumn(), 2);
    ASSERT_NE(t->Cell(1, 2)->brush.color, 0x00FF00u) << "shown inverted";
    // The pick has inverted the cell's brush in memory, yet the save must match the reference. The
    // stored colours are therefore the ones from before the inversion.
    EXPECT_EQ(r.doc.StoreContents(), clean);
    // So do the golden table's field cell while it is active and the undo
    // snapshot of a change made meanwhile.
    auto* golden = dynamic_cast<CDrawTable*>(r.doc.GetObjects()[1]);
    // This point lies inside the golden table's field cell, CellAt(1), which becomes highlighted.
    golden->HitTest(QPoint(2500, -1500), &r.view, true, 1);
    ASSERT_TRUE(golden->IsHighlighted(golden->CellAt(1)));
    EXPECT_EQ(r.doc.StoreContents(), clean);
    r.view.Select(t, false);
    // The redo snapshot is taken before the move and the undo snapshot after it. OnEditUndo then
    // puts back the table that was picked and highlighted.
    r.doc.SaveRedoSnapshot(CDI_RptDoc::kUndoChange, t, 1);
    t->MoveTo(t->position.Translated(0, -500), CDrawObj::kMoveNoUndo, &r.view);
    r.doc.SaveUndoSnapshot(CDI_RptDoc::kUndoChange, t, 1);
    r.doc.OnEditUndo();
    // The table is looked up again in the document instead of reusing t, so the checks apply to
    // whatever object the document holds after undo.
    CDrawTable* undone = FirstTable(r);
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->GetSelectedColumn(), -1);
    EXPECT_EQ(undone->Cell(1, 2)->brush.color, 0x00FF00u) << "undo gives the colours, not the inversion";
    EXPECT_FALSE(undone->IsHighlighted(undone->Cell(1, 2)));
}

TEST(TableReport, EveryCutOfTheContentsFailsCleanly)
{
    Report r;
    FillReport(r);
    const QByteArray stored = r.doc.StoreContents();
    Report reader;
    int refused = 0;
    // Every proper prefix is tried, from 0 bytes to size - 1 bytes. Each one must be refused, so
    // refused ends equal to stored.size().
    for (qsizetype n = 0; n < stored.size(); ++n) {
        QString error;
        if (!reader.doc.LoadContents(stored.left(n), &error))
            ++refused;
    }
    EXPECT_EQ(refused, stored.size());
    // The full contents still load with the same reader after all those refused prefixes, so a
    // failed load leaves the document usable.
    EXPECT_TRUE(reader.doc.LoadContents(stored));
}

TEST(TableReport, TheDumpToolPrintsTheGridAndTheResultTablesIds)
{
    QTemporaryDir dir;
    Report r;
    FillReport(r);
    const QString path = dir.filePath(QStringLiteral("tables.rpt"));
    ASSERT_TRUE(r.doc.SaveToPath(path));
    // RunProgram starts the dump tool on the saved file. Its standard output is parsed as JSON,
    // and its error output is shown if the exit code is not zero.
    const suite::test::RunResult dump = suite::test::RunProgram(suite::test::qTestPath(CONTENT_RPTDUMP), {path});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QJsonArray objects =
        QJsonDocument::fromJson(dump.out).object()[QStringLiteral("objects")].toArray();
    // The three objects appear in the order FillReport added them: the 3 x 2 table, the golden
    // table and the result table.
    ASSERT_EQ(objects.size(), 3);
    const QJsonObject table = objects[1].toObject();
    EXPECT_EQ(table[QStringLiteral("class")].toString(), QStringLiteral("CDrawTable"));
    EXPECT_EQ(table[QStringLiteral("rows")].toInt(), 2);
    EXPECT_EQ(table[QStringLiteral("columns")].toInt(), 2);
    // These are the golden table's own sizes as read from table.bin: two columns of 990 each and
    // two rows at half the height each.
    EXPECT_EQ(table[QStringLiteral("columnWidths")].toArray(), (QJsonArray{990, 990}));
    EXPECT_EQ(table[QStringLiteral("rowFractions")].toArray(), (QJsonArray{0.5, 0.5}));
    // The cells are listed one class name per cell. Two of the four cells are fields.
    EXPECT_EQ(table[QStringLiteral("cells")].toArray(),
              (QJsonArray{QStringLiteral("CDrawText"), QStringLiteral("CDrawField"), QStringLiteral("CDrawText"),
                          QStringLiteral("CDrawField")}));
    const QJsonObject result = objects[2].toObject();
    EXPECT_EQ(result[QStringLiteral("class")].toString(), QStringLiteral("CDrawResultTable"));
    EXPECT_EQ(result[QStringLiteral("fieldIds")].toArray(), (QJsonArray{33203, 33401, 33500}));
    EXPECT_EQ(result[QStringLiteral("irNumber")].toInt(), 1);
}

TEST(TableReport, TheExportWritesOneWordTableWithACellPerCell)
{
    struct Recorder : CWordExport {
        struct Table {
            int rows, columns;
            float left, top, width, height;
            std::vector<float> heights, widths;
            bool border;
        };
        struct Cell {
            int row, column;
            bool fill;
            COLORREF color;
            QString text;
        };
        std::vector<Table> tables;
        std::vector<Cell> cells;
        int AddTable(int rows, int columns, float left, float top, float width, float height,
                     const std::vector<float>& rowHeights, const std::vector<float>& columnWidths, bool border,
                     COLORREF, int) override
        {
            // Only the geometry and the border flag are kept; the colour and the last int are
            // dropped. The returned count gives the first table the id 1.
            tables.push_back({rows, columns, left, top, width, height, rowHeights, columnWidths, border});
            return int(tables.size());
        }
        void ExportTable(int, int row, int column, int, bool fill, COLORREF color, const TextRunList& runs) override
        {
            QString text;
            // The runs are joined into one string so a cell can be compared by its text alone.
            for (const TextRun& run : runs.runs)
                text += run.text;
            cells.push_back({row, column, fill, color, text});
        }
    };
    Report r;
    CDrawTable* t = r.Add(ReadTable(ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/table.bin")),
                                    Registry().ArchiveRegistry(), &r.view));
    // A row is picked before the export so the test can show that the exported colours are not the
    // highlighted ones.
    t->HitTest(QPoint(1020, -1500), &r.view, true, 1); // row 0 picked: the export shows no highlighting
    Recorder exporter;
    t->ExportToWord(exporter);
    ASSERT_EQ(exporter.tables.size(), 1u);
    const auto& table = exporter.tables.front();
    EXPECT_EQ(table.rows, 2);
    EXPECT_EQ(table.columns, 2);
    EXPECT_EQ(table.left, 1000.0f);
    EXPECT_EQ(table.top, -1000.0f) << "the upper edge";
    EXPECT_EQ(table.width, 2000.0f);
    EXPECT_EQ(table.heights, (std::vector<float>{990, 990}));
    EXPECT_TRUE(table.border);
    // The empty text cell (row 2, column 1) is left out.
    ASSERT_EQ(exporter.cells.size(), 3u);
    EXPECT_EQ(exporter.cells[0].row, 1);
    EXPECT_TRUE(exporter.cells[0].text.startsWith(QStringLiteral("abc")));
    EXPECT_FALSE(exporter.cells[0].fill);
    EXPECT_EQ(exporter.cells[1].column, 2);
    // U+000B characters are removed before the text is compared.
    EXPECT_EQ(QString(exporter.cells[1].text).remove(QChar(0x0B)), QStringLiteral("abc-"))
        << "a field without its image: the text it shows, its own before its label";
    EXPECT_EQ(exporter.cells[1].color, 0xFFFFFFu) << "its true colour";
    EXPECT_EQ(exporter.cells[2].row, 2);
}

// A field cell has no view until it is drawn (a table read from a file and
// exported without drawing its page): it exports the text it shows, its
// label; one whose store is empty shows nothing, and exports nothing.
TEST(TableReport, AFieldCellNeverDrawnExportsTheTextItShows)
{
    struct Recorder : CWordExport {
        int AddTable(int, int, float, float, float, float, const std::vector<float>&, const std::vector<float>&, bool,
                     COLORREF, int) override
        {
            return 1;
        }
        void ExportTable(int, int row, int column, int, bool, COLORREF, const TextRunList& runs) override
        {
            QString text;
            for (const TextRun& run : runs.runs)
                text += run.text;
            // Each cell is recorded as "row,column text" after U+000B characters are removed. This
            // makes one string comparison check both the position and the text.
            cells << QStringLiteral("%1,%2 %3").arg(row).arg(column).arg(text.remove(QChar(0x0B)));
        }
        QStringList cells;
    };
    Report r;
    CDrawTable* t = AddTable(r, 2, 1);
    // The field cell sits at column index 1, row index 0 of a two-column, one-row table. Export
    // numbers it from 1, which gives "1,2" below.
    CDrawField* field = t->MakeFieldCell(1, 0, 33500);
    ASSERT_NE(field, nullptr);
    field->textStore.Assign(Rtf(""));
    field->SetView(nullptr); // as read from a file
    Recorder exporter;
    t->ExportToWord(exporter);
    // The only exported entry is the field cell's label "-". The empty text cell in column 1
    // exports nothing.
    EXPECT_EQ(exporter.cells, QStringList{QStringLiteral("1,2 -")});

    // With an empty store the field shows nothing, so nothing is exported and no cell is recorded.
    field->textStore.SetLength(0);
    field->SetView(nullptr);
    Recorder none;
    t->ExportToWord(none);
    EXPECT_EQ(none.cells, QStringList{});
}

TEST(TableReport, AFieldCellMakesTheTableADependentOfItsImage)
{
    Report r;
    CDrawTable* t = r.Add(ReadTable(ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/table.bin")),
                                    Registry().ArchiveRegistry(), &r.view));
    // The table is added before the image. When image 1 is added it still picks up the table as a
    // dependent, because of the golden table's field cell.
    CDrawIR* image = r.AddImage(1);
    const auto& d = image->Dependents();
    EXPECT_NE(std::find(d.begin(), d.end(), static_cast<IRImageDependent*>(t)), d.end());
    CDrawIR* other = r.AddImage(3);
    EXPECT_TRUE(other->Dependents().empty());
    // The table is taken out of the document and then removed. It must also leave image 1's
    // dependents list. t is not used after this.
    ASSERT_TRUE(r.doc.Remove(t));
    t->Remove();
    EXPECT_TRUE(image->Dependents().empty()) << "a deleted table leaves the list";
}

TEST(TableReport, TheFuzzSeedsAreReportsWithTables)
{
    for (const char* name : {"table-and-result-table", "empty-table"}) {
        Report r;
        QString error;
        const QByteArray bytes =
            ReadFile(suite::test::qTestPath(CONTENT_REPORT_SEEDS "/") + QLatin1String(name));
        // Each seed must load without error and hold a table followed by a result table. Storing
        // it again must reproduce the seed bytes exactly.
        ASSERT_TRUE(r.doc.LoadContents(bytes, &error)) << name << ": " << error.toStdString();
        ASSERT_EQ(r.doc.GetObjects().size(), 2u) << name;
        EXPECT_NE(dynamic_cast<CDrawTable*>(r.doc.GetObjects()[0]), nullptr) << name;
        EXPECT_NE(dynamic_cast<CDrawResultTable*>(r.doc.GetObjects()[1]), nullptr) << name;
        EXPECT_EQ(r.doc.StoreContents(), bytes) << name;
    }
}
