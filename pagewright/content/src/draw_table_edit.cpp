// CDrawTable: the changes of its grid (rows and columns added and deleted)
// and of its cells' kinds and colours through the cell properties sheet.
#include "content/draw_table.h"

#include "content/cell_format.h"
#include "content/draw_field.h"
#include "content/draw_text.h"
#include "content/field_prop.h"
#include "content/table_dialogs.h"
#include "content/text_format_ops.h"
#include "document/document_environment.h"
#include "document/draw_view.h"
#include "document_ui/property_sheet.h"
#include "document/rpt_doc.h"

#include <algorithm>
#include <limits>

namespace {

// Fill colour that the properties sheet treats as "no fill": a chosen colour equal to it turns a
// cell's brush off instead of painting with it.
constexpr COLORREF kFillOff = 0xFEFEFE;
// Marks "no single colour": the sheet gets it when the selected cells differ in colour, and a
// result equal to it leaves every brush colour as it was.
constexpr COLORREF kNoColor = 0xFFFFFFFF;


} // namespace

// ---- rows and columns

void CDrawTable::ResizeFractions()
{
    // Both fraction vectors are resized to the current counts and zeroed before UpdateFractions
    // fills them, so this must follow every change of m_nColumns or m_nRows.
    m_colFractions.assign(std::size_t(m_nColumns), 0.0f);
    m_rowFractions.assign(std::size_t(m_nRows), 0.0f);
    UpdateFractions();
}

void CDrawTable::RemoveRowCells(int row)
{
    // Cells are stored row by row, so row r starts at r*columns; with 4 columns, row 2 is indices
    // 8 to 11.
    const auto first = m_cells.begin() + std::ptrdiff_t(row) * m_nColumns;
    for (auto it = first; it != first + m_nColumns; ++it) {
        // The pointer leaves the highlight set before erase destroys the cell, so the set never
        // holds a freed cell.
        m_highlights.erase(it->get());
        (*it)->SetView(view);
    }
    m_cells.erase(first, first + m_nColumns);
    const std::uint16_t height = m_heights[std::size_t(row)];
    m_heights.erase(m_heights.begin() + row);
    --m_nRows;
    DocRect n = position.Normalized();
    // The table shrinks by the removed row's height; the subtraction is done in 64 bits and
    // clamped back to int.
    n.bottom = ClampToInt(std::int64_t(n.bottom) - height);
    position = n;
}

void CDrawTable::RemoveColumnCells(int column)
{
    // Rows are visited from the last one up, so erasing a later index never shifts the earlier
    // ones still to come; with 2 rows and 3 columns, column 1 erases index 4 and then index 1.
    for (int r = m_nRows - 1; r >= 0; --r) {
        const auto it = m_cells.begin() + std::ptrdiff_t(r) * m_nColumns + column;
        m_highlights.erase(it->get());
        (*it)->SetView(view);
        m_cells.erase(it);
    }
    const std::uint16_t width = m_widths[std::size_t(column)];
    m_widths.erase(m_widths.begin() + column);
    --m_nColumns;
    DocRect n = position.Normalized();
    n.right = ClampToInt(std::int64_t(n.right) - width);
    position = n;
}

