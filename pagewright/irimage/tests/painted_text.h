// PaintedText: a paint device that keeps the texts drawn on it, in the
// order they were drawn, and draws nothing else: what a page shows in
// words, read off the painter rather than off pixels.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>

namespace irtest {

class PaintedText : public QPaintDevice {
public:
    PaintedText() : m_engine(this) {}
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }
    const QStringList& Texts() const { return m_texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 4000;
        case PdmHeight: return 4000;
        case PdmWidthMM: return 1000;
        case PdmHeightMM: return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 32;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PaintedText* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_owner->m_texts << item.text(); }
        Type type() const override { return User; }

    private:
        PaintedText* m_owner;
    };

    Engine m_engine;
    QStringList m_texts;
};

} // namespace irtest
