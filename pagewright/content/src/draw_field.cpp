/*
 * A text box that shows one value from a linked image, picked by three numbers: the image, the
 * analysis within it, and a field id whose group selects the image's text getter. Each draw
 * fetches that text into m_strLabel and draws the stored rich text with it, so the box follows the
 * image's current values; the field also registers as a dependent of its image so a change there
 * invalidates it. Editing goes through the view's text editor, loading and storing textStore, and
 * every settings change is wrapped between a redo and an undo snapshot. Reading from an archive or
 * an undo step drops the label, display store and cache, which the next draw or export rebuilds.
 */
#include "content/draw_field.h"

#include "content/draw_text.h"
#include "content/field_prop.h"
#include "content/rtf_reader.h"
#include "content/rtf_writer.h"
#include "content/text_edit_view.h"
#include "content/text_format_ops.h"
#include "document/document_environment.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document_ui/property_sheet.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QJsonObject>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

// Registers the archive creator, the base class, the undo creator, and AfterUndoRead as the hook
// run after an undo step reads the field back.
const DrawClass CDrawField::kClass{{"CDrawField", 0, &platform::createArchiveObject<CDrawField>},
                                   &CDrawObj::kClass,
                                   &CreateDrawObjForUndo<CDrawField>,
                                   &CDrawField::AfterUndoRead};

namespace {
// Field ids are grouped by hundreds counted from this base.
constexpr int kFieldBase = 33200;
} // namespace

// For example id 33512 gives (33512 - 33200) / 100 = 3, a point text with the analysis number as
// it is; id 33650 gives 4, a line; an isotherm takes the analysis number less one; groups 0 and 1
// are both info texts and groups from 7 up give the empty request.
FieldTextRequest FieldTextRequestOf(int fieldId, int analysisNumber)
{
    // The group of an id below the first one wraps to a large unsigned
    // value: no group.
    const unsigned group = static_cast<unsigned>(fieldId - kFieldBase) / 100u;
    switch (group) {
    case 0:
    case 1:
        return {FieldTextRequest::Info, 0};
    case 2:
        return {FieldTextRequest::Param, 0};
    case 3:
        return {FieldTextRequest::Point, analysisNumber};
    case 4:
        return {FieldTextRequest::Line, analysisNumber};
    case 5:
        return {FieldTextRequest::Area, analysisNumber};
    case 6:
        return {FieldTextRequest::Isotherm, analysisNumber - 1};
    default:
        return {};
    }
}

// The brush starts white (0xFFFFFF) in both constructors.
CDrawField::CDrawField() { brush.color = 0xFFFFFF; }

CDrawField::CDrawField(DrawView* v, const DocRect& rect) : CDrawObj(v, rect) { brush.color = 0xFFFFFF; }

CDrawField::~CDrawField() = default; // IRImageDependent leaves every image

void CDrawField::Serialize(platform::ArchiveWriter& ar) const
{
    CDrawObj::Serialize(ar);
    // Written unsigned and read back signed: the casts keep the bit pattern, so negative numbers
    // come back unchanged.
    ar.writeU32(static_cast<std::uint32_t>(m_nAnalysisNumber));
    ar.writeU32(static_cast<std::uint32_t>(m_nImageNumber));
    ar.writeU32(static_cast<std::uint32_t>(m_nFieldId));
    textStore.Serialize(ar);
}

void CDrawField::Serialize(platform::ArchiveReader& ar)
{
    CDrawObj::Serialize(ar);
    m_nAnalysisNumber = ar.readI32();
    m_nImageNumber = ar.readI32();
    m_nFieldId = ar.readI32();
    textStore.Serialize(ar);
    // The derived state is dropped after the read so nothing from the object's earlier contents is
    // shown before the next draw rebuilds it.
    textStore.Rewind();
    m_strLabel.clear();
    m_displayStore.SetLength(0);
    m_cache.Clear();
}

void CDrawField::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("imageNumber")] = m_nImageNumber;
    out[QStringLiteral("analysisNumber")] = m_nAnalysisNumber;
    out[QStringLiteral("fieldId")] = m_nFieldId;
}

DocumentEnvironment& CDrawField::Environment() const
{
    // Prefers the field's own document, then the view's, then the default environment.
    CDI_RptDoc* doc = document != nullptr ? document : (view != nullptr ? view->GetDocument() : nullptr);
    return doc != nullptr ? doc->Environment() : DefaultDocumentEnvironment();
}

CTextEditView* CDrawField::EditorOf(DrawView* v) const
{
    return v != nullptr ? dynamic_cast<CTextEditView*>(v->GetTextEditor()) : nullptr;
}

CDrawIR* CDrawField::FindImage(DrawView* v) const
{
    return v != nullptr ? dynamic_cast<CDrawIR*>(v->FindIRObject(m_nImageNumber)) : nullptr;
}

