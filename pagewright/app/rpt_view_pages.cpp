// CDI_RptView: pages, zoom, page navigation, printing and print preview.
#include "rpt_view.h"

#include "main_frame.h"
#include "new_page_dlg.h"
#include "page_title_dlg.h"
#include "print_service.h"
#include "resource_ids.h"
#include "rpt_app.h"
#include "string_table.h"

#include "document/page_render.h"
#include "document/rpt_doc.h"
#include "platform/file_names.h"
#include "platform/replacing_file.h"
#include "platform/save_file.h"

#include "skin/message_box.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// SetupPageCommands registers every id from ID_NEW_PAGE to ID_WHOLE_PAGE (skipping 32827 and
// 32828) as one block, so changing these values changes which commands reach OnPageCommand.
constexpr int ID_NEW_PAGE = 32826;
constexpr int ID_ZOOM_IN = 32833;
constexpr int ID_ZOOM_OUT = 32834;
constexpr int ID_WHOLE_PAGE = 32835;
// The five ids 32931 to 32935 index kZoomSteps by id minus ID_ZOOM_200, so 32933 selects 1.0.
constexpr int ID_ZOOM_200 = 32931;
constexpr int ID_ZOOM_50 = 32935;
constexpr int ID_DELETE_PAGE = 1499;
constexpr int ID_PAGE_TITLE = 1506;

// The zoom of the fixed-step commands 32931 (200 %) to 32935 (50 %).
constexpr float kZoomSteps[] = {2.0f, 1.5f, 1.0f, 0.75f, 0.5f};

CPrintService::PrintDialogHook& printDialogHook()
{
    static CPrintService::PrintDialogHook hook;
    return hook;
}

CPrintService::PreviewHook& previewHook()
{
    static CPrintService::PreviewHook hook;
    return hook;
}

// The print service, or null after saying why there is none.
CPrintService* printServiceOrSay()
{
    // PrintService fills why only when it returns null, and that reason is shown as an exclamation
    // message.
    QString why;
    CPrintService* service = PrintService(&why);
    if (service == nullptr)
        AfxMessageBox(why, MB_ICONEXCLAMATION);
    return service;
}

} // namespace

void CDI_RptView::SetPrintDialogHook(std::function<bool(QPrinter&)> hook) { printDialogHook() = std::move(hook); }

void CDI_RptView::SetPreviewHook(
    std::function<void(const std::function<void(QPrinter*)>&, const std::function<void(QPrinter*)>&)> hook)
{
    previewHook() = std::move(hook);
}

void CDI_RptView::SetupPageCommands()
{
    // 32827 and 32828 fall inside the range but are not routed here.
    for (int id = ID_NEW_PAGE; id <= ID_WHOLE_PAGE; ++id) {
        if (id == 32827 || id == 32828)
            continue;
        CCmdTarget::OnCommand(id, [this](int cmd) { OnPageCommand(cmd); });
    }
    CCmdTarget::OnCommandRange(ID_ZOOM_200, ID_ZOOM_50, [this](int id) { OnPageCommand(id); });
    CCmdTarget::OnUpdateRange(ID_ZOOM_200, ID_ZOOM_50, [this](CCmdUI& ui) {
        // The exact float comparison works because fixed steps and the zoom-in and zoom-out
        // commands store these same constants; a zoom fitted by OnWholePage usually equals none of
        // them, so no step is checked.
        ui.SetCheck(m_fZoom == kZoomSteps[ui.GetID() - ID_ZOOM_200] ? 1 : 0);
    });
    CCmdTarget::OnCommand(ID_DELETE_PAGE, [this](int id) { OnPageCommand(id); });
    CCmdTarget::OnUpdate(ID_DELETE_PAGE, [this](CCmdUI& ui) { ui.Enable(GetPageCount() >= 2); });
    CCmdTarget::OnCommand(ID_PAGE_TITLE, [this](int id) { OnPageCommand(id); });
    CCmdTarget::OnUpdate(ID_PAGE_TITLE, [](CCmdUI& ui) { ui.Enable(true); });
    CCmdTarget::OnCommand(res::ID_PAGE_COMBO, [this](int id) { OnPageCommand(id); });
    CCmdTarget::OnCommand(res::ID_FILE_PRINT, [this](int) { OnPrint(); });
    CCmdTarget::OnCommand(res::ID_FILE_PRINT_PREVIEW, [this](int) { OnPrintPreview(); });
}

