// The colour ruler's order, isotherm bands and the device strings, through
// the interface. The ruler is read back by rendering a 256 x 1 frame whose
// pixel i maps to ruler index i.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "thermcore.h"

using thermcore_test::fixturePath;
using thermcore_test::paletteEntry;
using thermcore_test::palettePath;

namespace {

// A 256 x 1 live object showing the grays 0..255 over a display range of
// 0..255, with the own model set up so that gray 0 is 20 degrees and gray
// 255 is 40 degrees.
struct Ruler {
    IfrHandle h = IFR_Init(nullptr, 256, 1);
    std::vector<unsigned short> frame;
    Ruler() {
        EXPECT_NE(h, nullptr);
        for (int i = 0; i < 256; ++i) frame.push_back(static_cast<unsigned short>(i));
        IFR_SetAGCStatus(h, 0);
        IFR_SetHistogramMinGray(h, 0);
        IFR_SetHistogramMaxGray(h, 255);
        // Line table: (0, 20), (255, 40), (256, 41), (257, 42), ...
        std::vector<uint8_t> table;
        for (int i = 0; i < 103; ++i) {
            const int32_t entry[2] = {i == 0 ? 0 : 254 + i, i == 0 ? 20 : 39 + i};
            for (int32_t v : entry) {
                for (int b = 0; b < 4; ++b) table.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * b)));
            }
        }
        IFR_LoadGrayToTempLine(h, table.data(), 824);
        IFR_SetEmissDis(h, 1.0f, 0.0f);
        IFR_SetAmbHum(h, 0.0f, 0.5f);
        IFR_SetCorrectParam(h, 1.0f, 0.0f, 0);
    }
    ~Ruler() { IFR_Free(h); }
    std::vector<uint32_t> read() const {
        IfrSurface* s = nullptr;
        EXPECT_EQ(IFR_GetDrawBuffer(h, frame.data(), &s), 0);
        if (s == nullptr) return {};
        return {s->pixels, s->pixels + 256};
    }
    bool loadPalette() const { return IFR_SetColorRuler(h, palettePath().c_str()) == 0; }
};

std::vector<uint32_t> plainRuler(bool inverted) {
    std::vector<uint32_t> r(256);
    for (int k = 0; k < 256; ++k) r[inverted ? 255 - k : k] = paletteEntry(k);
    return r;
}

// 0x00BBGGRR colours of the isotherm calls and their ruler form.
constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlueish = 0x804020;
constexpr uint32_t kRedRuler = 0xFF0000, kGreenRuler = 0x00FF00, kBlueishRuler = 0x204080;

TEST(ColourRuler, PaletteOrderAndInversion) {
    Ruler r;
    ASSERT_TRUE(r.loadPalette());
    EXPECT_EQ(r.read(), plainRuler(false));
    IFR_SetIRInvert(r.h, 1);
    EXPECT_EQ(r.read(), plainRuler(true));
    IFR_SetIRInvert(r.h, 0);
    EXPECT_EQ(r.read(), plainRuler(false));
    // IFR_SetColorRuler loads in normal order whatever the flag.
    IFR_SetIRInvert(r.h, 1);
    ASSERT_TRUE(r.loadPalette());
    EXPECT_EQ(r.read(), plainRuler(false));
}

