/*
 * Paints and drives a skinned window caption. SkinCaptionColors and MakeSkinCaptionBar take its
 * colours and glyph images from the current skin, LayoutCaptionButtons places the buttons, and
 * PaintCaption and PaintFrameBorder draw the band, title, glyphs and frame. CaptionButtons keeps
 * the hover and pressed state that mouse events feed it. CaptionBar builds a scene from its target
 * window on each paint and starts frame resizes or moves through the window system. While a button
 * looks hot, a 100 ms timer asks for the cursor position so that a missed leave event cannot leave
 * a hover or pressed look behind.
 */
#include "skin/caption.h"

#include "skin/colors.h"
#include "skin/draw3d.h"
#include "skin/gradient.h"
#include "skin/metrics.h"
#include "skin/skin_colors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace skin {

// An active caption has a pale-to-mid band and black text; an inactive one has a grey-to-muted
// band and dark text. The border colours run from outermost to innermost, because PaintFrameBorder
// gives ring i entry i.
CaptionColors SkinCaptionColors(const SkinState& s, bool active)
{
    CaptionColors c;
    c.bandFrom = active ? s.m_clrSkinPale : s.m_clrSkinGrey;
    c.bandTo = active ? s.m_clrSkinMid : s.m_clrSkinMuted;
    c.border = {s.m_clrSkinDark, s.m_clrSkinBase, s.m_clrSkinLight};
    c.text = active ? RGB(0, 0, 0) : s.m_clrSkinDark;
    return c;
}

CaptionBar* MakeSkinCaptionBar(QWidget* parent, int buttons)
{
    // The lambdas ask CurrentSkin on every paint, so a skin change shows at the next repaint. With
    // no skin the caption uses default colours and no images.
    return new CaptionBar(
        parent, buttons,
        [](bool active) {
            const SkinState* s = CurrentSkin();
            return s != nullptr ? SkinCaptionColors(*s, active) : CaptionColors{};
        },
        []() -> const ImageList* {
            const SkinState* s = CurrentSkin();
            return s != nullptr ? &s->m_ilSkinLarge : nullptr;
        });
}

// ---- buttons ----

void CaptionButtons::SetRect(CaptionButton b, const QRect& r)
{
    // kNoButton is never stored, since m_rects is indexed by the button value.
    if (b != kNoButton)
        m_rects[b] = r;
}

QRect CaptionButtons::Rect(CaptionButton b) const { return b == kNoButton ? QRect() : m_rects[b]; }

CaptionButton CaptionButtons::HitTest(QPoint p) const
{
    // Empty rects contain no point, so a hidden min or max button is never hit.
    for (CaptionButton b : {kMinButton, kMaxButton, kCloseButton}) {
        if (m_rects[b].contains(p))
            return b;
    }
    return kNoButton;
}

bool CaptionButtons::Press(QPoint p)
{
    // A press on no button returns false, and the caller then tries a resize or a move.
    m_pressed = HitTest(p);
    m_hover = m_pressed;
    return m_pressed != kNoButton;
}

bool CaptionButtons::Move(QPoint p, bool leftDown)
{
    const CaptionButton oldPressed = m_pressed;
    const CaptionButton oldHover = m_hover;
    // Once the left button is up, the pressed state is dropped. While it is held, the pressed
    // button stays pressed even with the cursor elsewhere. A true result tells the caller to
    // repaint.
    if (!leftDown)
        m_pressed = kNoButton;
    m_hover = HitTest(p);
    return oldPressed != m_pressed || oldHover != m_hover;
}

CaptionButton CaptionButtons::Release(QPoint p)
{
    const CaptionButton hit = HitTest(p);
    // A click runs only when the release lands on the button that was pressed; pressing close and
    // releasing on max runs nothing.
    const CaptionButton run = hit != kNoButton && hit == m_pressed ? hit : kNoButton;
    m_pressed = kNoButton;
    m_hover = hit;
    return run;
}

bool CaptionButtons::Leave()
{
    const bool changed = m_pressed != kNoButton || m_hover != kNoButton;
    m_pressed = kNoButton;
    m_hover = kNoButton;
    return changed;
}

