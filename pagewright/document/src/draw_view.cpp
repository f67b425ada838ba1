/*
 * Maps between document coordinates and client pixels through a PageMapping built from zoom, dpi
 * and scroll position. It keeps the selection, whose members are told to begin and end editing as
 * it changes. It keeps an ordered list of the document's image objects, which can be numbered,
 * searched and rebuilt. It also works out the area to repaint for an object. Every view shares one
 * image-list shift callback, held in a function-local static.
 */
#include "document/draw_view.h"

#include "document/draw_obj.h"
#include "document/draw_rect.h"
#include "document/ir_image_object.h"
#include "document/rpt_doc.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3; TruncToInt then saturates values
// outside the int32 range instead of overflowing.
std::int32_t RoundToInt(double v)
{
    return TruncToInt(v < 0 ? v - 0.5 : v + 0.5);
}

// Created on first use and shared by every DrawView, so SetImageListShift replaces the callback
// for all views at once.
DrawView::ImageListShift& imageListShift()
{
    static DrawView::ImageListShift shift;
    return shift;
}

} // namespace

IRImageObject* AsIRImage(CDrawObj* obj)
{
    return dynamic_cast<IRImageObject*>(obj);
}

const IRImageObject* AsIRImage(const CDrawObj* obj)
{
    return dynamic_cast<const IRImageObject*>(obj);
}

IRLinkedObject* AsIRLinked(CDrawObj* obj)
{
    return dynamic_cast<IRLinkedObject*>(obj);
}

DrawView::~DrawView()
{
    // Clears the document's view before this one is destroyed.
    if (m_document != nullptr)
        m_document->SetView(nullptr);
}

PageMapping DrawView::ScreenMapping() const
{
    // Zoom and dpi set the scale; the viewport origin is the negated scroll position, so scrolling
    // right by 100 moves every mapped point 100 device units left.
    PageMapping m = PageMapping::ForZoom(m_fZoom, m_dpi);
    m.windowOrigin = QPoint(-10, 10);
    m.viewportOrigin = QPointF(-m_scrollPos.x(), -m_scrollPos.y());
    return m;
}

QPoint DrawView::DocToClient(QPoint p) const
{
    const QPointF d = ScreenMapping().ToDevice(p);
    return {RoundToInt(d.x()), RoundToInt(d.y())};
}

QPoint DrawView::ClientToDoc(QPoint p) const
{
    const QPointF l = ScreenMapping().ToLogical(QPointF(p));
    return {RoundToInt(l.x()), RoundToInt(l.y())};
}

DocRect DrawView::DocToClient(const DocRect& r) const
{
    // Normalized after mapping so the result keeps left <= right and top <= bottom whichever way
    // the mapping runs the axes.
    return DocRect(DocToClient(r.TopLeft()), DocToClient(r.BottomRight())).Normalized();
}

DocRect DrawView::ClientToDoc(const DocRect& r) const
{
    return DocRect(ClientToDoc(r.TopLeft()), ClientToDoc(r.BottomRight()));
}

void DrawView::OnUpdate(DrawView* sender, int hint, CDrawObj* obj, const std::vector<CDrawObj*>* list)
{
    (void)sender;
    // One object is repainted, a list is repainted (the selection when no list is given), removed
    // objects are repainted and deselected, and any other hint repaints everything.
    switch (hint) {
    case kHintObject:
        InvalObj(obj);
        break;
    case kHintList:
        for (CDrawObj* o : list != nullptr ? *list : m_selection)
            InvalObj(o);
        break;
    case kHintRemove:
        // When the list is the selection itself, RemoveFromSelection would erase from the vector
        // being walked, so only obj is handled then.
        if (list != nullptr && list != &m_selection) {
            for (CDrawObj* o : *list) {
                InvalObj(o);
                RemoveFromSelection(o);
            }
        } else if (obj != nullptr) {
            InvalObj(obj);
            RemoveFromSelection(obj);
        }
        break;
    default:
        InvalidateAll();
        break;
    }
}

void DrawView::SetPageSize(int width, int height)
{
    m_pageSize = QSize(width, height);
    InvalidateAll();
}

void DrawView::Select(CDrawObj* obj, bool add)
{
    // Without add, the others end editing, their areas are invalidated and the selection is
    // emptied; obj is then appended once and begins editing with mode 1 when added and 0 when it
    // replaces. A null obj just leaves the selection empty.
    if (!add) {
        // The objects left behind end their editing while still selected,
        // so that the text typed into them is recorded against them.
        for (CDrawObj* o : std::vector<CDrawObj*>(m_selection)) {
            if (o != obj && IsSelected(o))
                o->EndEdit(this);
        }
        for (CDrawObj* o : m_selection)
            InvalObj(o);
        m_selection.clear();
    }
    if (obj == nullptr)
        return;
    if (!IsSelected(obj)) {
        m_selection.push_back(obj);
        InvalObj(obj);
    }
    obj->BeginEdit(this, add ? 1 : 0);
}

void DrawView::RemoveFromSelection(CDrawObj* obj)
{
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), obj), m_selection.end());
}

void DrawView::EndEditing()
{
    // Same copy-and-recheck walk as in Select, then the text editor is hidden.
    for (CDrawObj* o : std::vector<CDrawObj*>(m_selection)) {
        if (IsSelected(o))
            o->EndEdit(this);
    }
    HideTextEditor();
}

void DrawView::ClearSelection()
{
    // Unlike Select, nothing is invalidated and no object is told to end editing.
    m_selection.clear();
}