// Empty without a view; "-" without an image or when the getter gives no text, so a bound field
// never draws blank.
void CDrawField::GetFieldText(QString& text) const
{
    text.clear();
    if (view == nullptr)
        return;
    const CDrawIR* image = FindImage(view);
    if (image == nullptr) {
        text = QStringLiteral("-");
        return;
    }
    const FieldTextRequest request = FieldTextRequestOf(m_nFieldId, m_nAnalysisNumber);
    switch (request.source) {
    case FieldTextRequest::Info:
        image->GetInfoText(m_nFieldId, text);
        break;
    case FieldTextRequest::Param:
        image->GetParamText(m_nFieldId, text);
        break;
    case FieldTextRequest::Point:
        image->GetPointText(request.number, m_nFieldId, text, false);
        break;
    case FieldTextRequest::Line:
        image->GetLineText(request.number, m_nFieldId, text, false);
        break;
    case FieldTextRequest::Area:
        image->GetAreaText(request.number, m_nFieldId, text, false);
        break;
    case FieldTextRequest::Isotherm:
        image->GetIsothermText(request.number, m_nFieldId, text);
        break;
    // No source: text stays empty and turns into "-" below.
    case FieldTextRequest::None:
        break;
    }
    if (text.isEmpty())
        text = QStringLiteral("-");
}

void CDrawField::RefreshLabel() { GetFieldText(m_strLabel); }

// Nothing is drawn when the frame step declines; otherwise the label is fetched anew before the
// text, so each draw shows the image's present value.
void CDrawField::Draw(PageDC& dc)
{
    if (!text_box::DrawFrame(dc, *this))
        return;
    RefreshLabel();
    DrawRichText(dc, *this, m_cache, &m_strLabel, &m_displayStore);
    text_box::DrawFrameOver(dc, *this);
}

void CDrawField::Register(DrawView* v)
{
    // Leaves every image first, so the field ends as a dependent of at most the one image its
    // number finds.
    Unregister();
    if (CDrawIR* image = FindImage(v != nullptr ? v : view))
        image->AddDependent(this);
}

void CDrawField::Unregister()
{
    // Loops over a copy of Images(), so the loop does not depend on the list that RemoveDependent
    // is called for.
    for (CDrawIR* image : std::vector<CDrawIR*>(Images()))
        image->RemoveDependent(this);
}

void CDrawField::SetBinding(int imageNumber, int analysisNumber, int fieldId)
{
    m_nImageNumber = imageNumber;
    m_nAnalysisNumber = analysisNumber;
    m_nFieldId = fieldId;
    // Registers through the field's own view; the new texts show from the next draw on.
    Register(view);
}

void CDrawField::OnIRImageChanged(CDrawIR& image)
{
    (void)image;
    // Only invalidates: the new text is fetched by the redraw this causes.
    Invalidate();
}

void CDrawField::OnEditProperties()
{
    DocumentEnvironment& env = Environment();
    PropertySheet sheet(env, env.LoadString(kObjectPropertiesTitle));
    auto& page = *new CFieldProp(env);
    page.m_nImageNumber = m_nImageNumber;
    page.m_nObjectNumber = m_nAnalysisNumber;
    page.m_nFieldId = m_nFieldId;
    sheet.AddPage(&page);
    // The field leaves its image while the sheet is open and is registered again on either answer,
    // on Cancel with the unchanged binding.
    Unregister();
    if (sheet.DoModal() != PropertySheet::kIdOk) {
        Register(view);
        return;
    }
    // The redo snapshot is taken before the binding changes and the undo snapshot after all of
    // them, so one undo step covers the new binding, the text and the redraw.
    SaveRedoSnapshot();
    m_nImageNumber = page.m_nImageNumber;
    m_nAnalysisNumber = page.m_nObjectNumber;
    m_nFieldId = page.m_nFieldId;
    Register(view);
    // While an editor is open its text is stored into textStore after the label is refreshed, then
    // all of it is selected.
    if (m_pEditor != nullptr) {
        RefreshLabel();
        m_pEditor->StoreInto(textStore);
        if (view != nullptr)
            view->InvalObj(this);
        m_pEditor->SetSel(0, -1);
    }
    Invalidate();
    SaveUndoSnapshot();
}

CDrawObj* CDrawField::Clone(CDI_RptDoc* doc)
{
    // Copies the frame, brush, page, table cell and binding onto a new field on the same view;
    // with a document the copy is added to it and that call's result returned, otherwise the
    // caller gets the bare copy.
    auto* copy = new CDrawField(view, position);
    copy->penOn = penOn;
    copy->pen = pen;
    copy->brushOn = brushOn;
    copy->brush = brush;
    copy->page = page;
    copy->tableCell = tableCell;
    copy->m_nImageNumber = m_nImageNumber;
    copy->m_nAnalysisNumber = m_nAnalysisNumber;
    copy->m_nFieldId = m_nFieldId;
    if (doc != nullptr)
        return doc->Add(std::unique_ptr<CDrawObj>(copy));
    return copy;
}

