// CDI_RptDoc: construction, objects, pages, drawing and commands. The file
// format is in rpt_doc_file.cpp, undo and redo in rpt_doc_undo.cpp.
#include "document/rpt_doc.h"

#include "document/document_dialogs.h"
#include "document/draw_obj.h"
#include "document/draw_rect.h"
#include "document/draw_view.h"
#include "document/page_dc.h"

#include "platform/codepage.h"
#include "platform/file_names.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// An arrow is a CDrawRect whose shape is arrow; the document keeps arrows after every other object
// and paints them last.
bool IsArrow(const CDrawObj* obj)
{
    const auto* rect = dynamic_cast<const CDrawRect*>(obj);
    return rect != nullptr && rect->shape == CDrawRect::arrow;
}

} // namespace

QByteArray PageTitleRecord::TitleBytes() const
{
    // The title ends at the first nul within kMaxTitleBytes, or fills them all: A, B, nul gives 2
    // bytes; no nul gives kMaxTitleBytes.
    const void* nul = std::memchr(bytes.data(), 0, kMaxTitleBytes);
    const auto n = nul != nullptr ? static_cast<const char*>(nul) - bytes.data() : kMaxTitleBytes;
    return QByteArray(bytes.data(), n);
}

QString PageTitleRecord::Title() const
{
    // The stored bytes are GBK, decoded here and encoded again by SetTitle.
    return platform::fromGbk(TitleBytes());
}

void PageTitleRecord::SetTitle(const QString& title)
{
    SetTitleBytes(platform::toGbk(title, kMaxTitleBytes));
}

void PageTitleRecord::SetTitleBytes(QByteArrayView gbk)
{
    const QByteArray cut = platform::truncateGbk(gbk, kMaxTitleBytes);
    // Zeroed first, so bytes past the new title never keep the old one's; a title filling
    // kMaxTitleBytes has no nul after it, which TitleBytes allows for.
    bytes.fill(0);
    std::memcpy(bytes.data(), cut.constData(), static_cast<std::size_t>(cut.size()));
}

// A null environment or registry falls back to the default one, so m_env and m_registry are set
// from here on.
CDI_RptDoc::CDI_RptDoc(DocumentEnvironment* env, const DrawClassRegistry* registry)
    : m_env(env != nullptr ? env : &DefaultDocumentEnvironment()),
      m_registry(registry != nullptr ? registry : &DrawClassRegistry::Standard()),
      m_pSummInfo(std::make_unique<platform::CSummaryInfo>())
{
    GetPrinterPageSize();
    m_env->SetLockIndicator(false);
    // A new document starts with a single page record, titled as DefaultPageTitle gives for page
    // 0.
    m_pages.resize(1);
    m_pages[0].SetTitle(DefaultPageTitle(0));
}

CDI_RptDoc::~CDI_RptDoc()
{
    // The view is detached first, so its selection, interaction list and document pointer no
    // longer refer to objects about to be deleted.
    RemoveWorkingCopy();
    if (m_pView != nullptr) {
        m_pView->m_selection.clear();
        m_pView->m_irObjects.clear();
        m_pView->m_document = nullptr;
    }
    // The document owns the raw pointers in m_objects; each loses its view before it is deleted.
    for (CDrawObj* obj : m_objects) {
        obj->SetView(nullptr);
        delete obj;
    }
}

void CDI_RptDoc::SetView(DrawView* view)
{
    // Setting the same view again does nothing, so its selection stays.
    if (view == m_pView)
        return;
    if (m_pView != nullptr) {
        m_pView->m_selection.clear();
        m_pView->m_irObjects.clear();
        m_pView->m_document = nullptr;
        for (CDrawObj* obj : m_objects) {
            if (obj->GetView() == m_pView)
                obj->SetView(nullptr);
        }
    }
    m_pView = view;
    if (view == nullptr)
        return;
    // A view serves one document: a view attached elsewhere is first detached from that document.
    if (view->m_document != nullptr)
        view->m_document->SetView(nullptr);
    view->m_document = this;
    for (CDrawObj* obj : m_objects)
        obj->SetView(view);
    view->SetPageSize(m_sizePage.width(), m_sizePage.height());
    view->RebuildIRObjects();
}

