#include "picture_colours.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/imaging.h"
#include "measure.h"
#include "span_kernels.h"

namespace thermcore {

namespace {

namespace im = imaging;

constexpr size_t kStoredGrays = 65536;

bool isTemperature(double t) { return std::isfinite(t) && t > -1000.0; }

// 0x00BBGGRR to 0x00RRGGBB.
uint32_t rulerColour(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

}  // namespace

int rulerIndexOfTemp(double t, double low, double high) {
    if (!(t > low)) return 0;
    if (!(t < high)) return im::kRulerEntries - 1;
    const double at = std::floor(im::kRulerEntries * ((t - low) / (high - low)));
    return static_cast<int>(std::clamp(at, 0.0, double(im::kRulerEntries - 1)));
}

void dropPictureColours(IfrObject& obj) {
    if (obj.imaging) im::IM_SetGrayColours(obj.imaging.get(), nullptr);
    UninitialisedVector<uint32_t>().swap(obj.pictureColours);
}

void preparePictureColours(IfrObject& obj, const uint16_t* frame, bool histogramPass) {
    im::ImHandle h = obj.imaging.get();
    if (h == nullptr) return;
    im::IM_SetGrayColours(h, nullptr);
    const size_t n = obj.pixelCount();
    const uint32_t* ruler = im::IM_GetColorRuler(h);
    if (frame == nullptr || n == 0 || ruler == nullptr) return;

    // The display grays as the colour pass will take them: the frame's
    // extremes when automatic gain counts the frame first.
    const GrayBounds present = grayBounds(frame, n);
    int lowGray = im::IM_GetHistogramMinGray(h);
    int highGray = im::IM_GetHistogramMaxGray(h);
    if (histogramPass && im::IM_GetAGCStatus(h) != 0) {
        lowGray = present.min;
        highGray = present.max;
    }
    // Temperatures as the point read-out gives them: from the object's
    // table within 0..16383 (converted there on first use), directly
    // outside.
    TempLookup tempOf(obj);
    const int from = std::max(present.min, 0);
    const int to = std::min(present.max, TemperatureTable::kGrays - 1);
    if (from <= to) obj.tempTable.cover(from, to);
    // A model whose temperature falls as the gray rises shows its colder
    // end at the bar's foot all the same.
    const double atLow = tempOf(lowGray);
    const double atHigh = tempOf(highGray);
    const double low = std::min(atLow, atHigh);
    const double high = std::max(atLow, atHigh);
    if (!isTemperature(low) || !isTemperature(high) || !(high > low)) return;

    // The bands shown, the last first: the first that holds a temperature
    // paints it.
    struct Band {
        double low = 0, high = 0;
        uint32_t colour = 0;
    };
    std::array<Band, kIsotherms> bands{};
    size_t bandCount = 0;
    for (int j = std::min(obj.isothermsShown, kIsotherms) - 1; j >= 0; --j) {
        const double a = obj.isotherms.low[size_t(j)];
        const double b = obj.isotherms.high[size_t(j)];
        if (a < b) bands[bandCount++] = {a, b, rulerColour(obj.isotherms.colour[size_t(j)])};
    }
    // The frame's grays within the table are all held now: read straight
    // from it, as tempOf would after checking each gray is held.
    const float* held = from <= to ? tempOf.heldTable(from, to) : nullptr;
    const auto colourOf = [&](int g) {
        const double t = held != nullptr && g >= from && g <= to ? double(held[g]) : double(tempOf(g));
        for (size_t i = 0; i < bandCount; ++i) {
            if (bands[i].low <= t && t <= bands[i].high) return bands[i].colour;
        }
        return ruler[rulerIndexOfTemp(t, low, high)];
    };

    // Every stored gray gets a colour: those of the frame their own, the
    // others that of the nearer end of the frame's grays.
    obj.pictureColours.resize(kStoredGrays);
    uint32_t* table = obj.pictureColours.data();
    const auto at = [table](int g) { return table + static_cast<uint16_t>(g); };
    const auto fill = [&](int a, int b, uint32_t c) {
        for (int g = a; g <= b; ++g) *at(g) = c;
    };
    fill(INT16_MIN, present.min - 1, colourOf(present.min));
    fill(present.max + 1, INT16_MAX, colourOf(present.max));
    for (int g = present.min; g <= present.max; ++g) *at(g) = colourOf(g);
    im::IM_SetGrayColours(h, table);
}

}  // namespace thermcore