void CDI_RptView::OnPageCommand(int id)
{
    CDI_RptDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    doc->EndViewEditing();
    // Page and page count are read before the switch so the end can tell whether the command moved
    // to another page or added one.
    const int current = doc->GetCurPage();
    const int pages = doc->GetPageCount();
    switch (id) {
    case ID_NEW_PAGE: OnNewPage(); break;
    case CDI_RptDoc::ID_FIRST_PAGE: doc->SetCurPage(0); break;
    case CDI_RptDoc::ID_PREV_PAGE:
        if (current > 0)
            doc->SetCurPage(current - 1);
        break;
    case CDI_RptDoc::ID_NEXT_PAGE:
        if (current < doc->GetPageCount() - 1)
            doc->SetCurPage(current + 1);
        break;
    case CDI_RptDoc::ID_LAST_PAGE: doc->SetCurPage(doc->GetPageCount() - 1); break;
    case ID_ZOOM_IN: OnZoomIn(); break;
    case ID_ZOOM_OUT: OnZoomOut(); break;
    case ID_WHOLE_PAGE: OnWholePage(); break;
    case ID_DELETE_PAGE: OnDeletePage(); break;
    case ID_PAGE_TITLE: OnPageTitle(); break;
    case res::ID_PAGE_COMBO: {
        const CDI_RptApp* app = theAppOrNull();
        const QComboBox* combo = app != nullptr && app->GetMainFrame() != nullptr ? app->GetMainFrame()->GetPageCombo()
                                                                                  : nullptr;
        // An index of -1 means the combo has no entry chosen, and the page stays as it is.
        if (combo != nullptr && combo->currentIndex() >= 0)
            doc->SetCurPage(combo->currentIndex());
        break;
    }
    default:
        // The fixed steps resize here because their ids lie outside the ID_ZOOM_IN to
        // ID_WHOLE_PAGE range tested after the switch.
        if (id >= ID_ZOOM_200 && id <= ID_ZOOM_50) {
            m_fZoom = kZoomSteps[id - ID_ZOOM_200];
            SetPageSize(doc->GetPageSize().width(), doc->GetPageSize().height());
        }
        break;
    }
    // Zoom in, zoom out and whole page only change m_fZoom; the new page size is applied here.
    if (id >= ID_ZOOM_IN && id <= ID_WHOLE_PAGE)
        SetPageSize(doc->GetPageSize().width(), doc->GetPageSize().height());
    // Selected objects belong to the page just left, so a page change drops them.
    if (doc->GetCurPage() != current)
        DrawView::ClearSelection();
    // A page reached by a page command (a new one among them) shows from its
    // top.
    if (doc->GetCurPage() != current || doc->GetPageCount() != pages)
        ScrollToPosition(QPoint(m_scrollPos.x(), 0));
    doc->FillPageTitles();
    HideTextEditor();
    InvalidateAll();
}

void CDI_RptView::OnZoomIn()
{
    // Each known step maps to an integer key: 0.5 gives 0, 0.75 gives 25, 1.0 gives 50, 1.5 gives
    // 100 and 2.0 gives 150; 2.0 stays at 2.0. Any other zoom, such as 1.3 (key 80), snaps to 0.5,
    // 0.75 or 1.0 through the tests in default.
    const int key = TruncToInt(double(m_fZoom) * 100) - 50;
    switch (key) {
    case 0: m_fZoom = 0.75f; break;
    case 25: m_fZoom = 1.0f; break;
    case 50: m_fZoom = 1.5f; break;
    case 100:
    case 150: m_fZoom = 2.0f; break;
    default:
        if (m_fZoom < 0.5f)
            m_fZoom = 0.5f;
        else if (m_fZoom <= 0.75f)
            m_fZoom = 0.75f;
        else
            m_fZoom = 1.0f;
        break;
    }
}

