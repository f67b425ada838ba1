/*
 * Returns a new QFont on each call, so callers may change their copy.
 */
#include "scale_font.h"

namespace heatshelf {

QFont ScaleFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.6);
    return f;
}

} // namespace heatshelf