int CaptionButtons::ImageOffset(CaptionButton b, bool active) const
{
    // The result is added to the glyph index. It is 1 for pressed and hovered, 2 for hovered with
    // nothing held (e.g. kGlyphClose + 2), 0 when this button is hovered while another is held or
    // is held while the cursor is off it, and otherwise 0 for an active caption or 3 for an
    // inactive one.
    if (b == m_hover && b == m_pressed)
        return 1;
    if (b == m_hover && m_pressed == kNoButton)
        return 2;
    if (b == m_hover || b == m_pressed)
        return 0; // another button is held
    return active ? 0 : 3;
}

// ---- painting ----

int CaptionBandHeight() { return kCaptionHeight + 1; }

int CaptionGlyph(CaptionButton b, const CaptionScene& scene)
{
    switch (b) {
    case kCloseButton: return kGlyphClose;
    case kMaxButton: return scene.maximized ? kGlyphRestore : kGlyphMaximize;
    case kMinButton: return scene.minimized ? kGlyphRestore : kGlyphMinimize;
    default: return -1;
    }
}

void LayoutCaptionButtons(const CaptionScene& scene, CaptionButtons& buttons)
{
    // The buttons are right-aligned to the width minus the frame and are 25 high, ending at the
    // caption height. For w = 496 the close button starts at x 472, max at 449 and min at 426.
    const int w = scene.width - SM_CXFRAME;
    const int h = kCaptionHeight;
    buttons.SetRect(kCloseButton, QRect(w - 24, h - 25, 24, 25));
    if (scene.buttons == kAllButtons) {
        buttons.SetRect(kMaxButton, QRect(w - 47, h - 25, 23, 25));
        buttons.SetRect(kMinButton, QRect(w - 70, h - 25, 23, 25));
    } else {
        // Without all buttons, the empty rects keep min and max out of hit testing and painting.
        buttons.SetRect(kMaxButton, QRect());
        buttons.SetRect(kMinButton, QRect());
    }
}

void PaintCaption(QPainter& p, const CaptionScene& scene, const CaptionColors& colors, const ImageList& images,
                  const CaptionButtons& buttons)
{
    const int width = scene.width;
    const int h = kCaptionHeight;
    const int w = width - SM_CXFRAME;
    if (width <= 0)
        return;
    // The band is one row taller than the caption, as CaptionBandHeight gives.
    DrawGlossGradient(&p, 0, 0, width, h + 1, colors.bandFrom, colors.bandTo, false);
    if (!scene.icon.isNull())
        scene.icon.paint(&p, QRect(10, h - 18, 16, 16));
    p.setFont(IconTitleFont());
    p.setPen(ToQColor(colors.text));
    // The title ends 4 pixels before the min button (w - 70) or the close button (w - 24). qMax
    // keeps the elide width from going negative on a narrow window.
    const int titleRight = scene.buttons == kAllButtons ? w - 74 : w - 28;
    p.drawText(QRect(QPoint(30, h - 18), QPoint(titleRight, h - 2)), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(scene.title, Qt::ElideRight, qMax(0, titleRight - 30)));
    for (CaptionButton b : {kCloseButton, kMaxButton, kMinButton}) {
        const QRect r = buttons.Rect(b);
        if (r.isEmpty())
            continue;
        images.Draw(p, CaptionGlyph(b, scene) + buttons.ImageOffset(b, scene.active), r.left(), r.top());
    }
    // The outline of the top, with bevelled corners.
    if (!colors.border.empty()) {
        const QColor outline = ToQColor(colors.border.front());
        p.setPen(outline);
        p.drawLine(0, 0, width - 1, 0);
        p.drawLine(0, 0, 0, h);
        p.drawLine(width - 1, 0, width - 1, h);
        for (const QPoint& q : {QPoint(3, 1), QPoint(1, 3), QPoint(2, 2), QPoint(4, 1), QPoint(1, 4)}) {
            p.drawPoint(q);
            p.drawPoint(width - 1 - q.x(), q.y());
        }
    }
}