void CDI_RptDoc::UpdateAllViews(DrawView* sender, int hint, CDrawObj* obj, const std::vector<CDrawObj*>* list)
{
    // Only the one view is told, and not when it sent the change itself.
    if (m_pView != nullptr && m_pView != sender)
        m_pView->OnUpdate(sender, hint, obj, list);
}

// ---- objects

CDrawObj* CDI_RptDoc::InsertObject(std::size_t index, std::unique_ptr<CDrawObj> obj)
{
    CDrawObj* raw = obj.get();
    raw->SetDocument(this);
    // An index past the end appends.
    index = std::min(index, m_objects.size());
    m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(index), raw);
    // Released only after the insert succeeds, so if the insert throws, the unique_ptr still
    // deletes the object.
    obj.release();
    return raw;
}

bool CDI_RptDoc::MoveArrowsToTail(std::vector<CDrawObj*>& objects)
{
    // Nothing moves when no non-arrow follows the first arrow, a list with no arrow included; the
    // result tells whether the order changed.
    const auto firstArrow = std::find_if(objects.begin(), objects.end(), IsArrow);
    if (std::find_if_not(firstArrow, objects.end(), IsArrow) == objects.end())
        return false;
    // Stable, so each group keeps its order: r1, a1, r2, a2 becomes r1, r2, a1, a2.
    std::stable_partition(firstArrow, objects.end(), [](const CDrawObj* obj) { return !IsArrow(obj); });
    return true;
}

CDrawObj* CDI_RptDoc::Add(std::unique_ptr<CDrawObj> obj)
{
    // Both snapshots are taken with the object already listed and passed to the view's Select.
    CDrawObj* raw = AddNoUndo(std::move(obj));
    if (m_pView != nullptr)
        m_pView->Select(raw, false);
    SaveRedoSnapshot(kUndoAdd, raw, 1);
    SaveUndoSnapshot(kUndoAdd, raw, 1);
    return raw;
}

CDrawObj* CDI_RptDoc::AddNoUndo(std::unique_ptr<CDrawObj> obj)
{
    CDrawObj* raw = InsertObject(m_objects.size(), std::move(obj));
    // A new non-arrow is placed before any arrows, so the list is not left in plain append order.
    MoveArrowsToTail(m_objects);
    return raw;
}

bool CDI_RptDoc::Remove(CDrawObj* obj)
{
    const auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    // Only unlinks the object: one not in the list gives false, and nothing is destroyed here.
    if (it == m_objects.end())
        return false;
    m_objects.erase(it);
    UpdateAllViews(nullptr, DrawView::kHintRemove, obj);
    return true;
}

void CDI_RptDoc::DeleteObject(CDrawObj* obj)
{
    Remove(obj);
    if (m_pView != nullptr)
        m_pView->RemoveIRObject(obj);
    // Called last, after the list and the view no longer refer to obj.
    obj->Remove();
}

void CDI_RptDoc::DeleteAllObjects()
{
    // The view's selection and interaction lists are emptied first so they keep no pointers to the
    // objects going.
    if (m_pView != nullptr) {
        m_pView->m_selection.clear();
        m_pView->m_irObjects.clear();
    }
    std::vector<CDrawObj*> objects;
    // Swapped out, so the document's list is already empty while each object's Remove runs.
    objects.swap(m_objects);
    for (CDrawObj* obj : objects)
        obj->Remove();
}

void CDI_RptDoc::TakeContentsOf(CDI_RptDoc& from)
{
    DeleteAllObjects();
    // The other view's lists are cleared because the objects they point at change owner.
    if (from.m_pView != nullptr) {
        from.m_pView->m_selection.clear();
        from.m_pView->m_irObjects.clear();
    }
    // Objects are moved, page records below are copied: from keeps its records but loses its
    // objects.
    m_objects.swap(from.m_objects);
    for (CDrawObj* obj : m_objects) {
        obj->SetDocument(this);
        obj->SetView(m_pView);
        obj->DocumentChanged();
    }
    m_nPages = from.m_nPages;
    m_pages = from.m_pages;
    m_nCurPage = from.m_nCurPage;
    m_sizePage = from.m_sizePage;
    m_crBack = from.m_crBack;
    m_bLocked = from.m_bLocked;
    m_bShowNumbers = from.m_bShowNumbers;
    // Brings the record count to the copied page count and keeps the current page in range.
    FitPageRecords();
    if (m_pView != nullptr) {
        m_pView->SetPageSize(m_sizePage.width(), m_sizePage.height());
        m_pView->RebuildIRObjects();
    }
    FillPageTitles();
    UpdateAllViews(nullptr, DrawView::kHintAll);
}

