// CMapView: what the 3D map's properties dialog asks of its preview.
//
// The preview that renders (CGLMapWnd, over OpenGL and GLU) lives in a
// module of its own, loaded when the dialog first opens
// (map_view_factory.h), so that the program starts without the OpenGL
// libraries. The view is a widget owned by its parent.
#pragma once

#include "irimage/height_grid.h"

#include "platform/colorref.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <functional>

class QWidget;

class CMapView {
public:
    // What a change of the view made by the user (drag, wheel, keypad) is.
    enum Notify { kRotationX = 0, kRotationY = 1, kScale = 3 };

    virtual ~CMapView() = default;

    // The view as a widget (to place, size and name it).
    virtual QWidget* Widget() = 0;

    // The surface of size.width() columns and size.height() rows of
    // temperatures (column by column) with their colours. Neither buffer is
    // copied: both must live until the next SetData or the view's end.
    virtual void SetData(QSize size, const std::uint8_t* colors, const float* temperatures) = 0;
    virtual void SetBackColor(COLORREF color) = 0;
    virtual void SetScale(float scale) = 0;
    virtual void SetRotationX(float degrees) = 0;
    virtual void SetRotationY(float degrees) = 0;

    // The view's current picture as a 24-bit bottom-up DIB (header and
    // rows, 300 pixels per metre); empty when it cannot render.
    virtual QByteArray SnapshotDib() = 0;

    virtual float Scale() const = 0;
    virtual const CHeightGrid& Grid() const = 0;
    // Whether the view has a context to render with.
    virtual bool HasContext() const = 0;

    // Called with (Notify, the rotation in degrees or the scale) at each
    // change the user makes.
    virtual void OnViewChanged(std::function<void(int kind, float value)> handler) = 0;
};
