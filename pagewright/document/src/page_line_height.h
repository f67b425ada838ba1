// The height of a line of text as the page lays it out: the report's texts
// are laid out for a paint device of 96 dots per inch, a line as high as its
// face's ascent, descent and leading in whole pixels.
#pragma once

#include <QString>

// The line pitch in points of text in the face at the size (half-points),
// bold or italic, as the page lays it out; 0 when no font can be asked (no
// graphical application) or the text is empty.
double PageLinePoints(const QString& face, int halfPoints, bool bold, bool italic, const QString& text);