std::vector<CDrawObj*> CDI_RptDoc::PaintOrder(int page) const
{
    std::vector<CDrawObj*> order;
    std::vector<CDrawObj*> arrows;
    // Compared as unsigned, so page -1 selects objects whose page is uint32(-1).
    const auto on = static_cast<std::uint32_t>(page);
    for (CDrawObj* obj : m_objects) {
        if (obj->page != on)
            continue;
        (IsArrow(obj) ? arrows : order).push_back(obj);
    }
    // Arrows go after the rest, each group in list order, whatever order the list is in.
    order.insert(order.end(), arrows.begin(), arrows.end());
    return order;
}

CDrawObj* CDI_RptDoc::ObjectAt(QPoint point) const
{
    // A 1 by 1 rectangle at the point; ClampToInt holds the far edge at INT_MAX when the point
    // already lies there.
    const DocRect probe(point.x(), point.y(), ClampToInt(std::int64_t(point.x()) + 1),
                        ClampToInt(std::int64_t(point.y()) + 1));
    const std::vector<CDrawObj*> order = PaintOrder();
    // Searched from the last painted, so the topmost object is found, an arrow before what lies
    // under it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->Intersects(probe))
            return *it;
    }
    return nullptr;
}

void CDI_RptDoc::PrepareDrawing(DrawView* view)
{
    // Objects still without a view get this one, and arrows out of place go to the tail before
    // painting.
    for (CDrawObj* obj : m_objects) {
        if (obj->GetView() == nullptr)
            obj->SetView(view);
    }
    MoveArrowsToTail(m_objects);
}

void CDI_RptDoc::DrawPage(PageDC& dc, int page) const
{
    // Only the page's objects in paint order, with no selection or trackers.
    for (CDrawObj* obj : PaintOrder(page))
        obj->Draw(dc);
}

void CDI_RptDoc::Draw(PageDC& dc, DrawView* view)
{
    PrepareDrawing(view);
    const std::vector<CDrawObj*> order = PaintOrder();
    for (CDrawObj* obj : order)
        obj->Draw(dc);
    // With no view there is no selection or text editor to draw.
    if (view == nullptr)
        return;
    if (!dc.IsPrinting()) {
        // The selection again, with its trackers, in the same order.
        for (CDrawObj* obj : order) {
            if (view->IsSelected(obj)) {
                obj->Draw(dc);
                obj->DrawTracker(dc, CDrawObj::selected);
            }
        }
    }
    if (view->IsTextEditorVisible())
        view->PlaceTextEditor();
}

std::function<void()> CDI_RptDoc::DrawingPreparation(int page) const
{
    std::vector<std::function<void()>> work;
    for (CDrawObj* obj : m_objects) {
        if (obj->page != static_cast<std::uint32_t>(page))
            continue;
        // Objects with nothing to prepare give an empty function and are left out.
        if (std::function<void()> one = obj->DrawingPreparation())
            work.push_back(std::move(one));
    }
    // An empty function, which tests false, when no object on the page needs preparing.
    if (work.empty())
        return {};
    // The functions are moved into the returned one, which runs them in list order without reading
    // m_objects.
    return [work = std::move(work)] {
        for (const std::function<void()>& one : work)
            one();
    };
}

