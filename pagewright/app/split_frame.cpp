/*
 * Builds the frameless MDI child of one report: a client widget whose grid puts a skinned caption
 * across the top, the view beside a vertical bar and above a horizontal bar, and a corner where
 * the bars meet. The view sets each bar's range through SetScrollInfo, which also decides which
 * bars take room, and the bars send their scroll codes back to the view. Window-state changes
 * switch the caption, border margins and bars between the maximised, restored and minimised looks.
 * Move and resize events record whether the user gave the restored frame a place of its own. The
 * frame's event filter watches the client, to paint the border, and the vertical bar, to redirect
 * wheel turns.
 */
#include "split_frame.h"

#include "frame_view.h"
#include "main_frame.h"
#include "resource_ids.h"
#include "rpt_app.h"

#include "skin/caption.h"
#include "skin/metrics.h"
#include "skin/skin_colors.h"
#include "skin/skin_scroll_bar.h"
#include "skin/skin_scroll_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QMdiArea>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

CSplitFrame::CSplitFrame(CFrameView* view, QWidget* parent) : QMdiSubWindow(parent), m_view(view)
{
    // An accepted close deletes the frame, and the window system's title bar is removed because
    // the caption bar made below takes its place.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    auto* client = new QWidget(this);
    m_client = client;
    // The filter paints the skinned border around the client while the frame is not maximised.
    client->installEventFilter(this);
    m_caption = skin::MakeSkinCaptionBar(client, skin::kAllButtons);
    m_caption->setObjectName(QStringLiteral("Caption"));
    m_caption->SetTarget(this);
    m_caption->SetLeaveInterval(500);
    connect(m_caption, &skin::CaptionBar::buttonClicked, this, &CSplitFrame::onCaptionButton);
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_hBar = new CSkinScrollBar(Qt::Horizontal, client);
    m_hBar->setObjectName(QString::number(res::AFX_IDW_HSCROLL_FIRST));
    m_vBar = new CSkinScrollBar(Qt::Vertical, client);
    m_vBar->setObjectName(QString::number(res::AFX_IDW_VSCROLL_FIRST));
    m_corner = new CSkinScrollCorner(client);
    // Each bar starts with an empty range and disabled, so the layoutBars call at the end hides
    // both until the view gives a range larger than its page.
    for (CSkinScrollBar* bar : {m_hBar, m_vBar}) {
        bar->setSingleStep(1);
        bar->setRange(0, 0);
        bar->setEnabled(false);
        // Without an application the bars and corner keep their default look.
        if (const CDI_RptApp* app = theAppOrNull())
            bar->SetBitmap(app->m_skin.m_hSkinScrollBitmap);
    }
    if (const CDI_RptApp* app = theAppOrNull())
        m_corner->SetBitmap(app->m_skin.m_hSkinScrollBitmap);
    // A new style gives both bars the new skin.
    if (const CDI_RptApp* app = theAppOrNull()) {
        // The handler looks the application up again on each change, and because this frame is its
        // context object, Qt drops the connection when the frame is deleted.
        connect(&app->m_skin, &skin::SkinState::changed, this, [this] {
            if (const CDI_RptApp* a = theAppOrNull()) {
                m_hBar->SetBitmap(a->m_skin.m_hSkinScrollBitmap);
                m_vBar->SetBitmap(a->m_skin.m_hSkinScrollBitmap);
                m_corner->SetBitmap(a->m_skin.m_hSkinScrollBitmap);
            }
        });
    }
    // Parented to the client, the view is laid out by the grid and deleted with the frame.
    view->setParent(client);
    // Row 0 holds the caption across both columns, row 1 the view and the vertical bar, and row 2
    // the horizontal bar and the corner.
    grid->addWidget(m_caption, 0, 0, 1, 2);
    grid->addWidget(view, 1, 0);
    grid->addWidget(m_vBar, 1, 1);
    grid->addWidget(m_hBar, 2, 0);
    grid->addWidget(m_corner, 2, 1);
    // The view takes all the room the bars leave (the caption spans both
    // columns and would otherwise share it out).
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    setWidget(client);
    // Each bar's codes are tagged with its orientation before they reach the view.
    connect(m_hBar, &CSkinScrollBar::scrollCode, this, [this](int code, int pos) { onBarCode(Qt::Horizontal, code, pos); });
    connect(m_vBar, &CSkinScrollBar::scrollCode, this, [this](int code, int pos) { onBarCode(Qt::Vertical, code, pos); });
    m_vBar->installEventFilter(this);
    // Both bars are still disabled here, so this hides them and the corner.
    layoutBars();
}

