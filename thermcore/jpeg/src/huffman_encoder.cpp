/*
 * Turns JPEG Huffman tables into per-symbol codes, writes one 8x8 block of quantised coefficients
 * as a DC difference and run/size AC symbols, and derives a code of at most 16 bits from symbol
 * counts. The bits/values that JpegBuildOptimalTable returns have the layout
 * JpegBuildHuffmanEncoder reads. Its HuffmanEncoder tables drive JpegEncodeBlock through
 * PutSymbol. The caller keeps one DC predictor per component and passes it into every block call.
 */
#include "huffman_encoder.h"

#include <array>

#include "bit_output.h"
#include "huffman_count.h"
#include "zigzag.h"

namespace thermjpeg {
namespace {

// Entry v holds the bit length of v, for example 5 (binary 101) gives 3, and entry 0 stays 0.
constexpr std::array<uint8_t, 256> MakeCategoryTable()
{
    std::array<uint8_t, 256> table{};
    for (int v = 1; v < 256; ++v) {
        int bits = 0;
        for (int x = v; x != 0; x >>= 1)
            ++bits;
        table[v] = static_cast<uint8_t>(bits);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kCategory = MakeCategoryTable();


// Emits the code of a symbol followed by `extraCount` extra bits.
inline int PutSymbol(OutputRecord& out, const HuffmanEncoder& table, int symbol, int32_t extra, int extraCount)
{
    const int size = table.size[symbol];
    if (size == 0)
        return JPEG_BAD_HUFFMAN_TABLE;
    // Keeps only the low extraCount bits: a DC diff of -3 has category 2 and arrives as -4, whose
    // low two bits are 00.
    const uint32_t extraBits = static_cast<uint32_t>(extra) & ((uint32_t{1} << extraCount) - 1);
    const uint32_t value = (uint32_t{table.code[symbol]} << extraCount) | extraBits;
    return JpegPutBits(out, value, size + extraCount);
}

} // namespace

int JpegMagnitudeCategory(int32_t value)
{
    const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
    // Magnitudes of 256 or more add 8 to the category of their high byte, for example 1000 >> 8 =
    // 3 gives 8 + 2 = 10.
    return magnitude < 256 ? kCategory[magnitude] : 8 + kCategory[(magnitude >> 8) & 0xFF];
}

int JpegBuildHuffmanEncoder(const uint8_t* bits, const uint8_t* values, HuffmanEncoder& encoder)
{
    // The reset leaves unlisted symbols at size 0, which PutSymbol rejects.
    encoder = HuffmanEncoder{};
    if (JpegHuffmanSymbolCount(bits) > 256)
        return JPEG_BAD_HUFFMAN_TABLE;

    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < bits[length - 1]; ++i) {
            // Codes of one length are consecutive and an all-ones code is refused, so at length 1
            // only code 0 can be assigned.
            if (code >= (uint32_t{1} << length) - 1)
                return JPEG_BAD_HUFFMAN_TABLE;
            encoder.code[values[k]] = static_cast<uint16_t>(code);
            encoder.size[values[k]] = static_cast<uint8_t>(length);
            ++code;
            ++k;
        }
        code <<= 1;
    }
    encoder.built = true;
    return 0;
}

int JpegEncodeBlock(OutputRecord& out, const HuffmanEncoder& dc, const HuffmanEncoder& ac, int16_t* dcPredictor,
                    const int16_t* block)
{
    // The predictor takes this block's DC before anything is emitted, so it has advanced even when
    // the emit fails.
    const int32_t diff = int32_t{block[0]} - *dcPredictor;
    *dcPredictor = block[0];
    int size = JpegMagnitudeCategory(diff);
    // A zero diff has category 0 and sends only the DC symbol with no extra bits.
    if (int rc = PutSymbol(out, dc, size, diff < 0 ? diff - 1 : diff, size))
        return rc;

    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int32_t v = block[kZigzag[k]];
        if (v == 0) {
            ++run;
            continue;
        }
        // Each ZRL stands for 16 zeros, so a run of 20 sends one ZRL and then symbol 4 * 16 +
        // size.
        while (run > 15) {
            if (int rc = PutSymbol(out, ac, kZrl, 0, 0))
                return rc;
            run -= 16;
        }
        size = JpegMagnitudeCategory(v);
        if (size > 15) // has no AC symbol
            return JPEG_BAD_HUFFMAN_TABLE;
        if (int rc = PutSymbol(out, ac, run * 16 + size, v < 0 ? v - 1 : v, size))
            return rc;
        run = 0;
    }
    // EOB is sent only when zeros trail the last nonzero coefficient.
    if (run > 0)
        return PutSymbol(out, ac, kEob, 0, 0);
    return 0;
}

int JpegBuildOptimalTable(const uint32_t counts[257], uint8_t bits[16], uint8_t values[256])
{
    int64_t freq[257];
    int codeSize[257] = {};
    int others[257];
    for (int i = 0; i < 257; ++i) {
        freq[i] = counts[i];
        others[i] = -1;
    }
    // Each pass merges the two least frequent live entries. On a tie the higher index wins. The
    // others chains link the members of each merged subtree so that every member's code size grows
    // by one.
    freq[256] = 1; // reserved: no real code is all ones

    for (;;) {
        int c1 = -1;
        int64_t best = 1000000000;
        for (int i = 0; i <= 256; ++i) {
            if (freq[i] != 0 && freq[i] <= best) {
                best = freq[i];
                c1 = i;
            }
        }
        int c2 = -1;
        best = 1000000000;
        for (int i = 0; i <= 256; ++i) {
            if (freq[i] != 0 && freq[i] <= best && i != c1) {
                best = freq[i];
                c2 = i;
            }
        }
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codeSize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }

    // Code sizes reach at most 256 (one slot per merge), so the table has
    // room for any depth, not only the 32 of T.81.
    int count[258] = {};
    for (int i = 0; i <= 256; ++i) {
        if (codeSize[i] > 0)
            ++count[codeSize[i]];
    }
    // Each step takes two codes from length i, makes one longer code into a code of length i - 1
    // and splits a code at the first used length j below into two at j + 1, so the code stays
    // complete.
    for (int i = 257; i > 16; --i) {
        while (count[i] > 0) {
            int j = i - 2;
            while (count[j] == 0)
                --j;
            count[i] -= 2;
            count[i - 1] += 1;
            count[j + 1] += 2;
            count[j] -= 1;
        }
    }
    // Drops the reserved entry from the longest length in use.
    int i = 16;
    while (i > 0 && count[i] == 0)
        --i;
    if (i > 0)
        count[i] -= 1;

    for (int length = 1; length <= 16; ++length)
        bits[length - 1] = static_cast<uint8_t>(count[length]);
    int n = 0;
    // Symbols are listed by code size and then by index. Entry 256 is never listed, so n counts
    // only the real symbols.
    for (int size = 1; size <= 256; ++size) {
        for (int symbol = 0; symbol < 256; ++symbol) {
            if (codeSize[symbol] == size)
                values[n++] = static_cast<uint8_t>(symbol);
        }
    }
    return n;
}

} // namespace thermjpeg