bool CDI_RptDoc::Restack(CDrawObj* obj, int where)
{
    const auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    if (it == m_objects.end())
        return false;
    // Example: kBackward or kToBack on the first object, or kForward or any other value on the
    // last, returns false at once.
    const bool atHead = it == m_objects.begin();
    const bool atTail = it + 1 == m_objects.end();
    const bool towardsHead = where == kBackward || where == kToBack;
    if (towardsHead ? atHead : atTail)
        return false;
    // The new order is worked out aside: a non-arrow cannot pass an arrow,
    // and a move that comes to nothing is no step.
    std::vector<CDrawObj*> order = m_objects;
    const auto at = order.begin() + (it - m_objects.begin());
    switch (where) {
    case kBackward: std::iter_swap(at, at - 1); break;
    case kForward: std::iter_swap(at, at + 1); break;
    case kToBack: std::rotate(order.begin(), at, at + 1); break;
    // kToBack rotates the object to the head; any value but the three named moves it to the tail.
    default: std::rotate(at, at + 1, order.end()); break;
    }
    // Example: r1, r2, a1 with r2 moved forward swaps to r1, a1, r2; arrows back at the tail give
    // r1, r2, a1, the old list, so no step is taken.
    MoveArrowsToTail(order);
    if (order == m_objects)
        return false;
    // The redo snapshot sees the old order, the undo snapshot the new one.
    SaveRedoSnapshot(kUndoRestack, obj, 1);
    m_objects = std::move(order);
    SaveUndoSnapshot(kUndoRestack, obj, 1);
    MarkChanged();
    obj->Invalidate();
    return true;
}

// ---- pages

QString CDI_RptDoc::DefaultPageTitle(int page) const
{
    // Page is zero-based and shown one-based: page 0 gives the report string followed by 1.
    return m_env->LoadString(doc_string::kReport) + QString::number(page + 1);
}

void CDI_RptDoc::MarkChanged()
{
    SetModifiedFlag(true);
}

void CDI_RptDoc::FitPageRecords()
{
    // m_nPages must be at least 1, since std::clamp below needs a high bound no lower than 0.
    const auto pages = static_cast<std::size_t>(m_nPages);
    const std::size_t had = m_pages.size();
    m_pages.resize(pages);
    // Only added records get titles, built directly in GBK bytes; kept records keep theirs and
    // extra ones are cut. Example: 2 records and 4 pages add titles ending in 3 and 4.
    if (had < pages) {
        const QByteArray prefix = platform::toGbk(m_env->LoadString(doc_string::kReport));
        for (std::size_t i = had; i < pages; ++i)
            m_pages[i].SetTitleBytes(prefix + QByteArray::number(qulonglong(i) + 1));
    }
    m_nCurPage = std::clamp(m_nCurPage, 0, m_nPages - 1);
}

void CDI_RptDoc::SetCurPage(int page)
{
    // Clamped: -1 gives 0 and anything past the end gives the last page.
    m_nCurPage = std::clamp(page, 0, m_nPages - 1);
}

QString CDI_RptDoc::GetPageTitle(int page) const
{
    // An out-of-range page gives an empty string.
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return {};
    return m_pages[static_cast<std::size_t>(page)].Title();
}

QStringList CDI_RptDoc::GetPageTitles() const
{
    QStringList titles;
    for (const PageTitleRecord& r : m_pages)
        titles << r.Title();
    return titles;
}

void CDI_RptDoc::SetPageTitle(int page, const QString& title)
{
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return;
    PageTitleRecord& record = m_pages[static_cast<std::size_t>(page)];
    // Compared as stored bytes, so a title that encodes and cuts to the same bytes does not mark
    // the document changed.
    const QByteArray old = record.TitleBytes();
    record.SetTitle(title);
    if (record.TitleBytes() != old)
        MarkChanged();
    FillPageTitles();
}

void CDI_RptDoc::InsertPage(int placement, const QString& title)
{
    // At kMaxPages the insert is skipped without a message.
    if (m_nPages >= kMaxPages)
        return;
    PageTitleRecord record;
    record.SetTitle(title);
    int at = m_nPages;
    std::uint32_t firstMoved = std::uint32_t(-1); // objects on this page or later move down
    // Placement 1 inserts first, 2 before the current page, 3 after it; any other value appends,
    // and then no object moves.
    switch (placement) {
    case 1:
        at = 0;
        firstMoved = 0;
        break;
    case 2:
        at = m_nCurPage;
        firstMoved = static_cast<std::uint32_t>(m_nCurPage);
        break;
    case 3:
        at = m_nCurPage + 1;
        firstMoved = static_cast<std::uint32_t>(m_nCurPage + 1);
        break;
    default:
        break;
    }
    for (CDrawObj* obj : m_objects) {
        // Objects whose page is uint32(-1) never move. Example: three pages, current 1, placement
        // 3: the new page is 2 and objects on page 2 move to page 3.
        if (obj->page >= firstMoved && obj->page != std::uint32_t(-1))
            ++obj->page;
    }
    // Relies on m_pages holding m_nPages records, as FitPageRecords keeps it.
    m_pages.insert(m_pages.begin() + at, record);
    ++m_nPages;
    m_nCurPage = at;
    MarkChanged();
    FillPageTitles();
}

