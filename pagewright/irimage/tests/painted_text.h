// PaintedText: a paint device that keeps the texts drawn on it, in the
// order they were drawn, and draws nothing else: what a page shows in
// words, read off the painter rather than off pixels. Texts() are the
// pieces as the painter hands them over (a Chinese word and the digits
// after it come in different faces, as two pieces); Labels() puts the
// pieces that continue one another on one baseline back together, one
// string for each text drawn.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>

#include <cmath>
#include <vector>

namespace irtest {

class PaintedText : public QPaintDevice {
public:
    PaintedText() : m_engine(this) {}
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }
    const QStringList& Texts() const { return m_texts; }
    QStringList Labels() const
    {
        QStringList labels;
        for (std::size_t i = 0; i < m_pieces.size(); ++i) {
            const Piece& p = m_pieces[i];
            const bool continues = i > 0 && std::abs(p.at.y() - m_pieces[i - 1].at.y()) < 0.01 &&
                                   std::abs(p.at.x() - m_pieces[i - 1].end) < 0.5;
            if (continues)
                labels.back() += p.text;
            else
                labels << p.text;
        }
        return labels;
    }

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
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // Where the piece stands on the device.
            const QPointF placed = state->transform().map(at);
            const qreal end = state->transform().map(at + QPointF(item.width(), 0)).x();
            m_owner->m_texts << item.text();
            m_owner->m_pieces.push_back({item.text(), placed, end});
        }
        Type type() const override { return User; }

    private:
        PaintedText* m_owner = nullptr;
    };

    struct Piece {
        QString text;
        QPointF at;
        qreal end;
    };
    Engine m_engine;
    QStringList m_texts;
    std::vector<Piece> m_pieces;
};

} // namespace irtest