CSkinScrollBar* CSplitFrame::GetScrollBar(int which) const
{
    // Any index other than 0 or 1 gives null, and the callers below treat null as nothing to do.
    switch (which) {
    case 0: return m_hBar;
    case 1: return m_vBar;
    default: return nullptr;
    }
}

bool CSplitFrame::IsScrollBarEnabled(int which) const
{
    const CSkinScrollBar* bar = GetScrollBar(which);
    return bar != nullptr && bar->isEnabled();
}

void CSplitFrame::SetScrollInfo(int which, int min, int max, int page, int pos)
{
    CSkinScrollBar* bar = GetScrollBar(which);
    if (bar == nullptr)
        return;
    // A negative page counts as 0, so any range of at least one unit enables the bar. For example,
    // min 0, max 999, page 400 enables it (1000 > 400), while max 399 with page 400 disables it
    // and layoutBars then hides it.
    page = qMax(0, page);
    bar->SetScrollInfo(min, max, page, pos);
    bar->setEnabled(max - min + 1 > page);
    layoutBars();
}

void CSplitFrame::ShowScrollBars(bool show)
{
    // This flag only gates visibility, and the enabled state from SetScrollInfo is kept, so
    // showing again brings back just the bars the view needs.
    m_barsShown = show;
    layoutBars();
}

void CSplitFrame::layoutBars()
{
    // Only enabled bars take room, so with one bar the view reaches the
    // frame's other edge.
    const bool h = m_barsShown && m_hBar->isEnabled();
    const bool v = m_barsShown && m_vBar->isEnabled();
    m_hBar->setVisible(h);
    m_vBar->setVisible(v);
    // The corner fills the cell where the bars meet only when both are shown.
    m_corner->setVisible(h && v);
}

void CSplitFrame::onBarCode(Qt::Orientation orientation, int code, int position)
{
    // m_view is a QPointer, so it is null once the view is deleted, and the codes are dropped.
    if (!m_view)
        return;
    // The bar has already moved by the line or page, within its range.
    m_view->OnScroll(orientation, code, position);
    // Only codes numbered up to SB_PAGEDOWN schedule a repaint here.
    if (code <= SB_PAGEDOWN)
        m_view->update();
}

void CSplitFrame::ActivateFrame()
{
    // An activation that finds the frame not maximised only maximises it, and bars come back on an
    // activation that finds it already maximised.
    if (!isMaximized()) {
        showMaximized();
        return;
    }
    ShowScrollBars(true);
}

bool CSplitFrame::OnCmdMsg(int id, CmdMode mode, CCmdUI* ui)
{
    // The view gets each command first, and the frame's own dispatch tries only what the view
    // leaves.
    if (m_view && m_view->OnCmdMsg(id, mode, ui))
        return true;
    return DispatchOwn(id, mode, ui);
}

CMainFrame* CSplitFrame::mainFrame() const
{
    // The result is null without an application, so each caller checks it.
    const CDI_RptApp* app = theAppOrNull();
    return app != nullptr ? app->GetMainFrame() : nullptr;
}

void CSplitFrame::closeEvent(QCloseEvent* e)
{
    // A modified report is offered for saving (unless that was done just
    // before); closing ends any editing in the view first.
    if (!std::exchange(m_closeAnswered, false) && m_view && !m_view->CanCloseFrame()) {
        // An ignored event keeps the frame open.
        e->ignore();
        return;
    }
    if (m_view)
        m_view->ClearSelection();
    // The main frame is fetched once and told both before and after the base close handles the
    // event.
    CMainFrame* frame = mainFrame();
    if (frame != nullptr)
        frame->OnChildClosing(this);
    QMdiSubWindow::closeEvent(e);
    if (frame != nullptr)
        frame->OnChildClosed();
}

bool CSplitFrame::AskToClose()
{
    // A frame without a view has nothing to save and counts as answered yes.
    m_closeAnswered = !m_view || m_view->CanCloseFrame();
    return m_closeAnswered;
}

void CSplitFrame::focusInEvent(QFocusEvent* e)
{
    QMdiSubWindow::focusInEvent(e);
    // Only a frame that still has its view refreshes the main frame's page titles.
    if (CMainFrame* frame = mainFrame(); frame != nullptr && m_view)
        frame->FillPageTitles();
}

