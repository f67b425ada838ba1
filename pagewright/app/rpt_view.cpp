// CDI_RptView: construction, coordinates, painting, scrolling, the mouse
// and the window side of the drawing tools. The commands are in
// rpt_view_commands.cpp (selection and editing) and rpt_view_pages.cpp
// (pages, zoom and printing).
#include "rpt_view.h"

#include "content/text_edit_view.h"
#include "skin/text_format_bar.h"

#include "main_frame.h"
#include "resource_ids.h"
#include "resumed_edit.h"
#include "rpt_app.h"
#include "shown_frame_copy.h"
#include "split_frame.h"
#include "tool_cursors.h"

#include "document/background_pictures.h"
#include "document/draw_tool.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"

#include "skin/color_status_bar.h"

#include "skin/skin_colors.h"

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Routes the commands the view leaves to the document.
class CDI_RptView::DocumentTarget : public CCmdTarget {
public:
    explicit DocumentTarget(CDI_RptView& view) : m_view(view) {}

    bool OnCmdMsg(int id, CmdMode mode, CCmdUI* ui) override
    {
        CDI_RptDoc* doc = m_view.GetDocument();
        if (doc == nullptr)
            return false;
        switch (mode) {
        case CmdMode::Execute:
            if (doc->OnCommand(id)) {
                // Save as template gives the report its new name at once.
                if (id == res::ID_SAVE_AS_TEMPLATE)
                    ShowTitle(*doc);
                return true;
            }
            return FileCommand(*doc, id, true);
        case CmdMode::Update: {
            DocCommandUI state;
            if (doc->OnUpdateCommand(id, state)) {
                if (ui != nullptr) {
                    ui->Enable(state.enabled);
                    if (state.text)
                        ui->SetText(*state.text);
                }
                return true;
            }
            return false;
        }
        default: {
            DocCommandUI state;
            return doc->OnUpdateCommand(id, state) || FileCommand(*doc, id, false);
        }
        }
    }

private:
    // Save, save as and close of the report.
    bool FileCommand(CDI_RptDoc& doc, int id, bool run)
    {
        switch (id) {
        case res::ID_FILE_SAVE:
            if (run)
                doc.OnFileSave();
            break;
        case res::ID_FILE_SAVE_AS:
            if (run)
                doc.OnFileSaveAs();
            break;
        case res::ID_FILE_CLOSE:
            if (run) {
                if (CSplitFrame* frame = m_view.Frame())
                    frame->close();
            }
            break;
        default: return false;
        }
        if (run)
            ShowTitle(doc);
        return true;
    }

    // The frame's caption, and with it the Window menu's entry.
    void ShowTitle(const CDI_RptDoc& doc)
    {
        if (CSplitFrame* frame = m_view.Frame())
            frame->setWindowTitle(doc.GetTitle());
    }

    CDI_RptView& m_view;
};

const char CDI_RptView::kClipboardFormat[] = "application/x-pagewright-draw-objects";

CDI_RptView::CDI_RptView(std::unique_ptr<CDI_RptDoc> document, QWidget* parent)
    : CFrameView(parent), m_document(std::move(document)), m_docTarget(std::make_unique<DocumentTarget>(*this)),
      m_editor(std::make_unique<CTextEditView>(static_cast<DrawView&>(*this), this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("CDI_RptView"));
    SetTextEditor(m_editor.get());
    m_editor->SetColorButtonSource([](int id) -> long {
        const CDI_RptApp* app = theAppOrNull();
        return app != nullptr && app->GetMainFrame() != nullptr ? app->GetMainFrame()->GetColorButton(id) : -1;
    });
    connect(m_editor.get(), &CTextEditView::textEditChanged, this,
            [this](int code, qintptr value) { OnTextFormatChange(code, value); });
    connect(m_editor.get(), &CTextEditView::activated, this, [this](bool) {
        ConnectFormatBar();
        OnRedrawSelection();
    });
    m_editor->viewport()->installEventFilter(this);
    SetupCommands();
    if (m_document != nullptr)
        m_document->SetView(this);
    // A picture made aside is drawn as soon as it is in, where its object is
    // still in the report.
    m_pictures = std::make_unique<BackgroundPictures>([this](CDrawObj* obj) {
        CDI_RptDoc* doc = GetDocument();
        if (doc == nullptr)
            return;
        const std::vector<CDrawObj*>& objects = doc->GetObjects();
        if (std::find(objects.begin(), objects.end(), obj) != objects.end())
            InvalObj(obj);
    });
}

