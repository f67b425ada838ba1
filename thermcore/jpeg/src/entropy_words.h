// The block encoders' fast path, shared by the SSE2 and AVX2 forms: a block
// whose every byte fits the output (kBlockRoom) goes into a 64-bit word of
// pending bits stored eight bytes at a time, each word checked once for
// 0xFF bytes to stuff. The bytes are those of the generic encoder.
//
// The functions have internal linkage: each file that includes this header
// gets its own copy, compiled for that file's instruction set.
#ifndef THERMJPEG_ENTROPY_WORDS_H
#define THERMJPEG_ENTROPY_WORDS_H

#if defined(__x86_64__)

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec_state.h"
#include "thermjpeg.h"
#include "zigzag.h"

namespace thermjpeg {

// More than the bytes one block can add: 68 symbols (DC, 63 AC, 3 ZRL,
// EOB) of at most 32 bits, every byte stuffed, the bits pending before it
// and a last eight-byte store, with margin.
inline constexpr ptrdiff_t kBlockRoom = 68 * 4 * 2 + 4 + 22;

// For each row of the natural-order block and each set of zero columns of
// that row (bit j: column j), the zig-zag positions of the other, non-zero
// coefficients as bits.
struct ZigzagBits {
    uint64_t bits[8][256]{};
};

constexpr ZigzagBits MakeZigzagBits()
{
    int position[64] = {};
    for (int k = 0; k < 64; ++k)
        position[kZigzag[k]] = k;
    ZigzagBits t{};
    for (int row = 0; row < 8; ++row)
        for (int set = 0; set < 256; ++set)
            for (int column = 0; column < 8; ++column)
                if (!(set & (1 << column)))
                    t.bits[row][set] |= uint64_t{1} << position[row * 8 + column];
    return t;
}

inline constexpr ZigzagBits kZigzagBits = MakeZigzagBits();

namespace {

// The bit length of a magnitude (0 for 0).
inline int Category(uint32_t magnitude) { return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude); }

// The pending bits of a block: right-aligned in a 64-bit word, bits above
// them unspecified (they leave at the top as bits come in); `free` is 64
// minus their number. A word that fills is stored whole, its eight bytes
// stuffed.
struct WordWriter {
    uint64_t buffer = 0;
    int free = 0;
    uint8_t* current = nullptr;

    [[gnu::always_inline]] void Put(uint64_t value, int length)
    {
        free -= length;
        if (free < 0) {
            // The bits of value that complete the word, then the rest.
            buffer = (buffer << (length + free)) | (value >> -free);
            StoreWord();
            free += 64;
            buffer = value;
        } else {
            buffer = (buffer << length) | value;
        }
    }

    void StoreWord()
    {
        if (!HasFfByte64(buffer)) [[likely]] {
            const uint64_t bytes = __builtin_bswap64(buffer);
            std::memcpy(current, &bytes, 8);
            current += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) {
            const auto byte = static_cast<uint8_t>(buffer >> shift);
            *current++ = byte;
            if (byte == 0xFF)
                *current++ = 0;
        }
    }

