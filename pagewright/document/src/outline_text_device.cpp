/*
 * Hands every drawing call to the target painter, so this device sizes itself and draws as the
 * target's device does. begin saves the target's state and end restores it, so the pen, transform
 * and clip set while painting here don't outlast the painting. updateState copies only the state
 * that changed, transform first. Text has no override of its own: the base engine turns each text
 * into glyph outlines and passes them to drawPath, so the target receives shapes, not characters.
 */
#include "outline_text_device.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

class OutlineTextDevice::Engine : public QPaintEngine {
public:
    explicit Engine(QPainter& target) : QPaintEngine(QPaintEngine::AllFeatures), m_target(target) {}

    bool begin(QPaintDevice*) override
    {
        // Paired with the restore in end; without it, state set through this device would stay on
        // the target painter afterwards.
        m_target.save();
        return true;
    }
    bool end() override
    {
        m_target.restore();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags flags = state.state();
        // The transform first: a clip set with it is read in its
        // coordinates.
        if (flags & DirtyTransform)
            m_target.setTransform(state.transform());
        if (flags & DirtyPen)
            m_target.setPen(state.pen());
        if (flags & DirtyBrush)
            m_target.setBrush(state.brush());
        if (flags & DirtyBrushOrigin)
            m_target.setBrushOrigin(state.brushOrigin());
        if (flags & DirtyBackground)
            m_target.setBackground(state.backgroundBrush());
        if (flags & DirtyBackgroundMode)
            m_target.setBackgroundMode(state.backgroundMode());
        if (flags & DirtyHints) {
            // setRenderHints with true only adds hints, so every hint is cleared first; otherwise
            // a hint switched off in the new state would stay on in the target.
            m_target.setRenderHints(m_target.renderHints(), false);
            m_target.setRenderHints(state.renderHints(), true);
        }
        if (flags & DirtyCompositionMode)
            m_target.setCompositionMode(state.compositionMode());
        if (flags & DirtyOpacity)
            m_target.setOpacity(state.opacity());
        if (flags & DirtyClipRegion)
            m_target.setClipRegion(state.clipRegion(), state.clipOperation());
        if (flags & DirtyClipPath)
            m_target.setClipPath(state.clipPath(), state.clipOperation());
        if (flags & DirtyClipEnabled)
            m_target.setClipping(state.isClipEnabled());
    }

    void drawPath(const QPainterPath& path) override { m_target.drawPath(path); }
    void drawRects(const QRectF* rects, int count) override { m_target.drawRects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { m_target.drawLines(lines, count); }
    void drawEllipse(const QRectF& r) override { m_target.drawEllipse(r); }
    void drawPoints(const QPointF* points, int count) override { m_target.drawPoints(points, count); }
    // The target has a separate call for each mode; odd-even filling is the default case.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        switch (mode) {
        case PolylineMode: m_target.drawPolyline(points, count); break;
        case WindingMode: m_target.drawPolygon(points, count, Qt::WindingFill); break;
        case ConvexMode: m_target.drawConvexPolygon(points, count); break;
        default: m_target.drawPolygon(points, count, Qt::OddEvenFill); break;
        }
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        m_target.drawPixmap(r, pixmap, source);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override
    {
        m_target.drawTiledPixmap(r, pixmap, offset);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override
    {
        m_target.drawImage(r, image, source, flags);
    }
    // Text: the base class fills the glyphs' outlines through drawPath.

private:
    QPainter& m_target;
};

// The engine keeps a reference to the same painter, so that painter must outlive this device.
OutlineTextDevice::OutlineTextDevice(QPainter& target) : m_target(target), m_engine(std::make_unique<Engine>(target)) {}

OutlineTextDevice::~OutlineTextDevice() = default;

QPaintEngine* OutlineTextDevice::paintEngine() const { return m_engine.get(); }

int OutlineTextDevice::metric(PaintDeviceMetric metric) const
{
    // A painter that is not active has no device; the base class's answer is used then.
    const QPaintDevice* d = m_target.device();
    if (d == nullptr)
        return QPaintDevice::metric(metric);
    switch (metric) {
    case PdmWidth: return d->width();
    case PdmHeight: return d->height();
    case PdmWidthMM: return d->widthMM();
    case PdmHeightMM: return d->heightMM();
    case PdmNumColors: return d->colorCount();
    case PdmDepth: return d->depth();
    case PdmDpiX: return d->logicalDpiX();
    case PdmDpiY: return d->logicalDpiY();
    case PdmPhysicalDpiX: return d->physicalDpiX();
    case PdmPhysicalDpiY: return d->physicalDpiY();
    // Truncated to a whole number: a ratio of 1.5 is reported as 1 here, while the scaled metric
    // below keeps the fraction by multiplying it by devicePixelRatioFScale() before truncating.
    case PdmDevicePixelRatio: return int(d->devicePixelRatio());
    case PdmDevicePixelRatioScaled: return int(d->devicePixelRatioF() * devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