void CDI_RptDoc::DeleteCurrentPage()
{
    // The only page is never deleted.
    if (m_nPages <= 1)
        return;
    const auto current = static_cast<std::uint32_t>(m_nCurPage);
    // Iterates a copy because DeleteObject takes objects out of m_objects.
    const std::vector<CDrawObj*> objects = m_objects;
    for (CDrawObj* obj : objects) {
        if (obj->page > current)
            --obj->page;
        else if (obj->page == current)
            DeleteObject(obj);
    }
    if (static_cast<std::size_t>(m_nCurPage) < m_pages.size())
        m_pages.erase(m_pages.begin() + m_nCurPage);
    // The previous page becomes current; deleting page 0 leaves page 0 current, now holding what
    // was page 1.
    if (m_nCurPage > 0)
        --m_nCurPage;
    --m_nPages;
    FitPageRecords();
    MarkChanged();
    FillPageTitles();
}

void CDI_RptDoc::FillPageTitles()
{
    m_env->FillPageTitles(static_cast<int>(m_pages.size()), m_nCurPage);
}

// ---- page and report settings

void CDI_RptDoc::GetPrinterPageSize()
{
    // Lowered first, so that an unchanged printer still gives its size to the
    // views.
    m_sizePage = QSize(m_sizePage.width() - 1, m_sizePage.height() - 1);
    // Page sizes are in 1/1008 inch: millimetres are scaled by 1008/254 and by 10, so 254 mm gives
    // 10080, and SetPageInches gets 10080/1008 = 10 inches.
    QSize size(kDefaultPageWidth, kDefaultPageHeight);
    if (const std::optional<QSize> mm = m_env->DefaultPrinterPageMm())
        size = QSize(ClampToInt(std::int64_t(MulDiv(mm->width(), 1008, 254)) * 10),
                     ClampToInt(std::int64_t(MulDiv(mm->height(), 1008, 254)) * 10));
    if (size == m_sizePage)
        return;
    m_sizePage = size;
    m_env->SetPageInches(float(size.width() * 0.000992063492063492), float(size.height() * 0.000992063492063492));
    if (m_pView != nullptr)
        m_pView->SetPageSize(size.width(), size.height());
}

void CDI_RptDoc::SetBackColor(COLORREF color)
{
    // The editor background and the views are refreshed even for the same color; only a real
    // change marks the document.
    const bool changed = color != m_crBack;
    m_crBack = color;
    if (m_pView != nullptr)
        m_pView->SetTextEditorBackground(color);
    UpdateAllViews(nullptr, DrawView::kHintAll);
    if (changed)
        MarkChanged();
}

void CDI_RptDoc::SetLocked(bool locked)
{
    // An unchanged state does nothing: no indicator update and no modified mark.
    if (IsLocked() == locked)
        return;
    m_bLocked = locked ? 1 : 0;
    m_env->SetLockIndicator(locked);
    MarkChanged();
}

void CDI_RptDoc::SetShowNumbers(bool show)
{
    if (GetShowNumbers() == show)
        return;
    m_bShowNumbers = show ? 1 : 0;
    UpdateAllViews(nullptr, DrawView::kHintAll);
    MarkChanged();
}

void CDI_RptDoc::SetPathName(const QString& path, bool addToRecent)
{
    // Claimed again at every save as well: a save gives the file a new
    // identity. The new claim is taken before the old one lets go.
    m_pathClaim = path.isEmpty() || m_env == nullptr ? nullptr : m_env->ClaimReportPath(path);
    m_pathName = path;
    // Shown without the extension, a name in GBK bytes as its characters.
    m_title = platform::ShownFileName(QFileInfo(path).completeBaseName());
    // Only a non-empty path goes into the recent list.
    if (addToRecent && !path.isEmpty() && m_env != nullptr)
        m_env->AddToRecentFileList(path);
}