void PaintFrameBorder(QPainter& p, QSize window, int top, const CaptionColors& colors)
{
    if (colors.border.empty())
        return;
    const int width = window.width();
    const int height = window.height();
    // Ring i lies i pixels in from the left, right and bottom edges, starting at top. Rings past
    // the end of the list reuse the last colour.
    for (int i = 0; i < SM_CXFRAME; ++i) {
        const QColor c = ToQColor(colors.border[std::min<std::size_t>(std::size_t(i), colors.border.size() - 1)]);
        DrawPixelLine(p, QPoint(i, top), QPoint(i, height - 1 - i), c);
        DrawPixelLine(p, QPoint(width - 1 - i, top), QPoint(width - 1 - i, height - 1 - i), c);
        DrawPixelLine(p, QPoint(i, height - 1 - i), QPoint(width - 1 - i, height - 1 - i), c);
    }
}

Qt::Edges FrameEdgesAt(QSize window, QPoint p, int border)
{
    Qt::Edges e;
    if (p.x() < border)
        e |= Qt::LeftEdge;
    if (p.x() >= window.width() - border)
        e |= Qt::RightEdge;
    if (p.y() < border)
        e |= Qt::TopEdge;
    if (p.y() >= window.height() - border)
        e |= Qt::BottomEdge;
    return e;
}

namespace {

Qt::CursorShape cursorFor(Qt::Edges e)
{
    const bool l = e & Qt::LeftEdge, r = e & Qt::RightEdge, t = e & Qt::TopEdge, b = e & Qt::BottomEdge;
    if ((l && t) || (r && b))
        return Qt::SizeFDiagCursor;
    if ((r && t) || (l && b))
        return Qt::SizeBDiagCursor;
    if (l || r)
        return Qt::SizeHorCursor;
    if (t || b)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

} // namespace

bool StartFrameResize(QWidget* window, QPoint p, int border)
{
    // A maximized window is not resized. The result says whether the window system took the
    // resize, so the caller can fall back to a move.
    if (window == nullptr || window->isMaximized())
        return false;
    const Qt::Edges e = FrameEdgesAt(window->size(), p, border);
    if (e == Qt::Edges() || window->windowHandle() == nullptr)
        return false;
    return window->windowHandle()->startSystemResize(e);
}

void UpdateFrameCursor(QWidget* window, QPoint p, int border)
{
    if (window == nullptr)
        return;
    // A maximized window shows no resize cursor.
    const Qt::Edges e = window->isMaximized() ? Qt::Edges() : FrameEdgesAt(window->size(), p, border);
    if (e == Qt::Edges())
        window->unsetCursor();
    else
        window->setCursor(cursorFor(e));
}

void RunCaptionButton(QWidget* window, int button)
{
    switch (button) {
    case kCloseButton: window->close(); break;
    case kMinButton: window->showMinimized(); break;
    case kMaxButton:
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
        // Repaints so the max button switches between the restore and maximize glyphs.
        window->update();
        break;
    default: break;
    }
}

// ---- a row of caption buttons ----

CaptionButtonStrip::CaptionButtonStrip(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CaptionButtonStrip::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutButtons();
}

void CaptionButtonStrip::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_buttons.Press(e->position().toPoint()))
        update();
}

void CaptionButtonStrip::mouseMoveEvent(QMouseEvent* e)
{
    if (m_buttons.Move(e->position().toPoint(), e->buttons() & Qt::LeftButton))
        update();
}

void CaptionButtonStrip::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const CaptionButton run = m_buttons.Release(e->position().toPoint());
    update();
    if (run != kNoButton)
        emit buttonClicked(run);
}

void CaptionButtonStrip::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (m_buttons.Leave())
        update();
}

// ---- the caption widget ----

CaptionBar::CaptionBar(QWidget* parent, int buttons, std::function<CaptionColors(bool)> colors,
                       std::function<const ImageList*()> images)
    : CaptionButtonStrip(parent), m_buttonSet(buttons), m_colors(std::move(colors)), m_images(std::move(images))
{
    // The paint event fills the whole rect first, so no background has to be erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(CaptionBandHeight());
    m_leaveTimer.setInterval(100);
    connect(&m_leaveTimer, &QTimer::timeout, this, &CaptionBar::CheckLeave);
}

