// The text edited in place when a save, a print, a preview or an export
// comes: the command keeps the typing and closes the editor first
// (CDI_RptDoc::EndViewEditing); once it is done the same text box or table
// cell opens again with the caret and selection where they were, so that
// the keys typed next go on into it.
#pragma once

#include <cstddef>

class CDI_RptView;
class CDrawObj;

class ResumedEdit {
public:
    // Notes the edit open in view now (nothing when none is).
    explicit ResumedEdit(CDI_RptView& view);
    ResumedEdit(const ResumedEdit&) = delete;
    ResumedEdit& operator=(const ResumedEdit&) = delete;

    // Opens the edit again where the command closed it: its object still
    // in the report, on the page shown, and no other edit open.
    void Resume();

    // The commands an edit goes on after.
    static bool GoesOnAfter(int command);

private:
    CDI_RptView& m_view;
    CDrawObj* m_object = nullptr; // the text box, or the table of the cell
    int m_cell = -1;              // the table's cell
    int m_page = -1;
    int m_anchor = 0;
    int m_position = 0;
};