bool DrawView::IsSelected(const CDrawObj* obj) const
{
    return std::find(m_selection.begin(), m_selection.end(), obj) != m_selection.end();
}

namespace {

bool IsImage(const CDrawObj* o)
{
    // Objects matched only by the class-name test number as 0 in ImageNumber, so FindIRObject
    // never finds them by a positive number.
    return AsIRImage(o) != nullptr || o->GetRuntimeClass().IsDerivedFrom(kUndoTypeClassNames[1]);
}

int ImageNumber(const CDrawObj* o)
{
    const IRImageObject* image = AsIRImage(o);
    return image != nullptr ? image->GetIRNumber() : 0;
}

} // namespace

void DrawView::RebuildIRObjects()
{
    // Rebuilt in document order; RefreshIRObjects instead keeps the existing order.
    m_irObjects.clear();
    if (m_document == nullptr)
        return;
    for (CDrawObj* o : m_document->GetObjects()) {
        if (IsImage(o))
            m_irObjects.push_back(o);
    }
}

void DrawView::RefreshIRObjects()
{
    if (m_document == nullptr) {
        m_irObjects.clear();
        return;
    }
    const std::vector<CDrawObj*>& objects = m_document->GetObjects();
    const auto present = [&objects](CDrawObj* o) {
        return std::find(objects.begin(), objects.end(), o) != objects.end();
    };
    // Entries gone from the document are dropped first, then new images are placed by their
    // number, so the order of those already listed survives.
    m_irObjects.erase(std::remove_if(m_irObjects.begin(), m_irObjects.end(), [&](CDrawObj* o) { return !present(o); }),
                      m_irObjects.end());
    for (CDrawObj* o : objects) {
        if (IsImage(o) && std::find(m_irObjects.begin(), m_irObjects.end(), o) == m_irObjects.end())
            InsertIRObject(o);
    }
}

void DrawView::InsertIRObject(CDrawObj* obj)
{
    if (obj == nullptr || std::find(m_irObjects.begin(), m_irObjects.end(), obj) != m_irObjects.end())
        return;
    // After the element at index n - 2 when there is one, else at the end.
    const std::int64_t n = ImageNumber(obj);
    // With number 3 and four entries the object goes to index 2, right after entry 1; with one
    // entry the test fails and it is appended, as are numbers below 2.
    if (n >= 2 && n - 2 < static_cast<std::int64_t>(m_irObjects.size()))
        m_irObjects.insert(m_irObjects.begin() + static_cast<std::ptrdiff_t>(n - 1), obj);
    else
        m_irObjects.push_back(obj);
}

CDrawObj* DrawView::FindIRObject(int number) const
{
    for (CDrawObj* o : m_irObjects) {
        if (ImageNumber(o) == number)
            return o;
    }
    return nullptr;
}

int DrawView::NextFreeIRNumber() const
{
    // Returns the smallest positive number no listed image uses; the loop stops by size() + 1 at
    // the latest, as each entry holds one number.
    for (int n = 1;; ++n) {
        if (FindIRObject(n) == nullptr)
            return n;
    }
}

void DrawView::SetImageListShift(ImageListShift shift)
{
    imageListShift() = std::move(shift);
}

void DrawView::ShiftImageList(int index, int delta)
{
    // Nothing happens without a document or a callback; the callback also gets the current image
    // count.
    if (m_document != nullptr && imageListShift())
        imageListShift()(*m_document, index, delta, static_cast<int>(m_irObjects.size()));
}

QString DrawView::LoadString(int id) const
{
    return m_document != nullptr ? m_document->Environment().LoadString(id)
                                 : DefaultDocumentEnvironment().LoadString(id);
}

DocRect DrawView::PaintedArea(CDrawObj* obj) const
{
    // Pads the object's rectangle by its pen width times 11, capped at 2^20, adds more for line
    // shapes, the handles and four pixels at the current zoom, then merges any label area. A pen
    // of width 2 pads 22, and a line shape adds 4 * (22 + 20) = 168, giving 190.
    const DocRect r = obj->position.Normalized();
    const std::int64_t width = std::abs(std::int64_t(obj->GetLogPen().widthX));
    std::int64_t pad = std::min<std::int64_t>(width * 11, 1 << 20);
    const auto* rect = dynamic_cast<const CDrawRect*>(obj);
    if (rect != nullptr && rect->IsLineShape())
        pad += 4 * (pad + 20); // arrowheads
    // Handles: inverted boxes of 35 units; a few pixels for rounding.
    const double unitsPerPixel = 1008.0 / (m_dpi * (m_fZoom > 0 ? m_fZoom : 1.0f));
    pad += 35 + static_cast<std::int64_t>(4 * unitsPerPixel) + 1;
    // ClampToInt keeps the padded edges within int32 range.
    DocRect area(ClampToInt(r.left - pad), ClampToInt(r.top - pad), ClampToInt(r.right + pad),
                 ClampToInt(r.bottom + pad));
    DocRect label;
    if (const IRImageObject* image = AsIRImage(obj))
        label = image->LabelArea().Normalized();
    else if (const IRLinkedObject* linked = AsIRLinked(obj))
        label = linked->LabelArea().Normalized();
    if (!label.IsEmpty())
        area = DocRect(std::min(area.left, label.left), std::min(area.top, label.top),
                       std::max(area.right, label.right), std::max(area.bottom, label.bottom));
    return area;
}

void DrawView::RemoveIRObject(CDrawObj* obj)
{
    // Removes every occurrence and does nothing when obj is absent.
    m_irObjects.erase(std::remove(m_irObjects.begin(), m_irObjects.end(), obj), m_irObjects.end());
}