void CaptionBar::FollowHover()
{
    // The cursor's place is asked of the window system (a round trip that
    // waits while the system is busy): only while a button shows a hover
    // or pressed look that a missed leave would leave behind.
    const bool hot = m_buttons.Hover() != kNoButton || m_buttons.Pressed() != kNoButton;
    // The timer starts only when it is not already running, so ordinary moves do not restart its
    // ticks.
    if (hot && !m_leaveTimer.isActive()) {
        m_outsideTicks = 0;
        m_leaveTimer.start();
    } else if (!hot) {
        m_leaveTimer.stop();
    }
}

// Without a set target, the caption acts on its top-level window.
QWidget* CaptionBar::target() const { return m_target != nullptr ? m_target : window(); }

QSize CaptionBar::sizeHint() const { return QSize(200, CaptionBandHeight()); }

void CaptionBar::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

CaptionScene CaptionBar::Scene() const
{
    CaptionScene s;
    s.width = width();
    s.icon = m_icon;
    s.title = target()->windowTitle();
    s.buttons = m_buttonSet;
    s.active = m_active;
    s.maximized = target()->isMaximized();
    s.minimized = target()->isMinimized();
    return s;
}

void CaptionBar::LayoutButtons() { LayoutCaptionButtons(Scene(), m_buttons); }

void CaptionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const CaptionScene scene = Scene();
    // The buttons are laid out again because the width or the maximized state may have changed
    // without a resize event.
    LayoutCaptionButtons(scene, m_buttons);
    const ImageList* images = m_images ? m_images() : nullptr;
    static const ImageList none;
    p.fillRect(rect(), palette().window());
    PaintCaption(p, scene, m_colors(scene.active), images != nullptr ? *images : none, m_buttons);
}

void CaptionBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    // A press tries, in order: a caption button, a resize within the frame width of the window's
    // edge, a system move, and finally a manual drag.
    if (m_buttons.Press(pos)) {
        update();
        FollowHover();
        return;
    }
    QWidget* w = target();
    if (w->isWindow() && StartFrameResize(w, mapTo(w, pos), SM_CXFRAME))
        return;
    if (w->isWindow() && !w->isMaximized() && w->windowHandle() != nullptr && w->windowHandle()->startSystemMove())
        return;
    // The manual drag keeps the offset between the cursor and the window's position, and
    // mouseMoveEvent moves the window by it.
    if (!w->isMaximized()) {
        m_dragging = true;
        m_dragOffset = e->globalPosition().toPoint() - w->pos();
    }
}

void CaptionBar::mouseMoveEvent(QMouseEvent* e)
{
    // Motion inside the caption proves the cursor is back, so the outside count restarts.
    m_outsideTicks = 0;
    if (m_dragging) {
        target()->move(e->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    CaptionButtonStrip::mouseMoveEvent(e);
    FollowHover();
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_dragging = false;
    CaptionButtonStrip::mouseReleaseEvent(e);
    FollowHover();
}

void CaptionBar::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    // With the left button up, a move to (-1, -1) clears the hover. While the button is held the
    // pressed state stays, so a release elsewhere runs nothing.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) && m_buttons.Move(QPoint(-1, -1), false))
        update();
    FollowHover();
}

void CaptionBar::CheckLeave()
{
    const QWidget* w = target();
    const QRect area(w->mapToGlobal(QPoint(0, 0)), w->size());
    // A cursor anywhere inside the target window keeps the state; only leaving the window clears
    // it.
    if (area.contains(QCursor::pos())) {
        m_outsideTicks = 0;
        return;
    }
    if (m_outsideTicks > 1)
        return;
    ++m_outsideTicks;
    // Clearing leaves nothing hot, so FollowHover then stops the timer.
    if (m_buttons.Leave())
        update();
    FollowHover();
}

} // namespace skin
