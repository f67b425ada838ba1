// Access to the generated camera files and a scratch folder for tests.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "thermcore.h"

namespace thermcore_test {

// Whether the tests run under ThreadSanitizer. Every memory access is
// checked there and a picture made costs tens of times what it costs
// otherwise: a test that opens files at every length thins its lengths
// under it (the AddressSanitizer run takes them all).
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

std::string fixturePath(const std::string& name);  // name without ".vni"
// A fixture by its whole file name (sequences .vnv, containers .jpg), and
// one of the large fixtures.
std::string fixtureFile(const std::string& fileName);
std::string largeFixtureFile(const std::string& fileName);
std::vector<uint8_t> readBytes(const std::string& path);
std::vector<uint8_t> fixtureBytes(const std::string& name);
// The fixtures' palette file, and its entry k as 0x00RRGGBB (pixel bytes
// k, 255 - k, 3k; entry 0 is 10 20 30): no two entries are alike.
std::string palettePath();
uint32_t paletteEntry(int k);
// Every generated .vni fixture, by name, sorted.
std::vector<std::string> allFixtures();

// The bit pattern of a float, to compare results exactly.
inline uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Closes a handle's file and frees the handle.
inline void release(IfrHandle h) {
    IFR_CloseFile(h);
    IFR_Free(h);
}

// Gray of (x, y) in every generated frame.
inline uint16_t expectedGray(int x, int y) {
    return static_cast<uint16_t>(2000 + (37 * x + 101 * y) % 12000);
}

// The colour-bar entry of a temperature t, the bar spanning the temperatures
// at and at2 from entry 0 to 255 (the colder at entry 0): entry k covers
// the k-th of 256 equal steps, the ends held.
inline int barEntry(double t, double at, double at2) {
    const double low = std::min(at, at2), high = std::max(at, at2);
    const double share = std::clamp((t - low) / (high - low), 0.0, 1.0);
    return std::min(255, static_cast<int>(std::floor(256 * share)));
}

// The entry an open image's gray shows: the bar's entry at the gray's
// read-out temperature, the bar spanning the temperatures of the display
// range's grays.
inline int barEntryOfGray(IfrHandle h, int gray, int lowGray, int highGray) {
    return barEntry(IFR_GrayToTemp(h, gray), IFR_GrayToTemp(h, lowGray), IFR_GrayToTemp(h, highGray));
}

// A private folder removed when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string dir_;
};

}  // namespace thermcore_test