bool CDI_RptView::PicturesComing() const { return m_pictures != nullptr && !m_pictures->Idle(); }

void CDI_RptView::HoldBackPictures(bool hold)
{
    if (m_pictures != nullptr)
        m_pictures->HoldBack(hold);
}

CDI_RptView::~CDI_RptView()
{
    StopPlayback();
    m_pictures.reset();
    if (m_document != nullptr)
        m_document->SetView(nullptr);
    // The document goes before the editor it may still reach.
    m_document.reset();
    SetTextEditor(nullptr);
    // The bar may outlive the view (closing a report) or be on its way out
    // with the main frame: only a bar still there is told.
    if (m_formatBar != nullptr && m_formatBar->GetReceiver() == m_editor.get())
        m_formatBar->SetReceiver(nullptr);
    m_editor.reset();
}

void CDI_RptView::OnInitialUpdate()
{
    CDI_RptDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    const QSize page = doc->GetPageSize();
    m_totalSize = QSize(MulDiv(page.width(), m_dpi, 1008), MulDiv(page.height(), m_dpi, 1008) + 20);
    RebuildIRObjects();
    UpdateOffset();
    UpdateScrollBars();
    doc->FillPageTitles();
    InvalidateAll();
}

CCmdTarget* CDI_RptView::GetDocumentTarget() { return m_docTarget.get(); }

bool CDI_RptView::OnCmdMsg(int id, CmdMode mode, CCmdUI* ui)
{
    if (mode == CmdMode::Execute && ResumedEdit::GoesOnAfter(id)) {
        // The typing is kept and the edit goes on afterwards, however the
        // command came (a key, the menu, the toolbar).
        ResumedEdit edit(*this);
        const bool done = CFrameView::OnCmdMsg(id, mode, ui);
        edit.Resume();
        if (done)
            return true;
    } else if (CFrameView::OnCmdMsg(id, mode, ui)) {
        return true;
    }
    // Commands nobody else takes go to the editor while the view is active.
    InPlaceTextEditor* editor = GetTextEditor();
    if (!m_bActive || editor == nullptr)
        return false;
    if (mode == CmdMode::Update) {
        bool enabled = true;
        bool checked = false;
        if (!editor->UpdateCommand(id, enabled, checked))
            return false;
        if (ui != nullptr) {
            ui->Enable(enabled);
            ui->SetCheck(checked ? 1 : 0);
        }
        return true;
    }
    if (mode == CmdMode::Probe) {
        bool enabled = true;
        bool checked = false;
        return editor->UpdateCommand(id, enabled, checked);
    }
    return editor->OnCommand(id);
}

int CDI_RptView::GetPageCount() const { return GetDocument() != nullptr ? GetDocument()->GetPageCount() : 0; }

int CDI_RptView::GetCurrentPage() const { return GetDocument() != nullptr ? GetDocument()->GetCurPage() : 0; }

QString CDI_RptView::GetPageTitle(int page) const
{
    return GetDocument() != nullptr ? GetDocument()->GetPageTitle(page) : QString();
}

void CDI_RptView::OnUnitsChanged() { InvalidateAll(); }

void CDI_RptView::OnPrinterChanged()
{
    if (CDI_RptDoc* doc = GetDocument())
        doc->GetPrinterPageSize();
}

bool CDI_RptView::CanCloseFrame()
{
    CDI_RptDoc* doc = GetDocument();
    return doc == nullptr || doc->SaveModified();
}

FormatBarReceiver* CDI_RptView::GetFormatBarReceiver()
{
    // Held by the bar until another view is in front. A selection the text
    // formats do not reach (an image, a shape, nothing) has no format to
    // show: the bar stays empty rather than showing the last text's.
    m_formatBar = FormatBar();
    return TakesTextFormat(0) ? m_editor.get() : nullptr;
}