TEST(ColourRuler, InvertWithoutPaletteOnlyStoresTheFlag) {
    Ruler r;
    const std::vector<uint32_t> ramp = r.read();
    IFR_SetIRInvert(r.h, 1);
    EXPECT_EQ(r.read(), ramp);
    ASSERT_TRUE(r.loadPalette());
    EXPECT_EQ(r.read(), plainRuler(false));
    // Turning isotherms off gives the plain ruler in the stored order.
    EXPECT_EQ(IFR_SetIsothermTemp(r.h, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(r.read(), plainRuler(true));
}

// The frame's gray i reads 20 + 20 i / 255 degrees, so the ruler entry of
// its temperature is i: a band paints the grays whose temperature lies
// within its ends, both included.
std::vector<uint32_t> withBand(std::vector<uint32_t> r, IfrHandle h, float low, float high, uint32_t colour) {
    for (int i = 0; i < 256; ++i) {
        const float t = IFR_GrayToTemp(h, i);
        if (low <= t && t <= high) r[size_t(i)] = colour;
    }
    return r;
}

TEST(Isotherms, BandPaintsThePixelsThatReadInside) {
    Ruler r;
    ASSERT_EQ(IFR_GrayToTemp(r.h, 0), 20.0f);
    ASSERT_EQ(IFR_GrayToTemp(r.h, 255), 40.0f);
    ASSERT_TRUE(r.loadPalette());
    EXPECT_EQ(IFR_SetIsothermTemp(r.h, 1, 25.0f, 30.0f, kRed, 0), 1);
    // 25 .. 30 degrees: grays 63.75 .. 127.5.
    std::vector<uint32_t> expected = plainRuler(false);
    for (int i = 64; i <= 127; ++i) expected[i] = kRedRuler;
    EXPECT_EQ(r.read(), expected);
    EXPECT_EQ(r.read(), withBand(plainRuler(false), r.h, 25.0f, 30.0f, kRedRuler));
}

TEST(Isotherms, LaterBandsOverwriteAndHigherIndicesAreNotShown) {
    Ruler r;
    ASSERT_TRUE(r.loadPalette());
    ASSERT_EQ(IFR_SetIsothermTemp(r.h, 1, 35.0f, 38.0f, kBlueish, 5), 1);
    ASSERT_EQ(IFR_SetIsothermTemp(r.h, 1, 22.5f, 30.0f, kRed, 0), 1);
    // Inverting shows the plain ruler; isotherm 2 then shows 0..2 over the
    // inverted ruler: isotherm 5 stays hidden, isotherm 2 lies over
    // isotherm 0 where they overlap, and isotherm 1 (never set) is empty.
    IFR_SetIRInvert(r.h, 1);
    EXPECT_EQ(r.read(), plainRuler(true));
    ASSERT_EQ(IFR_SetIsothermTemp(r.h, 1, 27.5f, 32.5f, kGreen, 2), 1);
    std::vector<uint32_t> expected = withBand(plainRuler(true), r.h, 22.5f, 30.0f, kRedRuler);
    expected = withBand(expected, r.h, 27.5f, 32.5f, kGreenRuler);
    EXPECT_EQ(r.read(), expected);
    // Setting isotherm 5 again shows 0..5.
    ASSERT_EQ(IFR_SetIsothermTemp(r.h, 1, 35.0f, 38.0f, kBlueish, 5), 1);
    EXPECT_EQ(r.read(), withBand(expected, r.h, 35.0f, 38.0f, kBlueishRuler));
    // Off: none shown, the table kept for the next call.
    ASSERT_EQ(IFR_SetIsothermTemp(r.h, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(r.read(), plainRuler(true));
    ASSERT_EQ(IFR_SetIsothermTemp(r.h, 1, 27.5f, 32.5f, kGreen, 2), 1);
    EXPECT_EQ(r.read(), expected);
}

TEST(Isotherms, EmptyBandsAndRefusedCalls) {
    Ruler r;
    const std::vector<uint32_t> ramp = r.read();
    // Before any palette: refused, nothing changes.
    EXPECT_EQ(IFR_SetIsothermTemp(r.h, 1, 25.0f, 30.0f, kRed, 0), -1);
    EXPECT_EQ(r.read(), ramp);
    ASSERT_TRUE(r.loadPalette());
    for (int index : {-1, 10, 1000}) {
        EXPECT_EQ(IFR_SetIsothermTemp(r.h, 1, 25.0f, 30.0f, kRed, index), -1);
        EXPECT_EQ(IFR_SetIsothermTemp(r.h, 0, 25.0f, 30.0f, kRed, index), -1);
    }
    EXPECT_EQ(r.read(), plainRuler(false));
    // Low equal to high, or above it, paints nothing, though a pixel reads
    // that temperature.
    EXPECT_EQ(IFR_SetIsothermTemp(r.h, 1, 40.0f, 40.0f, kRed, 0), 1);
    EXPECT_EQ(r.read(), plainRuler(false));
    EXPECT_EQ(IFR_SetIsothermTemp(r.h, 1, 30.0f, 25.0f, kRed, 0), 1);
    EXPECT_EQ(r.read(), plainRuler(false));
}

std::string text(const char* buf, size_t n) { return std::string(buf, strnlen(buf, n)); }

TEST(DeviceStrings, FromTheBlockOfTheImage) {
    for (const char* name : {"k4", "k3"}) {
        SCOPED_TRACE(name);
        IfrHandle h = IFR_LoadFile(nullptr, fixturePath(name).c_str(), 0, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        char model[8], firmware[16], serial[16], date[32];
        std::memset(model, 'x', sizeof model);
        std::memset(firmware, 'x', sizeof firmware);
        std::memset(serial, 'x', sizeof serial);
        std::memset(date, 'x', sizeof date);
        char device = 0, last = 'x';
        int low = 0, high = 0;
        IFR_GetDeviceDate(h, model, firmware, serial, date, &device, &low, &high, &last);
        EXPECT_EQ(text(model, 8), "RQ52T");
        EXPECT_EQ(model[7], 0);  // cleared behind the string
        EXPECT_EQ(text(firmware, 16), "RQ52T V2.3.1");
        EXPECT_EQ(text(serial, 16), "RQ5220100412");
        EXPECT_EQ(text(date, 32), "Apr 12 2010 09:15:42");
        EXPECT_EQ(date[31], 0);
        EXPECT_EQ(device, 1);
        if (std::string(name) == "k3") {
            // Two 16-bit values; the last byte is not written.
            EXPECT_EQ(low, -200);
            EXPECT_EQ(high, 3500);
            EXPECT_EQ(last, 'x');
        } else {
            EXPECT_EQ(low, -2000);
            EXPECT_EQ(high, 35000);
            EXPECT_EQ(last, 7);
        }
        IFR_GetDeviceDate(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        IFR_CloseFile(h);
        IFR_Free(h);
    }
}

}  // namespace
