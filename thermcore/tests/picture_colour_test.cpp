// The false-colour picture against the colour bar and the point read-out,
// for every camera model family, still images, sequences of every layout and
// JPEG containers, before and after the file's bytes are opened again.
//
// The bar is the palette spread evenly over the display range, from the
// temperature of the display's lowest gray to that of its highest. A pixel
// must show the bar's colour at the height of its own read-out temperature
// (within one palette entry), and an isotherm band must cover exactly the
// pixels whose read-out lies inside it. The fixture palette's entries are
// all different, so a pixel's colour names the entry it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fixture_files.h"
#include "point_rule.h"
#include "thermcore.h"

using thermcore_test::fixtureFile;
using thermcore_test::paletteEntry;
using thermcore_test::palettePath;

namespace {

std::optional<int> paletteIndexOf(uint32_t colour) {
    for (int k = 0; k < 256; ++k) {
        if (paletteEntry(k) == colour) return k;
    }
    return std::nullopt;
}

// Isotherm colour 0x00BBGGRR (pure red) and its pixel form: on no palette
// entry.
constexpr int kBand = 0x0000FF;
constexpr uint32_t kBandPixel = 0xFF0000;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows from the top
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture render(IfrHandle h) {
    Picture p;
    IFR_GetImageWidthHeight(h, &p.width, &p.height);
    std::vector<unsigned char> bmp(size_t(ThermcoreDibFileSize(p.width, p.height)));
    int size = 0;
    EXPECT_EQ(IFR_OutputDIB(h, bmp.data(), &size, 3), 0);
    const size_t row = (size_t(p.width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < p.height; ++y) {
        const unsigned char* r = bmp.data() + 54 + row * size_t(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* px = r + 3 * x;
            p.pixels.push_back(uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]);
        }
    }
    return p;
}

// How the display is set up for one comparison.
enum class Range { kFileOwn, kLevelSpan, kInverted };

// The frame's read-out temperatures, and their extremes.
struct Readout {
    std::vector<float> t;
    float min = 1e30f, max = -1e30f;
};

// Every pixel's read-out but those of row 0 left of its first column, which
// the read-out takes from that column.
bool readable(int x, int y) { return y > 0 || x >= thermcore::kFirstRowFirstColumn; }

Readout readOut(IfrHandle h, const Picture& p) {
    Readout r;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float t = IFR_GetPointTemp(h, x, y);
            r.t.push_back(t);
            if (!readable(x, y)) continue;
            r.min = std::min(r.min, t);
            r.max = std::max(r.max, t);
        }
    }
    return r;
}

// Sets up the display, an isotherm over the middle fifth of the frame's
// temperatures, renders, and checks every pixel against the bar and the
// band. Counts of the pixels inside the band are returned, so that a
// caller can see the band was not empty.
int checkPicture(IfrHandle h, Range range) {
    IFR_SetIRInvert(h, range == Range::kInverted ? 1 : 0);
    IFR_SetAGCStatus(h, 1);
    // A first render settles the border repair and the automatic range.
    Picture p = render(h);
    const Readout first = readOut(h, p);
    if (range == Range::kLevelSpan) {
        // The middle three fifths of the display grays.
        const int lo = IFR_GetHistogramMinGray(h), hi = IFR_GetHistogramMaxGray(h);
        IFR_SetAGCStatus(h, 0);
        IFR_SetHistogramMinGray(h, lo + (hi - lo) / 5);
        IFR_SetHistogramMaxGray(h, hi - (hi - lo) / 5);
    }
    const float bandLow = first.min + 0.4f * (first.max - first.min);
    const float bandHigh = first.min + 0.6f * (first.max - first.min);
    EXPECT_EQ(IFR_SetIsothermTemp(h, 1, bandLow, bandHigh, kBand, 0), 1);
    p = render(h);
    const Readout r = readOut(h, p);
    // The bar from the colder to the hotter end of the display range.
    const double atMin = IFR_GrayToTemp(h, IFR_GetHistogramMinGray(h));
    const double atMax = IFR_GrayToTemp(h, IFR_GetHistogramMaxGray(h));
    const double low = std::min(atMin, atMax), high = std::max(atMin, atMax);
    EXPECT_LT(low, high);
    int inBand = 0, wrongBand = 0, offBar = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!readable(x, y)) continue;
            const float t = r.t[size_t(y) * size_t(p.width) + size_t(x)];
            const uint32_t c = p.at(x, y);
            const bool inside = bandLow <= t && t <= bandHigh;
            inBand += inside;
            if (inside != (c == kBandPixel)) {
                if (++wrongBand <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") reads " << t << ", band " << bandLow << " .. "
                                  << bandHigh << ", colour " << std::hex << c;
                continue;
            }
            if (inside) continue;
            // The bar's entry at the height of t.
            const int bar = thermcore_test::barEntry(t, low, high);
            const std::optional<int> k = paletteIndexOf(c);
            const int shown = k ? (range == Range::kInverted ? 255 - *k : *k) : -1000;
            if (std::abs(shown - bar) > 1 && ++offBar <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << ") reads " << t << " in " << low << " .. " << high
                              << ": bar entry " << bar << ", picture entry " << shown;
        }
    }
    EXPECT_EQ(wrongBand, 0) << "pixels painted against their read-out";
    EXPECT_EQ(offBar, 0) << "pixels off the bar's colour";
    return inBand;
}