CSplitFrame* CDI_RptView::Frame() const
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CSplitFrame*>(w))
            return frame;
    }
    return nullptr;
}

// ---- coordinates and scrolling

void CDI_RptView::UpdateOffset()
{
    const double zoom = m_fZoom > 0 ? m_fZoom : 1.0;
    const double pageWidth = GetDocument() != nullptr ? GetDocument()->GetPageSize().width() : 0;
    m_xOffset = std::max(0, TruncToInt((width() * 10.5 / zoom - pageWidth) * 0.5));
}

CMainFrame* CDI_RptView::MainFrame()
{
    const CDI_RptApp* app = theAppOrNull();
    return app != nullptr ? app->GetMainFrame() : nullptr;
}

CTextFormatBar* CDI_RptView::FormatBar()
{
    const CDI_RptApp* app = theAppOrNull();
    return app != nullptr && app->GetMainFrame() != nullptr ? app->GetMainFrame()->GetFormatBar() : nullptr;
}

void CDI_RptView::ConnectFormatBar()
{
    m_formatBar = FormatBar();
    if (m_formatBar != nullptr)
        m_formatBar->SetReceiver(m_editor.get());
}

void CDI_RptView::PlaceTextEditor()
{
    if (GetSelection().size() == 1)
        GetSelection().front()->PlaceEditor(this);
}

int CDI_RptView::PixelShift() const
{
    return TruncToInt(m_xOffset * double(m_dpi) * m_fZoom * 0.00099206355);
}

void CDI_RptView::SetPageSize(int w, int h)
{
    DrawView::SetPageSize(w, h);
    const double zoom = m_fZoom > 0 ? m_fZoom : 1.0;
    const int d = std::max(1, TruncToInt(1008.0 / zoom));
    m_totalSize = QSize(ClampToInt(std::int64_t(MulDiv(w, m_dpi, d)) + 5), ClampToInt(std::int64_t(MulDiv(h, m_dpi, d)) + 20));
    UpdateOffset();
    ScrollToPosition(m_scrollPos);
    if (CDI_RptDoc* doc = GetDocument())
        doc->UpdateAllViews(nullptr, kHintAll);
    InvalidateAll();
}

void CDI_RptView::ScrollToPosition(QPoint position)
{
    const int maxX = std::max(0, m_totalSize.width() - width());
    const int maxY = std::max(0, m_totalSize.height() - height());
    const QPoint clamped(std::clamp(position.x(), 0, maxX), std::clamp(position.y(), 0, maxY));
    if (clamped != m_scrollPos) {
        m_scrollPos = clamped;
        InvalidateAll();
    }
    UpdateScrollBars();
}

void CDI_RptView::UpdateScrollBars()
{
    CSplitFrame* frame = Frame();
    if (frame == nullptr)
        return;
    frame->SetScrollInfo(0, 0, std::max(0, m_totalSize.width() - 1), width(), m_scrollPos.x());
    frame->SetScrollInfo(1, 0, std::max(0, m_totalSize.height() - 1), height(), m_scrollPos.y());
}

bool CDI_RptView::OnScrollBy(QSize delta)
{
    const QPoint before = m_scrollPos;
    ScrollToPosition(m_scrollPos + QPoint(delta.width(), delta.height()));
    if (m_scrollPos != before)
        return true;
    CDI_RptDoc* doc = GetDocument();
    if (delta.height() == 0 || doc == nullptr)
        return false;
    if (delta.height() < 0 && doc->GetCurPage() > 0) {
        OnPageCommand(CDI_RptDoc::ID_PREV_PAGE);
        ScrollToPosition(QPoint(0, m_totalSize.height()));
    } else if (delta.height() > 0 && doc->GetCurPage() < doc->GetPageCount() - 1) {
        OnPageCommand(CDI_RptDoc::ID_NEXT_PAGE);
        ScrollToPosition(QPoint(0, 0));
    }
    return false;
}

