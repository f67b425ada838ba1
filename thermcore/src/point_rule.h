// The point rule's constants: how a pixel of the frame is read.
#pragma once

#include <cstdint>

namespace thermcore {

// Row 0's columns left of this one (negative ones included) read as this one.
inline constexpr int32_t kFirstRowFirstColumn = 5;
// What a pixel outside the image reads.
inline constexpr int32_t kOutsideGray = -10000;

}  // namespace thermcore