struct Source {
    const char* file;
    int kind;
};

// One file of each camera-model family and size, the sequence layouts and
// JPEG containers.
const Source kSources[] = {
    {"k4.vni", IFR_KIND_IMAGE},          {"k7.vni", IFR_KIND_IMAGE},
    {"k4_320.vni", IFR_KIND_IMAGE},      {"k8.vni", IFR_KIND_IMAGE},
    {"k9.vni", IFR_KIND_IMAGE},          {"k10.vni", IFR_KIND_IMAGE},
    {"k8_160.vni", IFR_KIND_IMAGE},      {"k11.vni", IFR_KIND_IMAGE},
    {"seq_l0.vnv", IFR_KIND_SEQUENCE},   {"seq_l1.vnv", IFR_KIND_SEQUENCE},
    {"seq_l2.vnv", IFR_KIND_SEQUENCE},   {"seq_l3.vnv", IFR_KIND_SEQUENCE},
    {"jpg_still.jpg", IFR_KIND_JPEG},    {"jpg_seq_l2.jpg", IFR_KIND_JPEG},
};

TEST(PictureColours, EveryPixelShowsTheBarAtItsReadoutAndBandsFollowTheReadout) {
    for (const Source& s : kSources) {
        // Under ThreadSanitizer only the files whose reading starts threads
        // (sequences, containers), in one range: a still image and the
        // display ranges run on the caller's thread alone, and every pixel
        // checked costs tens of times more there. The AddressSanitizer run
        // checks them all.
        if (thermcore_test::kThreadSanitizer && s.kind == IFR_KIND_IMAGE) continue;
        for (const Range range : {Range::kFileOwn, Range::kLevelSpan, Range::kInverted}) {
            if (thermcore_test::kThreadSanitizer && range != Range::kFileOwn) continue;
            SCOPED_TRACE(std::string(s.file) + (range == Range::kFileOwn    ? " file's own range"
                                                : range == Range::kLevelSpan ? " level and span"
                                                                             : " inverted"));
            IfrHandle h = IFR_LoadFile(nullptr, fixtureFile(s.file).c_str(), s.kind, nullptr, nullptr);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(IFR_Next(h), 0);
            ASSERT_EQ(IFR_SetColorRuler(h, palettePath().c_str()), 0);
            EXPECT_GT(checkPicture(h, range), 0) << "an empty band";
            // The file's bytes opened again, as a report holds them.
            std::vector<unsigned char> bytes(size_t(IFR_GetFileLen(h)));
            IFR_GetFileBuff(h, bytes.data());
            IFR_CloseFile(h);
            IFR_Free(h);
            SCOPED_TRACE("opened again from its bytes");
            h = IFR_LoadBuffer(nullptr, bytes.data(), int(bytes.size()));
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(IFR_Next(h), 0);
            ASSERT_EQ(IFR_SetColorRuler(h, palettePath().c_str()), 0);
            EXPECT_GT(checkPicture(h, range), 0) << "an empty band";
            IFR_CloseFile(h);
            IFR_Free(h);
        }
    }
}

// Frames whose grays run past the end of the temperature table (16383) and
// below its start: those pixels take the direct conversion, a different
// temperature for every gray, and still show the bar at their read-out.
TEST(PictureColours, GraysOutsideTheTableShowTheBarAtTheirReadout) {
    std::mt19937 rng(7);
    // Own line-table model, radiometric model, plane model.
    for (const char* name : {"k4_320.vni", "k8_160.vni", "k9.vni", "k11.vni"}) {
        for (const auto& [lo, hi] : {std::pair{12000, 21000}, std::pair{-3000, 4000}}) {
            SCOPED_TRACE(testing::Message() << name << ", grays " << lo << ".." << hi);
            IfrHandle h = IFR_LoadFile(nullptr, fixtureFile(name).c_str(), IFR_KIND_IMAGE, nullptr, nullptr);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(IFR_Next(h), 0);
            ASSERT_EQ(IFR_SetColorRuler(h, palettePath().c_str()), 0);
            int w = 0, ht = 0;
            IFR_GetImageWidthHeight(h, &w, &ht);
            std::uniform_int_distribution<int> gray(lo, hi);
            std::vector<unsigned short> frame(size_t(w) * size_t(ht));
            for (auto& g : frame) g = static_cast<unsigned short>(gray(rng));
            ASSERT_EQ(IFR_LoadInfraredData(h, frame.data()), 0);
            checkPicture(h, Range::kFileOwn);
            IFR_CloseFile(h);
            IFR_Free(h);
        }
    }
}

}  // namespace