void CDI_RptView::OnScroll(Qt::Orientation orientation, int code, int position)
{
    const bool vertical = orientation == Qt::Vertical;
    const int old = vertical ? m_scrollPos.y() : m_scrollPos.x();
    const int line = 16;
    const int page = std::max(1, vertical ? height() : width());
    int amount = position - old;
    if (amount == 0) {
        // The bar did not move: at a page end the view may turn the page.
        switch (code) {
        case SB_LINEUP: amount = -line; break;
        case SB_LINEDOWN: amount = line; break;
        case SB_PAGEUP: amount = -page; break;
        case SB_PAGEDOWN: amount = page; break;
        default: return;
        }
    }
    OnScrollBy(vertical ? QSize(0, amount) : QSize(amount, 0));
}

void CDI_RptView::wheelEvent(QWheelEvent* e)
{
    // Three lines a notch of 120; a finer wheel or a touchpad sends parts
    // of a notch, which add up to lines.
    m_wheelRest += e->angleDelta().y();
    const int steps = m_wheelRest / 40;
    m_wheelRest -= steps * 40;
    if (steps != 0)
        OnScrollBy(QSize(0, -steps * 16));
    e->accept();
}

void CDI_RptView::resizeEvent(QResizeEvent* e)
{
    CFrameView::resizeEvent(e);
    UpdateOffset();
    ScrollToPosition(m_scrollPos);
    InvalidateAll();
}

// ---- repainting

void CDI_RptView::Invalidate(const QRect& client)
{
    if (m_held)
        return;
    const QRect r = client.intersected(rect());
    if (r.isEmpty())
        return;
    m_invalid += r;
    update(r);
}

void CDI_RptView::InvalObj(CDrawObj* obj)
{
    // Held, the objects ask from the thread that draws them: the whole view
    // is repainted when the hold ends.
    if (obj == nullptr || m_held)
        return;
    const DocRect area = DocToClient(PaintedArea(obj));
    const int shift = PixelShift();
    Invalidate(QRect(QPoint(area.left + shift, area.top), QPoint(area.right + shift, area.bottom)).adjusted(-2, -2, 2, 2));
}

void CDI_RptView::InvalidateAll()
{
    if (m_held)
        return;
    m_invalid = QRegion(rect());
    update();
}

void CDI_RptView::HoldPainting(bool hold)
{
    if (hold == m_held)
        return;
    if (hold) {
        TakeShownFrame();
        m_held = true;
        return;
    }
    m_held = false;
    m_heldCopy.reset();
    m_heldFrame = QImage();
    InvalidateAll();
}

const QImage& CDI_RptView::HeldFrame() { return m_heldCopy != nullptr ? m_heldCopy->Frame() : m_heldFrame; }

void CDI_RptView::TakeShownFrame()
{
    // What the window shows of the view is in the window's backing store:
    // copied from there, without painting the pages again (a page of
    // pictures takes a long turn to paint). Painted anew only when the
    // store is no image, or part of the view is covered or off the window.
    QBackingStore* store = isVisible() ? backingStore() : nullptr;
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device != nullptr && device->devType() == QInternal::Image && visibleRegion() == QRegion(rect())) {
        const auto* shown = static_cast<const QImage*>(device);
        const qreal ratio = shown->devicePixelRatio();
        const QRect area(mapTo(window(), QPoint(0, 0)) * ratio, size() * ratio);
        if (!area.isEmpty() && shown->rect().contains(area)) {
            m_heldCopy = std::make_unique<ShownFrameCopy>(*shown, area);
            return;
        }
    }
    m_heldFrame = grab().toImage();
}

void CDI_RptView::OnUpdate(DrawView* sender, int hint, CDrawObj* obj, const std::vector<CDrawObj*>* list)
{
    DrawView::OnUpdate(sender, hint, obj, list);
}

void CDI_RptView::OnRedrawSelection()
{
    if (!GetSelection().empty())
        OnUpdate(nullptr, kHintList, nullptr);
}