bool CDrawTable::InsertRowsColumns()
{
    DrawView* v = view;
    CAddRowColDlg dlg;
    dlg.m_nSelColumn = m_nSelColumn;
    dlg.m_nSelRow = m_nSelRow;
    dlg.m_nColumnCount = m_nColumns;
    dlg.m_nRowCount = m_nRows;
    // Only a cancelled dialog returns false; an out-of-range number still counts as handled and
    // refreshes the view.
    if (!Environment().RunDialog(dlg))
        return false;
    // The redo snapshot is taken before any change and the undo snapshot after all of them, so
    // they frame exactly this edit.
    SaveRedoSnapshot();
    ClearSelection(v);
    const bool columns = dlg.m_nRowsOrColumns == 1;
    const int number = dlg.m_nNumber;
    const bool after = dlg.m_nPosition == 1;
    const bool field = dlg.m_nCellKind == 1;
    // The count is kept between 1 and kMaxCount whatever the dialog returns.
    const int count = std::clamp(dlg.m_nCount, 1, CAddRowColDlg::kMaxCount);
    // The dialog's ranges hold the number within the grid; an unlikely
    // out-of-range number changes nothing.
    const bool valid = number >= 1 && number <= (columns ? m_nColumns : m_nRows);
    // New cells: a field cell builds its text once.
    const auto makeCell = [&] {
        std::unique_ptr<CDrawObj> cell = NewCell(field, position);
        if (field && v != nullptr) {
            cell->BeginEdit(v, 0);
            cell->EndEdit(v);
        }
        return cell;
    };
    // Operation 0 inserts and operation 1 deletes; any other value only redraws.
    if (dlg.m_nOperation == 0 && valid) {
        CDrawObj* active = m_pActiveCell;
        // Editing stops before the vector changes, because inserting cells moves the active cell's
        // index.
        if (active != nullptr)
            active->StopEditing(v);
        if (!columns) {
            const std::size_t k = std::size_t(count);
            // With 3 columns, number 2 and "after", at is (2-1+1)*3 = 6, so whole rows go in
            // starting at index 6.
            const std::size_t at = std::size_t(number - 1 + (after ? 1 : 0)) * std::size_t(m_nColumns);
            std::vector<std::unique_ptr<CDrawObj>> added;
            for (std::size_t i = 0; i < k * std::size_t(m_nColumns); ++i)
                added.push_back(makeCell());
            m_cells.insert(m_cells.begin() + std::ptrdiff_t(at), std::make_move_iterator(added.begin()),
                           std::make_move_iterator(added.end()));
            const std::uint16_t height = m_heights[std::size_t(number - 1)];
            // New rows copy the height of the row they were placed next to, and the table grows by
            // count times that height.
            m_heights.insert(m_heights.begin() + (number - 1), k, height);
            m_nRows += count;
            DocRect n = position.Normalized();
            n.bottom = ClampToInt(std::int64_t(n.bottom) + std::int64_t(count) * height);
            position = n;
        } else {
            for (int i = 0; i < count; ++i) {
                // Each pass inserts one cell per row, bottom row first, while m_nColumns still
                // holds the old width; m_nColumns grows only after the pass, so the next pass uses
                // the wider row stride.
                for (int r = m_nRows - 1; r >= 0; --r) {
                    const std::ptrdiff_t at = std::ptrdiff_t(r) * m_nColumns + (number - 1) + (after ? 1 : 0);
                    m_cells.insert(m_cells.begin() + at, makeCell());
                }
                ++m_nColumns;
            }
            const std::uint16_t width = m_widths[std::size_t(number - 1)];
            m_widths.insert(m_widths.begin() + (number - 1), std::size_t(count), width);
            DocRect n = position.Normalized();
            n.right = ClampToInt(std::int64_t(n.right) + std::int64_t(count) * width);
            position = n;
        }
        ResizeFractions();
        Layout();
        // The active cell's index is found again after the grid moved, and editing starts again
        // there.
        ReindexActiveCell();
        if (m_pActiveCell != nullptr)
            m_pActiveCell->StartEditing(v);
        if (field)
            RegisterWithImages(v);
    } else if (dlg.m_nOperation == 1 && valid) {
        // The removal path leaves the active cell outright rather than restoring it, since it may
        // be among the removed cells.
        LeaveActiveCell(v);
        if (!columns)
            RemoveRowCells(number - 1);
        else
            RemoveColumnCells(number - 1);
        ResizeFractions();
        Layout();
        RegisterWithImages(v);
    }
    InvalidateIn(v);
    SaveUndoSnapshot();
    PlaceEditor(v);
    return true;
}

void CDrawTable::DeleteColumn()
{
    // Nothing happens without a valid selected column, and the last remaining column is never
    // removed.
    if (m_nSelColumn < 0 || m_nSelColumn >= m_nColumns || m_nColumns <= 1)
        return;
    SaveRedoSnapshot();
    LeaveActiveCell(view);
    RemoveColumnCells(m_nSelColumn);
    ResizeFractions();
    Layout();
    // The selection is cleared because the selected column no longer exists.
    m_nSelColumn = -1;
    RegisterWithImages(view);
    InvalidateIn(view);
    SaveUndoSnapshot();
}

