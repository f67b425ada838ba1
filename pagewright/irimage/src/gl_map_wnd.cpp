/*
 * Draws a grid of per-pixel colours and temperatures in an OpenGL widget and lets the user turn
 * and zoom it. SetData finds the temperature span, rebuilds m_grid and marks the display list
 * dirty. The next paintGL compiles the grid into the one list kListId, then draws it moved back,
 * rotated and scaled by the view state. Mouse drags rotate the view and the wheel or keypad plus
 * and minus zoom it, each reporting through viewChanged. SnapshotDib renders the same view again
 * and returns it as a 24-bit DIB.
 */
#include "irimage/gl_map_wnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Little-endian: 0x1234 is stored as 0x34 then 0x12.
void PutU16(char* p, std::uint16_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

// Least significant byte first, as the DIB header expects.
void PutU32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// The size of the bitmap info header; the pixel rows follow it directly, with no colour table.
constexpr int kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 300;

} // namespace

// A 2.1 compatibility profile is requested because drawing uses fixed-function calls and display
// lists; a 24-bit depth buffer backs GL_DEPTH_TEST.
CGLMapWnd::CGLMapWnd(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(format);
    // StrongFocus lets keypad keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    ResetView();
}

CMapView* CGLMapWnd::Make(QWidget* parent)
{
    return new CGLMapWnd(parent);
}

void CGLMapWnd::OnViewChanged(std::function<void(int kind, float value)> handler)
{
    connect(this, &CGLMapWnd::viewChanged, this, std::move(handler));
}

// A list can only be deleted with its context current, so nothing is released when no context
// exists.
CGLMapWnd::~CGLMapWnd()
{
    if (m_listAllocated && context() != nullptr) {
        makeCurrent();
        ReleaseList();
        doneCurrent();
    }
}

bool CGLMapWnd::HasContext() const
{
    return context() != nullptr && context()->isValid();
}

void CGLMapWnd::ResetView()
{
    m_back[0] = m_back[1] = m_back[2] = 0;
    m_rotX = m_rotY = 0;
    m_scale[0] = m_scale[1] = m_scale[2] = 1.0f;
    m_lastMouse = QPoint();
    m_dragging = false;
    m_listValid = false;
}

// The count is 64-bit so width times height cannot overflow, and negative sizes count as zero. The
// first temperature seeds both ends, e.g. {20, 35, 18} gives min 18 and max 35; with no
// temperatures or an empty size both stay 0.
void CGLMapWnd::SetData(QSize size, const std::uint8_t* colors, const float* temperatures)
{
    float min = 0, max = 0;
    const std::int64_t count = std::int64_t(std::max(size.width(), 0)) * std::max(size.height(), 0);
    if (temperatures != nullptr && count > 0) {
        min = max = temperatures[0];
        for (std::int64_t i = 1; i < count; ++i) {
            const float t = temperatures[i];
            if (t > max)
                max = t;
            else if (t < min)
                min = t;
        }
    }
    m_grid.Build(size.width(), size.height(), colors, temperatures, min, max);
    m_listValid = m_grid.CanDraw();
    // The list itself is rebuilt on the next paintGL, where a context is current.
    m_listDirty = true;
    update();
}

// COLORREF keeps red in the low byte, e.g. 0x00FF8000 gives red 0, green 128/255 and blue 1.
void CGLMapWnd::SetBackColor(COLORREF c)
{
    m_back[0] = float(c & 255) / 255.0f;
    m_back[1] = float((c >> 8) & 255) / 255.0f;
    m_back[2] = float((c >> 16) & 255) / 255.0f;
    update();
}

void CGLMapWnd::SetScale(float scale)
{
    m_scale[0] = m_scale[1] = m_scale[2] = scale;
    update();
}

void CGLMapWnd::SetRotationX(float degrees)
{
    m_rotX = degrees;
    update();
}

void CGLMapWnd::SetRotationY(float degrees)
{
    m_rotY = degrees;
    update();
}

void CGLMapWnd::initializeGL()
{
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A new context holds no list yet.
    m_listAllocated = false;
    m_listDirty = true;
}

