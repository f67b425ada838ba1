// The colours of a frame's grays, by the temperature each gray reads.
//
// A pixel takes the colour the colour bar shows at its temperature: the
// display range runs between the temperatures of the display's lowest and
// highest gray (the colder at entry 0, whichever way the model runs), the
// ruler's 256 entries share it in equal steps
// (entry floor(256 (t - low) / (high - low)), the ends held), and every
// shown isotherm paints the pixels whose temperature lies within its low and
// high ends (both included; a later isotherm over an earlier one). The
// temperatures are those of the point read-out, so a band covers exactly the
// pixels that read inside it, whatever the camera model's curve between
// gray and temperature.
//
// When the model gives no temperature for the display's ends (no line table,
// a damaged calibration block) or the same one for both, the picture falls
// back on the imaging layer's mapping of the display grays, without bands.
#pragma once

#include <cstdint>

#include "ifr_object.h"

namespace thermcore {

// Builds the colours of the grays of `frame` (the object's size) for the
// display range, ruler and isotherms as they stand, and gives them to the
// imaging layer for the colour pass that follows; call before each one.
// histogramPass: the pass counts the histogram first, so that automatic
// gain takes the frame's extremes as the display range.
void preparePictureColours(IfrObject& obj, const uint16_t* frame, bool histogramPass);
// Drops the colours once their pass is done, where the object is rendered
// now and then (a report's picture): 256 KiB an object would otherwise stay
// for every image printed or exported.
void dropPictureColours(IfrObject& obj);

// Ruler entry of temperature t in the display range low .. high (low <
// high): 0 at or below low, 255 at or above high, floor(256 (t - low) /
// (high - low)) between.
int rulerIndexOfTemp(double t, double low, double high);

}  // namespace thermcore
