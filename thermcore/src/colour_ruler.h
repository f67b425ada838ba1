// The colour ruler built from the palette, in normal or inverted order, and
// the isotherms shown over the picture.
//
// Ruler entry from palette entry k (bytes blue, green, red): red << 16 |
// green << 8 | blue, at index k in normal order and at 255 - k inverted.
// The ruler stays the plain palette: isotherm bands are painted over the
// pixels whose temperature lies inside them (picture_colours.h), so that
// a band follows the camera model's curve rather than the ruler's steps.
// Loading a palette or setting the order shows no isotherm until the next
// isotherm call.
#pragma once

#include <cstdint>

#include "ifr_object.h"

namespace thermcore {

// Stores the invert flag; with a palette held, writes the ruler in that
// order into the back buffer. Swaps the back buffer in either way.
void setRulerInvert(IfrObject& obj, int invert);

// Writes the plain ruler in the current invert order. on != 0: stores
// isotherm `index` and shows isotherms 0..index (a later one over an earlier
// one); on = 0: shows none and leaves the isotherms stored. Swaps the ruler
// in and returns 1; -1 (nothing changed) for an index outside 0..9 or
// before any palette was loaded.
int setIsotherm(IfrObject& obj, int on, float low, float high, int colour, int index);

}  // namespace thermcore