    // Stores every whole pending byte (the bits past them are zero, so a
    // byte that reads 0xFF is a whole one), and leaves the record the last
    // 0 to 7 bits, right-aligned.
    void StoreWholeBytes(OutputRecord& out)
    {
        const int count = 64 - free;
        const uint64_t left = count == 0 ? 0 : buffer << free;
        const int whole = count >> 3;
        if (!HasFfByte64(left)) [[likely]] {
            const uint64_t bytes = __builtin_bswap64(left);
            std::memcpy(current, &bytes, 8);
            current += whole;
        } else {
            for (int i = 0; i < whole; ++i) {
                const auto byte = static_cast<uint8_t>(left >> (56 - 8 * i));
                *current++ = byte;
                if (byte == 0xFF)
                    *current++ = 0;
            }
        }
        const int rest = count & 7;
        out.current = current;
        out.bitCount = rest;
        out.bitBuffer = rest == 0 ? 0 : (left << (8 * whole)) >> (64 - rest);
    }
};

// A coefficient's magnitude category and extra bits: the bit string of its
// symbol's code and the bits is ((code - sign) << category) + extra. Extra
// is v, or v - 1 for a negative v (sign -1), whose low bits are extra +
// 2^category, so no mask is needed; or extra is the bits themselves and
// sign 0.
struct Magnitude {
    unsigned category = 0;
    int32_t sign = 0;
    int32_t extra = 0;
};

inline Magnitude MagnitudeOf(int32_t v)
{
    const int32_t sign = v >> 31;
    const int32_t extra = v + sign;
    return {static_cast<unsigned>(Category(static_cast<uint32_t>(extra ^ sign))), sign, extra};
}

// The bit length of a magnitude that is not zero: the index of its top bit,
// plus 1.
inline unsigned NonZeroCategory(uint32_t magnitude) { return static_cast<unsigned>(31 ^ __builtin_clz(magnitude)) + 1; }

inline Magnitude NonZeroMagnitudeOf(int32_t v)
{
    const int32_t sign = v >> 31;
    const int32_t extra = v + sign;
    return {NonZeroCategory(static_cast<uint32_t>(extra ^ sign)), sign, extra};
}

// The code of a symbol and its extra bits as one bit string; -6 for a
// symbol without a code.
[[gnu::always_inline]] inline int PutWordSymbol(const HuffmanEncoder& table, unsigned symbol, const Magnitude& m,
                                                WordWriter& w)
{
    const int size = table.size[symbol];
    if (size == 0) [[unlikely]]
        return JPEG_BAD_HUFFMAN_TABLE;
    const uint32_t value =
        ((uint32_t{table.code[symbol]} - static_cast<uint32_t>(m.sign)) << m.category) + static_cast<uint32_t>(m.extra);
    w.Put(value, size + static_cast<int>(m.category));
    return 0;
}

// Codes one block with room for every byte it can add: the DC difference,
// then the non-zero AC coefficients (bit k of nonZero for zig-zag position
// k, bit 0 clear) through magnitudeAt(natural position) of a non-zero
// coefficient. Leaves fewer than 8 bits pending in the record.
template <class MagnitudeAt>
[[gnu::always_inline]] inline int EncodeWords(OutputRecord& out, const HuffmanEncoder& dc, const HuffmanEncoder& ac,
                                              int16_t* dcPredictor, int16_t dcValue, uint64_t nonZero,
                                              MagnitudeAt magnitudeAt)
{
    const int32_t diff = int32_t{dcValue} - *dcPredictor;
    *dcPredictor = dcValue;
    WordWriter w{out.bitBuffer, 64 - out.bitCount, out.current};
    auto finish = [&](int rc) {
        w.StoreWholeBytes(out);
        return rc;
    };
    const Magnitude dcMagnitude = MagnitudeOf(diff);
    if (int rc = PutWordSymbol(dc, dcMagnitude.category, dcMagnitude, w)) [[unlikely]]
        return finish(rc);

    // The positions still to code, bit 0 standing for the one after the
    // last coefficient coded, whose natural position is at `next`.
    uint64_t rest = nonZero >> 1;
    const uint8_t* next = kZigzag + 1;
    while (rest != 0) {
        auto run = static_cast<unsigned>(__builtin_ctzll(rest));
        const Magnitude m = magnitudeAt(next[run]);
        next += run + 1;
        rest = (rest >> run) >> 1;
        if (run > 15) [[unlikely]] {
            do {
                if (int rc = PutWordSymbol(ac, kZrl, Magnitude{0, 0, 0}, w))
                    return finish(rc);
                run -= 16;
            } while (run > 15);
        }
        if (m.category > 15) [[unlikely]] // -32768 has no AC symbol
            return finish(JPEG_BAD_HUFFMAN_TABLE);
        if (int rc = PutWordSymbol(ac, run * 16 + m.category, m, w)) [[unlikely]]
            return finish(rc);
    }
    if (next != kZigzag + 64)
        return finish(PutWordSymbol(ac, kEob, Magnitude{0, 0, 0}, w));
    return finish(0);
}

} // namespace
} // namespace thermjpeg

#endif

#endif
