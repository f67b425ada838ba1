// CChildButtons: the close, restore and minimize buttons of a maximised
// report frame, at the right end of the main frame's menu bar, drawn from
// the skin's small caption images.
#pragma once

#include "skin/caption.h"

#include <QWidget>

// buttonClicked gives skin::kCloseButton, kMaxButton (restore) or
// kMinButton.
class CChildButtons : public skin::CaptionButtonStrip {
    Q_OBJECT
public:
    explicit CChildButtons(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void LayoutButtons() override;
    void paintEvent(QPaintEvent* e) override;
};