void CDI_RptView::OnZoomOut()
{
    // Same keys as OnZoomIn: 2.0 goes to 1.5, 1.5 to 1.0, 1.0 to 0.75, and 0.75 and 0.5 both to
    // 0.5. Other zooms drop to 0.75 or 0.5, and one at or below 0.5 is left unchanged.
    const int key = TruncToInt(double(m_fZoom) * 100) - 50;
    switch (key) {
    case 0:
    case 25: m_fZoom = 0.5f; break;
    case 50: m_fZoom = 0.75f; break;
    case 100: m_fZoom = 1.0f; break;
    case 150: m_fZoom = 1.5f; break;
    default:
        if (m_fZoom > 0.75f)
            m_fZoom = 0.75f;
        else if (m_fZoom > 0.5f)
            m_fZoom = 0.5f;
        break;
    }
}

void CDI_RptView::OnWholePage()
{
    const QSize page = GetDocument()->GetPageSize();
    // 64-bit values keep the cross-products below from overflowing.
    const std::int64_t w = width();
    const std::int64_t h = height();
    const std::int64_t pw = page.width();
    const std::int64_t ph = page.height();
    // With an empty page or window the zoom is left as it was.
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0)
        return;
    // w / h < W / H without dividing: fit the width, else the height.
    const double zoom = w * ph < pw * h ? double(w - 20) * 10.5 / double(pw) : double(h - 20) * 10.5 / double(ph);
    // For a window of 800 by 600 and a page of 2100 by 2970: 800·2970 is not less than 2100·600,
    // so the height fits and the zoom is 580·10.5/2970, about 2.05. The 0.1 floor keeps a very
    // small window from giving a zero or negative zoom.
    m_fZoom = float(std::max(0.1, zoom));
}

void CDI_RptView::OnNewPage()
{
    CDI_RptDoc* doc = GetDocument();
    CNewPageDlg dlg(this);
    // The dialog is given the current page plus one.
    dlg.m_currentPage = doc->GetCurPage() + 1;
    if (dlg.DoModal() != res::IDOK)
        return; // a cancelled dialog records no step
    // The undo and redo snapshots are saved after the insert; deleting a page saves them before
    // removing anything.
    doc->InsertPage(dlg.m_position, dlg.m_title);
    doc->SaveRedoSnapshot(CDI_RptDoc::kUndoPageInsert, nullptr, 1);
    doc->SaveUndoSnapshot(CDI_RptDoc::kUndoPageInsert, nullptr, 1);
}

void CDI_RptView::OnDeletePage()
{
    CDI_RptDoc* doc = GetDocument();
    if (doc->GetPageCount() < 2)
        return;
    if (doc->Environment().MessageBox(doc_string::kDeletePage, DocumentEnvironment::kYesNo) !=
        DocumentEnvironment::kAnswerYes)
        return;
    // The page's objects are selected, then both snapshots are saved while the page and its images
    // still exist, and only then are images removed and the page deleted.
    ClearSelection();
    const auto page = static_cast<std::uint32_t>(doc->GetCurPage());
    for (CDrawObj* obj : std::vector<CDrawObj*>(doc->GetObjects())) {
        if (obj->page == page)
            Select(obj, true);
    }
    doc->SaveRedoSnapshot(CDI_RptDoc::kUndoPageDelete, nullptr, 1);
    doc->SaveUndoSnapshot(CDI_RptDoc::kUndoPageDelete, nullptr, 1);
    // The loop walks a copy, so it stays valid if RemoveImage changes the document's image list.
    for (CDrawObj* obj : std::vector<CDrawObj*>(GetIRObjects())) {
        if (obj->page == page)
            RemoveImage(obj);
    }
    doc->DeleteCurrentPage();
    DrawView::ClearSelection();
}

