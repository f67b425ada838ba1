// The rows of a 24-bit BMP as the writer lays them out, against a layout
// made pixel by pixel: blue, green and red of each pixel, the bottom row
// first, each row padded with zeros to a multiple of 4 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bmp_writer.h"

using namespace thermcore;

namespace {

// A colour for every pixel, its top byte set as well (it is never written).
uint32_t colourOf(uint32_t x, uint32_t y) {
    return 0xA5000000u | ((x * 37u + y * 101u) & 0xFFu) << 16 | ((x * 11u + 7u) & 0xFFu) << 8 |
           ((y * 53u + x) & 0xFFu);
}

std::vector<uint8_t> referenceRows(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out;
    for (uint32_t y = height; y-- > 0;) {
        size_t written = 0;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = colourOf(x, y);
            out.push_back(static_cast<uint8_t>(c & 0xFF));
            out.push_back(static_cast<uint8_t>(c >> 8 & 0xFF));
            out.push_back(static_cast<uint8_t>(c >> 16 & 0xFF));
            written += 3;
        }
        for (; written % 4 != 0; ++written) out.push_back(0);
    }
    return out;
}

}  // namespace

TEST(BmpRows, EveryWidthHoldsEachPixelsBytesAndZeroPadding) {
    for (uint32_t width : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 640u}) {
        for (uint32_t height : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            const std::vector<uint8_t> expected = referenceRows(width, height);
            ASSERT_EQ(expected.size(), bmpPixelBytes(width, height));
            // Written over bytes that are not zero, as a reused buffer holds.
            std::vector<uint8_t> rows(expected.size() + 4, 0xEE);
            ByteWriter w({rows.data(), expected.size()});
            putBmpRows(w, width, height, colourOf);
            EXPECT_EQ(std::vector<uint8_t>(rows.begin(),
                                           rows.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                      expected);
            EXPECT_EQ(std::vector<uint8_t>(rows.end() - 4, rows.end()), std::vector<uint8_t>(4, 0xEE));
        }
    }
}