void CGLMapWnd::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height uses the width as the aspect to avoid dividing by zero; the grid drawn 1200
    // units back lies between the near 10 and far 9000 planes.
    const double aspect = h == 0 ? double(w) : double(w) / double(h);
    gluPerspective(45.0, aspect, 10.0, 9000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CGLMapWnd::ReleaseList()
{
    if (m_listAllocated)
        glDeleteLists(kListId, 1);
    m_listAllocated = false;
}

// Compiles only when dirty; the list is marked allocated even when Draw returns false, so the next
// compile or the destructor still deletes it.
void CGLMapWnd::CompileList()
{
    if (!m_listDirty)
        return;
    m_listDirty = false;
    ReleaseList();
    if (!m_grid.CanDraw()) {
        m_listValid = false;
        return;
    }
    glNewList(kListId, GL_COMPILE);
    m_listValid = m_grid.Draw();
    glEndList();
    m_listAllocated = true;
}

void CGLMapWnd::paintGL()
{
    CompileList();
    glClearColor(m_back[0], m_back[1], m_back[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_listValid)
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Rotation about X then Y, and the scale, all apply around the grid's origin after this move.
    glTranslatef(0.0f, 0.0f, -1200.0f);
    glRotatef(m_rotX, 1.0f, 0.0f, 0.0f);
    glRotatef(m_rotY, 0.0f, 1.0f, 0.0f);
    glScalef(m_scale[0], m_scale[1], m_scale[2]);
    glCallList(kListId);
    glPopMatrix();
}

// The header holds planes 1, 24 bits, compression 0, the image size and 300 pixels per metre; rows
// come bottom-up, matching glReadPixels' bottom-left origin.
QByteArray CGLMapWnd::SnapshotDib()
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return {};
    makeCurrent();
    if (!HasContext()) {
        doneCurrent();
        return {};
    }
    // With GL_PACK_ALIGNMENT 4, GL pads each row to a multiple of 4 bytes, e.g. width 101 gives
    // 303 BGR bytes padded to 304; the buffer must match that.
    const int stride = SnapshotRowBytes(w);
    const std::int64_t bits = std::int64_t(stride) * h;
    // QByteArray sizes are int, so larger snapshots return empty.
    if (bits > std::numeric_limits<std::int32_t>::max() - kInfoHeaderSize) {
        doneCurrent();
        return {};
    }
    QByteArray dib(kInfoHeaderSize + int(bits), '\0');
    char* p = dib.data();
    PutU32(p, kInfoHeaderSize);
    PutU32(p + 4, std::uint32_t(w));
    PutU32(p + 8, std::uint32_t(h));
    PutU16(p + 12, 1);
    PutU16(p + 14, 24);
    PutU32(p + 16, 0);
    PutU32(p + 20, std::uint32_t(bits));
    PutU32(p + 24, kPixelsPerMetre);
    PutU32(p + 28, kPixelsPerMetre);

    // The widget draws into its framebuffer object (bound by makeCurrent):
    // render the current view, then read it back bottom-up, as a DIB stores
    // its rows.
    resizeGL(w, h);
    // resizeGL resets the projection for the widget's size before the frame is drawn again.
    paintGL();
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // GL_BGR gives the byte order a 24-bit DIB stores.
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, p + kInfoHeaderSize);
    doneCurrent();
    return dib;
}

void CGLMapWnd::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_lastMouse = e->position().toPoint();
        m_dragging = true;
    }
    QOpenGLWidget::mousePressEvent(e);
}

void CGLMapWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_dragging = false;
    QOpenGLWidget::mouseReleaseEvent(e);
}

// One degree per pixel: vertical movement turns about X, horizontal about Y, e.g. 10 px right adds
// 10 to m_rotY.
void CGLMapWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    const QPoint p = e->position().toPoint();
    m_rotX += float(p.y() - m_lastMouse.y());
    m_rotY += float(p.x() - m_lastMouse.x());
    m_lastMouse = p;
    update();
    emit viewChanged(kRotationX, m_rotX);
    emit viewChanged(kRotationY, m_rotY);
}

// All three axes scale together; only m_scale[0] is reported.
void CGLMapWnd::Zoom(float factor)
{
    m_scale[0] *= factor;
    m_scale[1] *= factor;
    m_scale[2] *= factor;
    update();
    emit viewChanged(kScale, m_scale[0]);
}

void CGLMapWnd::wheelEvent(QWheelEvent* e)
{
    // Any positive vertical delta zooms in; zero or negative zooms out.
    Zoom(e->angleDelta().y() > 0 ? kZoomIn : kZoomOut);
    e->accept();
}

// Only keypad plus and minus zoom; every other key goes to the base class.
void CGLMapWnd::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() & Qt::KeypadModifier) {
        if (e->key() == Qt::Key_Plus) {
            Zoom(kZoomIn);
            return;
        }
        if (e->key() == Qt::Key_Minus) {
            Zoom(kZoomOut);
            return;
        }
    }
    QOpenGLWidget::keyPressEvent(e);
}
