/*
 * Notes which text box or table cell is being edited in place, with its page and caret selection,
 * so that the same editor can be opened again later. The constructor fills in its fields only when
 * the editor is visible and exactly one text object, or one table whose active cell is text, is
 * selected. Resume then checks that the object is still in the document and on the same page,
 * selects it again, reopens the editor and restores the selection, clamped to the text's length.
 * GoesOnAfter lists the commands this applies to.
 */
#include "resumed_edit.h"

#include "resource_ids.h"
#include "rpt_view.h"

#include "content/draw_table.h"
#include "content/draw_text.h"
#include "content/text_edit_view.h"
#include "document/rpt_doc.h"

#include <QTextCursor>

#include <algorithm>

ResumedEdit::ResumedEdit(CDI_RptView& view) : m_view(view)
{
    const CDI_RptDoc* doc = view.GetDocument();
    const CTextEditView* editor = view.TextEditView();
    // In any other state m_object stays null, and Resume then does nothing.
    if (doc == nullptr || editor == nullptr || !editor->IsVisible() || view.GetSelection().size() != 1)
        return;
    CDrawObj* object = view.GetSelection().front();
    if (const auto* table = dynamic_cast<const CDrawTable*>(object)) {
        if (dynamic_cast<const CDrawText*>(table->GetActiveCell()) == nullptr)
            return;
        m_cell = table->GetActiveIndex();
    } else if (dynamic_cast<const CDrawText*>(object) == nullptr) {
        return;
    }
    m_object = object;
    m_page = doc->GetCurPage();
    const QTextCursor caret = editor->Cursor();
    m_anchor = caret.anchor();
    m_position = caret.position();
}

bool ResumedEdit::GoesOnAfter(int command)
{
    switch (command) {
    case res::ID_FILE_SAVE:
    case res::ID_FILE_SAVE_AS:
    case res::ID_SAVE_AS_TEMPLATE:
    case res::ID_FILE_PRINT:
    case res::ID_FILE_PRINT_PREVIEW:
    case res::ID_EXPORT_WORD:
        return true;
    default:
        return false;
    }
}

void ResumedEdit::Resume()
{
    CDI_RptDoc* doc = m_view.GetDocument();
    CTextEditView* editor = m_view.TextEditView();
    // A visible editor means another edit opened meanwhile, and that edit is left alone.
    if (m_object == nullptr || doc == nullptr || editor == nullptr || editor->IsVisible() ||
        doc->GetCurPage() != m_page)
        return;
    const std::vector<CDrawObj*>& objects = doc->GetObjects();
    // The object may have been deleted since; its pointer is only compared until it is found in
    // the document's list.
    if (std::find(objects.begin(), objects.end(), m_object) == objects.end())
        return;
    // Selected again as a click selects it (a print lets the selection go),
    // then opened as a click in its text opens it.
    if (!m_view.IsSelected(m_object) || m_view.GetSelection().size() != 1)
        m_view.Select(m_object, false);
    if (auto* table = dynamic_cast<CDrawTable*>(m_object)) {
        if (m_cell < 0 || !table->EditCell(std::size_t(m_cell), &m_view))
            return;
    } else {
        m_object->PlaceEditor(&m_view);
    }
    if (!editor->IsVisible())
        return;
    QTextCursor caret = editor->Cursor();
    // characterCount counts the final paragraph separator, so the last caret position is one less:
    // for "abc" the count is 4 and end is 3, so a stored 7 clamps to 3.
    const int end = caret.document()->characterCount() - 1;
    caret.setPosition(std::clamp(m_anchor, 0, end));
    // Setting the anchor first and then the position with KeepAnchor rebuilds the selection in its
    // original direction.
    caret.setPosition(std::clamp(m_position, 0, end), QTextCursor::KeepAnchor);
    editor->SetCursor(caret);
    editor->setFocus();
}