void CDrawField::BeginEdit(DrawView* v, int mode)
{
    // Mode 1 opens the editor without edit state, so EndEdit will not store its text back; any
    // other mode stores it.
    m_bEditing = mode == 1 ? 0 : 1;
    if (m_pEditor == nullptr)
        m_pEditor = EditorOf(v);
    // Without an editor or a view the edit is left with only the edit flag set.
    if (m_pEditor == nullptr || v == nullptr)
        return;
    m_pEditor->LoadStore(textStore, Environment());
    m_pEditor->SetZoom(v->m_fZoom);
    m_pEditor->SetSel(0, -1);
}

void CDrawField::EndEdit(DrawView* v)
{
    if (m_pEditor == nullptr)
        m_pEditor = EditorOf(v);
    if (m_pEditor != nullptr) {
        m_pEditor->Hide();
        // Only an edit begun in a mode other than 1 writes the editor's text back; the editor
        // pointer is always cleared and the field redrawn.
        if (m_bEditing)
            m_pEditor->StoreInto(textStore);
    }
    m_bEditing = 0;
    m_pEditor = nullptr;
    if (v != nullptr)
        v->InvalObj(this);
}

void CDrawField::StartEditing(DrawView* v)
{
    // The colours are inverted before the edit and again after it in StopEditing, so the pair
    // restores them.
    InvertColors();
    InvertColorTable();
    BeginEdit(v, 0);
}

void CDrawField::StopEditing(DrawView* v)
{
    EndEdit(v);
    InvertColors();
    InvertColorTable();
}

int CDrawField::DoCommand(unsigned id, const QString& key, int value)
{
    (void)value;
    if (id == kFormatCommand) {
        if (m_pEditor == nullptr)
            return 0;
        // Every format key except "30" takes a redo snapshot and stores the editor's text before
        // the base handles the command; without an editor a format command returns 0 at once.
        if (key != QLatin1String("30")) {
            SaveRedoSnapshot();
            m_pEditor->StoreInto(textStore);
            if (key == QLatin1String("17")) {
                InvertColorTable();
                QTextCursor c = m_pEditor->Cursor();
                QTextCharFormat f = c.charFormat();
                const QColor fg = f.foreground().color();
                QTextCharFormat inverted;
                // Each channel becomes 255 less its value: a foreground of (200, 30, 0) turns into
                // (55, 225, 255).
                inverted.setForeground(QColor(255 - fg.red(), 255 - fg.green(), 255 - fg.blue()));
                c.mergeCharFormat(inverted);
                m_pEditor->SetCursor(c);
            }
        }
    }
    if (view != nullptr)
        view->InvalObj(this);
    // Key "30" returns 1 here, for any command id, and never reaches the base.
    if (key == QLatin1String("30"))
        return 1;
    return CDrawObj::DoCommand(id, key, 0);
}

bool CDrawField::DisplayRuns(TextRunList& runs)
{
    // The display as a draw would build it now: the last draw's may be of
    // an image that changed since (the export draws no page).
    runs = TextRunList{};
    m_displayStore.SetLength(0);
    // An empty text store gives no runs and leaves the display store empty.
    if (textStore.GetLength() == 0)
        return false;
    RefreshLabel();
    RichTextCache aside;
    // The cache prepares a host from the stored text and the fresh label; that document is written
    // back as RTF into the display store, whose runs are then extracted.
    CTextHost& host = m_cache.OnThisThread(aside).Prepare(textStore.Data(), &m_strLabel);
    m_displayStore.Assign(rich_text::WriteRtf(host.Document()));
    if (m_displayStore.GetLength() == 0)
        return false;
    ExtractRtfText(m_displayStore, runs);
    return true;
}

void CDrawField::ExportToWord(CWordExport& exporter)
{
    TextRunList runs;
    if (!DisplayRuns(runs)) {
        // A field that shows no text still shows its frame on the page.
        if (penOn != 0 && (pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME)) {
            const DocRect n = position.Normalized();
            exporter.ExportRectangle(float(n.left), float(n.bottom), float(n.Width()), float(n.Height()),
                                     0.75f * float(std::clamp(pen.widthX, 1, 100)), pen.color);
        }
        return;
    }
    CWordExport::TextBox box = text_box::ExportBox(*this);
    // The exported box carries the label, and its font is taken from the runs.
    box.text = m_strLabel;
    text_box::ExportFont(runs, box.fontName, box.fontSize);
    exporter.ExportText(box, runs);
}

int CDrawField::GetPopupMenuIndex() const
{
    // Menu 9 only with a view and at most one object selected; otherwise 0.
    return view != nullptr && view->GetSelection().size() <= 1 ? 9 : 0;
}

void CDrawField::AfterUndoRead(CDrawObj& object, DrawView* v, bool recreated)
{
    (void)recreated;
    auto& field = static_cast<CDrawField&>(object);
    // Any editor is hidden and forgotten and the caches cleared, then the field registers again
    // with the view passed in and is redrawn.
    if (field.m_pEditor != nullptr)
        field.m_pEditor->Hide();
    field.m_bEditing = 0;
    field.m_pEditor = nullptr;
    field.m_cache.Clear();
    field.m_displayStore.SetLength(0);
    field.Register(v);
    if (v != nullptr)
        v->InvalObj(&object);
}