void CDI_RptView::OnPageTitle()
{
    CDI_RptDoc* doc = GetDocument();
    CPageTitleDlg dlg(this);
    // The dialog opens with the current title, and the page keeps it unless OK is pressed.
    dlg.m_title = doc->GetPageTitle(doc->GetCurPage());
    if (dlg.DoModal() == res::IDOK)
        doc->SetPageTitle(doc->GetCurPage(), dlg.m_title);
}

void CDI_RptView::OnPrint()
{
    CDI_RptDoc* doc = GetDocument();
    doc->EndViewEditing();
    ClearSelection();
    if (CPrintService* service = printServiceOrSay()) {
        service->Print(this, doc->GetTitle(), doc->GetPageCount(), printDialogHook(),
                       [this, service](QPagedPaintDevice& device, int first, int last, const QString& pdfFile) {
                           PrintOnPrinter(*service, device, first, last, pdfFile);
                       });
    }
    // These run whether or not a service was found or anything was printed.
    if (CDI_RptApp* app = theAppOrNull())
        app->AskPrinter();
    doc->GetPrinterPageSize();
    InvalidateAll();
}

void CDI_RptView::PrintOnPrinter(CPrintService& service, QPagedPaintDevice& printer, int first, int last,
                                 const QString& pdfFile)
{
    // An empty pdfFile sends the pages to the device itself; a name sends them to that file.
    if (pdfFile.isEmpty())
        PrintPages(*GetDocument(), printer, false, this, first, last);
    else
        PrintIntoFile(service, printer, first, last, pdfFile);
}

void CDI_RptView::PrintIntoFile(CPrintService& service, QPagedPaintDevice& printer, int first, int last,
                                const QString& path)
{
    CDI_RptDoc* doc = GetDocument();
    // Whatever chose the file (a print dialog, the preview's), what stands
    // there now is looked at before anything opens it: a pipe would hold
    // the print for ever, a device or a folder take no file.
    QString failure = platform::OutputFileRefusal(path);
    if (failure.isEmpty()) {
        // The file the user named is replaced only by a complete one: the
        // pages go into a file beside it, renamed over it once written to
        // its end.
        platform::ReplacingFile file(path);
        failure = file.errorString();
        if (file.isOpen()) {
            service.PrintInto(printer, file.scratchPath());
            // The file goes to the disk (a file of many pictures takes a
            // while) and takes its name with the pages, beside the window.
            bool printed = false;
            // printed is set before commit runs, so a failed PrintPages after that point is a
            // failed rename, reported with the file's own error.
            const auto commit = [&file, &printed] {
                printed = true;
                return file.commit();
            };
            // A successful print and commit return without a message.
            if (PrintPages(*doc, printer, false, this, first, last, file.scratchPath(), commit))
                return;
            if (printed) {
                failure = file.errorString();
            } else if (doc->WorkStopped()) {
                return; // the program is ending: the file it had stays, and nothing is said
            } else {
                failure = QStringLiteral("文件没有写完（磁盘可能已满或不能写入）。");
            }
            // The pages were written to a scratch file beside path, so a file already there is
            // untouched, and the message says so.
            if (QFileInfo::exists(path))
                failure += QStringLiteral("原来的文件没有改动。");
        }
    }
    ShowMessageBox({LoadStringRes(res::IDS_PRINT_FILE_FAILED)
                        .arg(QDir::toNativeSeparators(platform::ShownFileName(path)), failure),
                    QString(), MB_OK | MB_ICONEXCLAMATION, res::IDS_PRINT_FILE_FAILED});
}

void CDI_RptView::OnPrintPreview()
{
    CDI_RptDoc* doc = GetDocument();
    doc->EndViewEditing();
    if (CPrintService* service = printServiceOrSay()) {
        // The preview's print button prints as the print command does.
        service->Preview(
            this, doc->GetTitle(), doc->GetPageCount(), previewHook(),
            [this, doc](QPagedPaintDevice& device, int, int, const QString&) { PrintPages(*doc, device, true, this); },
            [this, service](QPagedPaintDevice& device, int first, int last, const QString& pdfFile) {
                PrintOnPrinter(*service, device, first, last, pdfFile);
            });
    }
    InvalidateAll();
}
