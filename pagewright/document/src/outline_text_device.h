// OutlineTextDevice: a paint device that hands every drawing on to another
// painter unchanged, except text, which it draws as the outlines of its
// glyphs.
//
// The print preview records the pages as drawing commands and plays them
// back scaled to the preview's zoom. Played back, a text is set again from
// its characters in its font, and the characters its face lacks (the "℃"
// after a value, a Chinese character in a Latin face) come from another
// face at another size and baseline than the page gave them. As outlines,
// the glyphs are shapes of fixed places and sizes, and the preview shows
// each page as the screen and the paper do.
#pragma once

#include <QPaintDevice>

#include <memory>

class QPainter;

class OutlineTextDevice : public QPaintDevice {
public:
    // target: an active painter; its device's size and resolution are this
    // device's.
    explicit OutlineTextDevice(QPainter& target);
    ~OutlineTextDevice() override;
    OutlineTextDevice(const OutlineTextDevice&) = delete;
    OutlineTextDevice& operator=(const OutlineTextDevice&) = delete;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QPainter& m_target;
    std::unique_ptr<Engine> m_engine;
};