void CDI_RptView::DrawPageBackground(PageDC& dc)
{
    CDI_RptDoc* doc = GetDocument();
    const QSize page = doc->GetPageSize();
    const int left = m_xOffset;
    const int right = ClampToInt(std::int64_t(left) + page.width());
    const int top = -105;
    const int bottom = ClampToInt(std::int64_t(top) - page.height());
    dc.FillRect(DocRect(left, top, right, bottom), doc->GetBackColor());
    dc.SelectPen(LogPen{PS_SOLID, 1, 1, 0});
    dc.Line({right + 3, bottom - 10}, {right + 3, top - 10});
    dc.Line({right + 10, bottom - 10}, {right + 10, top - 10});
    dc.Line({left + 21, bottom - 3}, {right + 21, bottom - 3});
    dc.Line({left + 21, bottom - 10}, {right + 21, bottom - 10});
    if (m_bGrid) {
        dc.SelectPen(LogPen{PS_SOLID, 1, 1, 0xC4C4C4});
        for (std::int64_t y = std::int64_t(top) - 700; y > std::int64_t(bottom) + 700; y -= 200)
            dc.Line({left + 700, int(y)}, {right - 700, int(y)});
    }
}

void CDI_RptView::paintEvent(QPaintEvent* e)
{
    CDI_RptDoc* doc = GetDocument();
    QPainter painter(this);
    painter.fillRect(e->rect(), skin::CurrentRoles().background);
    if (m_held) {
        painter.drawImage(0, 0, HeldFrame());
        return;
    }
    if (doc == nullptr)
        return;
    painter.setClipRegion(e->region());
    UpdateOffset();
    PageDC dc(painter, ScreenMapping());
    // The pictures this paint asks for are made once it is over.
    const BackgroundPictures::Painting painting(m_pictures.get());
    dc.SetBackgroundPictures(m_pictures.get());
    DrawPageBackground(dc);
    const int shift = PixelShift();
    dc.OffsetViewportOrg(shift, 0);
    doc->Draw(dc, this);
    dc.OffsetViewportOrg(-shift, 0);
    painter.setClipping(false);
    // The tools' feedback, inverted over the page.
    const BandOverlay& band = GetBand();
    if (band.kind != BandOverlay::None) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        QPen pen(Qt::white);
        pen.setStyle(band.kind == BandOverlay::FocusRect ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRect r = QRect(band.from, band.to).normalized();
        switch (band.kind) {
        case BandOverlay::Line: painter.drawLine(band.from, band.to); break;
        case BandOverlay::Ellipse: painter.drawEllipse(r); break;
        default: painter.drawRect(r); break;
        }
    }
}

// ---- the window side of the tools

QRect CDI_RptView::BandRect() const
{
    const BandOverlay& band = GetBand();
    if (band.kind == BandOverlay::None)
        return {};
    return QRect(band.from, band.to).normalized().adjusted(-2, -2, 2, 2);
}

void CDI_RptView::SetBand(const BandOverlay& band)
{
    Invalidate(m_bandClient);
    DrawView::SetBand(band);
    m_bandClient = BandRect();
    Invalidate(m_bandClient);
}

void CDI_RptView::SetCapture()
{
    DrawView::SetCapture();
}

void CDI_RptView::ReleaseCapture()
{
    DrawView::ReleaseCapture();
}

void CDI_RptView::SetToolCursor(HandleCursor cursor)
{
    DrawView::SetToolCursor(cursor);
    setCursor(CursorFor(cursor));
}

void CDI_RptView::SetStatusText(const QString& text)
{
    DrawView::SetStatusText(text);
    const CDI_RptApp* app = theAppOrNull();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr || frame->GetStatusBar() == nullptr)
        return;
    CColorStatusBar* bar = frame->GetStatusBar();
    for (int i = 0; i < bar->GetCount(); ++i) {
        if (bar->GetItemID(i) == res::ID_INDICATOR_NONE)
            bar->SetPaneText(i, text);
    }
}

void CDI_RptView::SetToolTipText(const QString& text)
{
    DrawView::SetToolTipText(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else if (isVisible())
        QToolTip::showText(mapToGlobal(DrawTools().lastClientPoint), text, this);
}

void CDI_RptView::UpdateWindow()
{
    repaint();
}

int CDI_RptView::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

void CDI_RptView::BringToFront()
{
    CSplitFrame* frame = Frame();
    QMdiArea* area = frame != nullptr ? frame->mdiArea() : nullptr;
    if (area == nullptr || area->activeSubWindow() == frame)
        return;
    area->setActiveSubWindow(frame);
    // The commands' states follow at once, before the next key.
    if (CMainFrame* main = MainFrame())
        main->UpdateCommandUI();
}

bool CDI_RptView::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && watched == m_editor->viewport())
        BringToFront();
    return CFrameView::eventFilter(watched, e);
}