void CDrawTable::DeleteRow()
{
    // Same guard as DeleteColumn: a valid selected row is needed and the last row is kept.
    if (m_nSelRow < 0 || m_nSelRow >= m_nRows || m_nRows <= 1)
        return;
    SaveRedoSnapshot();
    LeaveActiveCell(view);
    RemoveRowCells(m_nSelRow);
    ResizeFractions();
    Layout();
    m_nSelRow = -1;
    RegisterWithImages(view);
    InvalidateIn(view);
    SaveUndoSnapshot();
}

// ---- cell properties

void CDrawTable::ResetFieldStore(CDrawField& field, DrawView* v)
{
    (void)v;
    // An empty store is left untouched.
    if (field.textStore.GetLength() == 0)
        return;
    int alignment = 1;
    // StorePlainText is handed the alignment, starting at 1, and that value is passed on when the
    // text is replaced with an empty string.
    rich_text::StorePlainText(field.textStore, &alignment);
    rich_text::ReplaceStoreText(field.textStore, Environment(), QString(), alignment);
}

CDrawObj* CDrawTable::ReplaceCell(std::size_t index, bool field, COLORREF penColor)
{
    // The slot is a reference into m_cells; the caller must pass an index within its size.
    std::unique_ptr<CDrawObj>& slot = m_cells[index];
    const DocRect rect = slot->position;
    // The new cell takes over the old cell's rectangle and highlight, and the active-cell pointer
    // is cleared if it was this cell.
    const bool highlighted = IsHighlighted(slot.get());
    m_highlights.erase(slot.get());
    if (slot.get() == m_pActiveCell) {
        m_pActiveCell = nullptr;
        m_nActiveIndex = -1;
    }
    std::unique_ptr<CDrawObj> cell = NewCell(field, rect);
    cell->pen.color = penColor;
    if (field && view != nullptr) {
        // A new field cell builds its text once.
        cell->BeginEdit(view, 0);
        cell->EndEdit(view);
    }
    slot->SetView(view);
    // Move-assigning into the slot destroys the old cell; the returned pointer stays owned by
    // m_cells.
    slot = std::move(cell);
    if (highlighted)
        SetHighlight(slot.get(), true);
    return slot.get();
}

CDrawField* CDrawTable::MakeFieldCell(std::size_t index, int imageNumber, int fieldId)
{
    // An index outside the grid returns null and changes nothing.
    if (index >= m_cells.size())
        return nullptr;
    auto* field = static_cast<CDrawField*>(ReplaceCell(index, true, m_cells[index]->pen.color));
    field->SetPenFlag(0);
    field->SetBrushFlag(0);
    field->SetFillColorRaw(0xFEFEFE);
    // The binding takes the image number, a fixed 1 for the middle value, and the field id.
    field->SetBinding(imageNumber, 1, fieldId);
    RegisterWithImages(view);
    return field;
}