// ---- commands

void CDI_RptDoc::OnBackgroundColor()
{
    // No color (the chooser cancelled) leaves the background as it was.
    if (const std::optional<COLORREF> color = m_env->ChooseColor(m_crBack))
        SetBackColor(*color);
}

bool CDI_RptDoc::OnFileSummaryInfo()
{
    const auto& edit = GetDocumentDialogs().editSummary;
    // With no editSummary dialog set, the command counts as cancelled.
    const DocumentDialogs::Edit done = edit ? edit(*m_env, *m_pSummInfo, m_env->LoadString(doc_string::kPropertiesTitle))
                                            : DocumentDialogs::Edit::Cancelled;
    if (done == DocumentDialogs::Edit::Cancelled)
        return false;
    // Any result but Cancelled and Changed gives true without marking the document.
    if (done == DocumentDialogs::Edit::Changed)
        MarkChanged();
    return true;
}

void CDI_RptDoc::OnLock()
{
    SetLocked(!IsLocked());
}

void CDI_RptDoc::OnShowNumbers()
{
    SetShowNumbers(!GetShowNumbers());
}

bool CDI_RptDoc::OnSaveAsTemplate()
{
    // The template flag is set before DoSave runs with an empty path.
    m_bSaveAsTemplate = 1;
    return DoSave(QString(), true);
}

bool CDI_RptDoc::OnCommand(int id)
{
    // True means the id was handled here, whatever the command's own result; false leaves the id
    // to others.
    switch (id) {
    case ID_BACKGROUND_COLOR: OnBackgroundColor(); return true;
    case ID_FILE_SUMMARYINFO: OnFileSummaryInfo(); return true;
    case ID_EDIT_UNDO: OnEditUndo(); return true;
    case ID_EDIT_REDO: OnEditRedo(); return true;
    case ID_LOCK: OnLock(); return true;
    case ID_SAVE_AS_TEMPLATE: OnSaveAsTemplate(); return true;
    case ID_SHOW_NUMBERS: OnShowNumbers(); return true;
    case ID_EXPORT_WORD: OnExportToWord(); return true;
    default: return false;
    }
}

bool CDI_RptDoc::OnUpdateCommand(int id, DocCommandUI& ui) const
{
    // Returns false for ids it does not fill, leaving ui untouched.
    switch (id) {
    case ID_BACKGROUND_COLOR:
    case ID_FILE_SUMMARYINFO:
    case ID_SAVE_AS_TEMPLATE:
    case ID_EXPORT_WORD:
        ui.enabled = true;
        return true;
    case ID_EDIT_UNDO:
        // Also the typing in the text being edited, which undo takes back
        // first.
        ui.enabled = CanUndo() ||
                     (m_pView != nullptr && m_pView->IsTextEditorVisible() && m_pView->TextEditorCanUndo());
        return true;
    case ID_EDIT_REDO:
        // Also the typing undo took back in the text being edited.
        ui.enabled = CanRedo() ||
                     (m_pView != nullptr && m_pView->IsTextEditorVisible() && m_pView->TextEditorCanRedo());
        return true;
    case ID_LOCK:
        ui.enabled = true;
        ui.text = m_env->LoadString(IsLocked() ? doc_string::kUnlock : doc_string::kLock);
        return true;
    case ID_SHOW_NUMBERS:
        ui.enabled = true;
        ui.text = m_env->LoadString(GetShowNumbers() ? doc_string::kHideNumbers : doc_string::kShowNumbers);
        return true;
    case ID_FIRST_PAGE:
    case ID_PREV_PAGE:
        ui.enabled = m_nCurPage != 0;
        return true;
    case ID_NEXT_PAGE:
    case ID_LAST_PAGE:
        // Example: with 3 pages and page 2 current, first and previous are enabled, next and last
        // are not.
        ui.enabled = m_nCurPage + 1 != m_nPages;
        return true;
    default:
        return false;
    }
}