void CSplitFrame::SetRestoredPlace(const QRect& place)
{
    // m_placing is held true during setGeometry so that the move and resize events it sends are
    // not counted as the user's. The old value is put back rather than false, so a call made
    // inside a state change keeps that change's marking.
    const bool held = std::exchange(m_placing, true);
    setGeometry(place);
    m_placing = held;
    m_placed = true;
    m_ownPlace = false;
}

void CSplitFrame::moveEvent(QMoveEvent* e)
{
    QMdiSubWindow::moveEvent(e);
    // A move counts as the user's own place only after the program placed the frame once, outside
    // SetRestoredPlace and state changes, and while the frame is neither minimised nor maximised.
    if (m_placed && !m_placing && (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) == 0)
        m_ownPlace = true;
}

void CSplitFrame::resizeEvent(QResizeEvent* e)
{
    QMdiSubWindow::resizeEvent(e);
    if (m_placed && !m_placing && (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) == 0)
        m_ownPlace = true;
}

void CSplitFrame::changeEvent(QEvent* e)
{
    // The geometry a state change gives back is no place of the user's.
    const bool held = std::exchange(m_placing, m_placing || e->type() == QEvent::WindowStateChange);
    QMdiSubWindow::changeEvent(e);
    m_placing = held;
    if (e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowStateChange) {
        // The caption's active look follows the window's activation.
        m_captionActive = isActiveWindow();
        m_caption->SetActive(m_captionActive);
    }
    if (e->type() == QEvent::WindowStateChange) {
        // Restored, the frame shows its caption and border; minimised, it is
        // its caption alone, the bar the user restores it from.
        const bool minimized = isMinimized();
        const bool framed = !isMaximized() && !minimized;
        // The caption stays visible when minimised, where it is the whole frame.
        m_caption->setVisible(!isMaximized());
        if (m_view)
            m_view->setVisible(!minimized);
        // Minimised, every bar hides whatever m_barsShown says; otherwise layoutBars shows the
        // bars the view enabled.
        if (minimized) {
            m_hBar->setVisible(false);
            m_vBar->setVisible(false);
            m_corner->setVisible(false);
        } else {
            layoutBars();
        }
        if (QLayout* grid = m_client->layout()) {
            // The margins leave room on the left, right and bottom for the border painted in
            // eventFilter, while the caption covers the top. Maximised and minimised frames get
            // zero margins.
            grid->setContentsMargins(framed ? skin::SM_CXFRAME : 0, 0, framed ? skin::SM_CXFRAME : 0,
                                     framed ? skin::SM_CYFRAME : 0);
        }
    }
}

QSize CSplitFrame::minimumSizeHint() const
{
    // The area sizes a minimised frame by this hint; a frame without the
    // window system's title bar would otherwise shrink to nothing.
    if (parentWidget() != nullptr && isMinimized())
        return {kMinimizedWidth, skin::CaptionBandHeight()};
    return QMdiSubWindow::minimumSizeHint();
}

void CSplitFrame::onCaptionButton(int button)
{
    switch (button) {
    // close() goes through closeEvent, so unsaved work is still offered for saving.
    case skin::kCloseButton: close(); break;
    case skin::kMinButton:
        // Pressed on a minimised frame, the min button restores it, just as the max button
        // restores a maximised one.
        if (isMinimized())
            showNormal();
        else
            showMinimized();
        break;
    case skin::kMaxButton:
        if (isMaximized()) {
            showNormal();
        } else {
            showMaximized();
        }
        break;
    default: break;
    }
}

bool CSplitFrame::eventFilter(QObject* watched, QEvent* e)
{
    // The wheel over the vertical bar scrolls the report as it does over
    // the page (lines a notch, the next page past an end), not by the bar's
    // one-pixel lines.
    if (watched == m_vBar && e->type() == QEvent::Wheel && m_view) {
        const auto* wheel = static_cast<QWheelEvent*>(e);
        // The position is mapped from global coordinates into the view's own, and the deltas,
        // buttons, phase and source are carried over unchanged.
        QWheelEvent forwarded(m_view->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                              wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                              wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(m_view, &forwarded);
        // Consuming the event keeps the bar itself from scrolling.
        return true;
    }
    if (watched == m_client && e->type() == QEvent::Paint && !isMaximized()) {
        // Without a current skin, no border is drawn.
        if (const skin::SkinState* s = skin::CurrentSkin()) {
            QPainter p(m_client);
            skin::PaintFrameBorder(p, m_client->size(), skin::CaptionBandHeight(),
                                   skin::SkinCaptionColors(*s, m_caption->IsActive()));
        }
    }
    // Every event, painted or not, still goes on to the base filter.
    return QMdiSubWindow::eventFilter(watched, e);
}
