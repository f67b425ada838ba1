/*
 * Writes the held palette into the imaging back buffer as the colour ruler, in normal or inverted
 * order, and stores isotherm bands; each call that changes something then swaps that buffer in.
 * setRulerInvert stores the flag and swaps even with no palette held, while setIsotherm refuses
 * before writing anything.
 */
#include "colour_ruler.h"

namespace thermcore {

namespace {

namespace im = imaging;

uint32_t paletteEntry(const IfrObject& obj, int k) {
    // Reads bytes 3k to 3k + 2, so paletteBytes must hold three bytes for every ruler entry.
    const uint8_t* p = obj.paletteBytes.data() + 3 * k;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

void writePalette(const IfrObject& obj, uint32_t* ruler, bool inverted) {
    for (int k = 0; k < im::kRulerEntries; ++k) {
        // Inverted, palette entry 0 goes to the last ruler slot and the last entry to slot 0.
        ruler[inverted ? im::kRulerEntries - 1 - k : k] = paletteEntry(obj, k);
    }
}

}  // namespace

void setRulerInvert(IfrObject& obj, int invert) {
    obj.irInvert = invert;
    uint32_t* ruler = im::IM_GetBufferColorRuler(obj.imaging.get());
    if (obj.paletteHeld && ruler != nullptr) {
        writePalette(obj, ruler, invert != 0);
        obj.isothermsShown = 0;
    }
    im::IM_SwapColorRulerBuffer(obj.imaging.get());
}

int setIsotherm(IfrObject& obj, int on, float low, float high, int colour, int index) {
    uint32_t* ruler = im::IM_GetBufferColorRuler(obj.imaging.get());
    if (index < 0 || index >= kIsotherms || !obj.paletteHeld || ruler == nullptr) return -1;
    // The bands lie over the ruler of the current invert setting: an
    // inverted picture stays inverted around its isotherms.
    writePalette(obj, ruler, obj.irInvert != 0);
    if (on == 0) {
        obj.isothermsShown = 0;
    } else {
        IsothermTable& iso = obj.isotherms;
        iso.high[index] = high;
        iso.low[index] = low;
        iso.colour[index] = colour;
        // A count rather than an index: index 2 gives 3, showing isotherms 0, 1 and 2.
        obj.isothermsShown = index + 1;
    }
    im::IM_SwapColorRulerBuffer(obj.imaging.get());
    return 1;
}

}  // namespace thermcore
