// The font of the image view's scale and of the grid's names.
#pragma once

#include <QFont>

namespace heatshelf {

// Arial at 9.6 points.
QFont ScaleFont();

} // namespace heatshelf