void CDI_RptView::mousePressEvent(QMouseEvent* e)
{
    BringToFront();
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) {
        CFrameView::mousePressEvent(e);
        return;
    }
    DispatchToolEvent(*this, ToolEvent::Down, MouseFlags(e->buttons(), e->modifiers()), e->position().toPoint());
}

void CDI_RptView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        CFrameView::mouseReleaseEvent(e);
        return;
    }
    DispatchToolEvent(*this, ToolEvent::Up, MouseFlags(e->buttons(), e->modifiers()), e->position().toPoint());
}

void CDI_RptView::mouseMoveEvent(QMouseEvent* e)
{
    DispatchToolEvent(*this, ToolEvent::Move, MouseFlags(e->buttons(), e->modifiers()), e->position().toPoint());
}

void CDI_RptView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    DispatchToolEvent(*this, ToolEvent::DoubleClick, MouseFlags(e->buttons(), e->modifiers()), e->position().toPoint());
}

void CDI_RptView::ShowSelectionMenu()
{
    QPoint at;
    std::unique_ptr<QMenu> menu(BuildSelectionMenu(&at));
    if (menu != nullptr)
        menu->exec(mapToGlobal(at));
}

void CDI_RptView::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu key asks for the selected object's menu, not the one of
    // whatever lies under the middle of the window.
    if (e->reason() == QContextMenuEvent::Keyboard) {
        ShowSelectionMenu();
        return;
    }
    std::unique_ptr<QMenu> menu(BuildContextMenu(e->pos()));
    if (menu != nullptr)
        menu->exec(e->globalPos());
}

void CDI_RptView::focusInEvent(QFocusEvent* e)
{
    CFrameView::focusInEvent(e);
    if (!m_bActive) {
        m_bActive = true;
        OnRedrawSelection();
    }
    ConnectFormatBar();
    if (CDI_RptDoc* doc = GetDocument())
        doc->FillPageTitles();
}

void CDI_RptView::focusOutEvent(QFocusEvent* e)
{
    CFrameView::focusOutEvent(e);
}

void CDI_RptView::keyPressEvent(QKeyEvent* e)
{
    // Escape cancels what the mouse is doing (command 32768).
    if (e->key() == Qt::Key_Escape) {
        OnCmdMsg(kCancelCommand, CmdMode::Execute, nullptr);
        return;
    }
    if ((e->key() == Qt::Key_Menu && e->modifiers() == Qt::NoModifier) ||
        (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
        ShowSelectionMenu();
        return;
    }
    if (TypeIntoSelection(e))
        return;
    CFrameView::keyPressEvent(e);
}

bool CDI_RptView::TypeIntoSelection(QKeyEvent* e)
{
    // Characters only: shortcuts, movement and editing keys are the view's.
    const QString text = e->text();
    if (text.isEmpty() || !text.front().isPrint() ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    // The editor is open (the view took the keyboard back, a click on the
    // page around it): the keys are its own. Else the one object selected
    // opens its editor, if it takes text, and the key starts its typing.
    if (!m_editor->IsVisible()) {
        const std::vector<CDrawObj*>& selection = GetSelection();
        if (selection.size() != 1 || !selection.front()->OpenForTyping(this) || !m_editor->IsVisible())
            return false;
        InvalObj(selection.front());
    }
    m_editor->setFocus(Qt::OtherFocusReason);
    QKeyEvent forwarded(e->type(), e->key(), e->modifiers(), text, e->isAutoRepeat(), ushort(e->count()));
    QApplication::sendEvent(m_editor.get(), &forwarded);
    return true;
}

void CDI_RptView::ClearSelection()
{
    for (CDrawObj* obj : std::vector<CDrawObj*>(GetSelection())) {
        obj->EndEdit(this);
        InvalObj(obj);
        RemoveFromSelection(obj);
    }
}