void CDrawTable::OnEditProperties()
{
    DrawView* v = view;
    DocumentEnvironment& env = Environment();
    const bool oneCell = m_pActiveCell != nullptr;
    std::vector<std::size_t> cells;
    // kind is 0 for text, 1 for field and -1 for a mix; color stays kNoColor unless all cells
    // share one.
    int kind = -1;
    COLORREF color = kNoColor;
    if (oneCell) {
        kind = IsFieldCell(m_pActiveCell) ? 1 : 0;
        color = m_pActiveCell->GetFillColor();
    } else if (m_nSelColumn >= 0 || m_nSelRow >= 0) {
        // A selected column wins over a selected row.
        cells = m_nSelColumn >= 0 ? ColumnCells(m_nSelColumn) : RowCells(m_nSelRow);
        if (cells.empty())
            return;
        const auto fields = std::count_if(cells.begin(), cells.end(),
                                          [this](std::size_t i) { return IsFieldCell(m_cells[i].get()); });
        kind = fields == 0 ? 0 : (std::size_t(fields) == cells.size() ? 1 : -1);
        const COLORREF first = m_cells[cells.front()]->brush.color;
        const bool same = std::all_of(cells.begin(), cells.end(),
                                      [&](std::size_t i) { return m_cells[i]->brush.color == first; });
        // The cells show highlighted: the colour they have is inverted.
        color = same ? first ^ 0xFFFFFF : kNoColor;
    } else {
        return;
    }

    PropertySheet sheet(env, env.LoadString(kObjectPropertiesTitle));
    auto& format = *new CCellFormat(env);
    auto& fieldPage = *new CFieldProp(env);
    // Only a single active cell offers the field page; the field values are filled in only when
    // that cell is already a field.
    format.m_bFieldPageAllowed = oneCell ? 1 : 0;
    format.m_nCellKind = kind;
    format.m_color = color;
    if (oneCell && IsFieldCell(m_pActiveCell)) {
        const auto* f = static_cast<const CDrawField*>(m_pActiveCell);
        fieldPage.m_nImageNumber = f->ImageNumber();
        fieldPage.m_nObjectNumber = f->AnalysisNumber();
        fieldPage.m_nFieldId = f->FieldId();
    }
    sheet.AddPage(&format);
    sheet.AddPage(&fieldPage);
    format.SetFieldPage(&sheet, &fieldPage);
    // A column or row never binds its cells: no field tab.
    if (!oneCell)
        sheet.RemoveTab(1);
    if (sheet.DoModal() != PropertySheet::kIdOk)
        return;

    SaveRedoSnapshot();
    const int chosenKind = format.m_nCellKind;
    const COLORREF chosen = format.m_color;
    if (oneCell) {
        const std::size_t index = std::size_t(m_nActiveIndex);
        CDrawObj* cell = m_pActiveCell;
        const bool wasField = IsFieldCell(cell);
        // A kind of -1 from the sheet keeps the cell's current kind.
        const bool toField = chosenKind == -1 ? wasField : chosenKind == 1;
        if (toField == wasField) {
            if (wasField) {
                auto* f = static_cast<CDrawField*>(cell);
                f->SetBinding(fieldPage.m_nImageNumber, fieldPage.m_nObjectNumber, fieldPage.m_nFieldId);
                f->Unregister();
                // Rebinding drops the old registration and empties the text, so the next image
                // registration reads the new field.
                ResetFieldStore(*f, v);
                if (chosen != kNoColor)
                    f->brush.color = chosen ^ 0xFFFFFF;
            } else if (chosen != kNoColor) {
                cell->brushOn = chosen == kFillOff ? 0 : 1;
                cell->brush.color = chosen;
            }
            LeaveActiveCell(v);
        } else {
            // When the kind changes, the cell is left first and then replaced in place; the new
            // cell's pen colour is set to 0, and a new text cell without a chosen colour has no
            // fill.
            LeaveActiveCell(v);
            const COLORREF penColor = cell->pen.color;
            CDrawObj* fresh = ReplaceCell(index, toField, penColor);
            fresh->pen.color = 0;
            if (chosen != kNoColor) {
                fresh->brushOn = chosen == kFillOff ? 0 : 1;
                fresh->brush.color = chosen;
            } else if (!toField) {
                fresh->brushOn = 0;
            }
            if (toField) {
                auto* f = static_cast<CDrawField*>(fresh);
                f->SetBinding(fieldPage.m_nImageNumber, fieldPage.m_nObjectNumber, fieldPage.m_nFieldId);
                f->Unregister();
                ResetFieldStore(*f, v);
            }
        }
        // The active cell is cleared on both paths, since it may have been replaced.
        m_pActiveCell = nullptr;
        m_nActiveIndex = -1;
    } else {
        for (std::size_t i : cells) {
            CDrawObj* cell = m_cells[i].get();
            // Only cells whose kind differs from the chosen one are rebuilt; a kind of -1 keeps
            // each cell as it is.
            if (chosenKind == 0 && IsFieldCell(cell)) {
                ReplaceCell(i, false, cell->pen.color);
            } else if (chosenKind == 1 && !IsFieldCell(cell)) {
                ReplaceCell(i, true, cell->pen.color);
            }
        }
        if (chosen != kNoColor) {
            for (std::size_t i : cells) {
                CDrawObj* cell = m_cells[i].get();
                // The chosen colour is stored inverted, matching how it was read through the
                // highlight, and the fill is switched on even for kFillOff.
                cell->brush.color = chosen ^ 0xFFFFFF;
                cell->brushOn = 1;
            }
        }
    }
    // Registration with images runs for every outcome, after all cells are replaced and rebound.
    RegisterWithImages(v);
    InvalidateIn(v);
    SaveUndoSnapshot();
}
