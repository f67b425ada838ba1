// The zig-zag order of ITU-T T.81 Figure A.6: kZigzag[k] is the natural
// (row-major) position of the k-th coefficient in zig-zag order.
#ifndef THERMJPEG_ZIGZAG_H
#define THERMJPEG_ZIGZAG_H

#include <cstdint>

namespace thermjpeg {

inline constexpr uint8_t kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The AC symbols of the run-length coding in zig-zag order: the rest of the
// block is zero (EOB), sixteen zeros (ZRL).
inline constexpr uint8_t kEob = 0x00;
inline constexpr uint8_t kZrl = 0xF0;

// Whether any byte of the word is 0xFF (a byte that entropy-coded data
// stuffs with a zero).
inline bool HasFfByte(uint32_t word)
{
    const uint32_t x = ~word; // a 0xFF byte becomes a zero byte
    return ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
}

inline bool HasFfByte64(uint64_t word)
{
    const uint64_t x = ~word;
    return ((x - 0x0101010101010101u) & ~x & 0x8080808080808080u) != 0;
}

} // namespace thermjpeg

#endif
