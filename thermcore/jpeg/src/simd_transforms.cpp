/*
 * Forward and inverse 8x8 DCTs and quantization in SSE2, for blocks of 64 row-major int16 values.
 * Load and Store move a block to and from eight vectors, one row each. The accurate transforms and
 * unsigned quantization run through the shared lane templates. The fast transforms apply one
 * flow-graph pass per direction here, with transposes between the passes so that each pass works
 * on whole vectors. The paired entries run the single-block form on each block in turn.
 */
#include "simd_transforms.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <algorithm>
#include <utility>

#include "simd_idct_lanes.h"

namespace thermjpeg {
namespace {

// Rows become columns, so a pass over the eight vectors then acts along the other axis.
inline void Transpose(__m128i* r) { TransposeOf<Lanes128>(r); }

inline void Load(const int16_t* block, __m128i* v)
{
    for (int i = 0; i < 8; ++i)
        v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * i));
}

inline void Store(int16_t* block, const __m128i* v)
{
    for (int i = 0; i < 8; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * i), v[i]);
}

// (x c + 2^14) >> 15 for a constant c = K + F / 32768 (0 <= F < 32768), as
// the generic fast transforms round their products: K x plus the high half
// of 2x F, rounded by bit 15 of the low half. Exact while 2x fits 16 bits,
// which the sums of 8-bit samples and of a decoder's coefficients keep.
template <int K, int F>
inline __m128i Scale(__m128i x)
{
    static_assert(K >= 0 && K <= 2);
    const __m128i twice = _mm_add_epi16(x, x), f = _mm_set1_epi16(F);
    // For Scale<0, 23170>(100): 2x = 200, 200 x 23170 = 4634000, high half 70, low half 46480 with
    // bit 15 set, giving 71, the rounding of 100 x 0.707107.
    const __m128i fraction = _mm_add_epi16(_mm_mulhi_epi16(twice, f), _mm_srli_epi16(_mm_mullo_epi16(twice, f), 15));
    if constexpr (K == 0)
        return fraction;
    else if constexpr (K == 1)
        return _mm_add_epi16(x, fraction);
    else
        return _mm_add_epi16(_mm_slli_epi16(x, 1), fraction); // K = 2
}

// One eight-point pass of the fast forward flow graph on eight lanes, with
// the generic form's constants (0.382683, 0.541196, 0.707107, 1.306563) and
// 16-bit wrapping sums.
inline void FastForwardPass(__m128i* x)
{
    // Butterflies of mirrored inputs: the sums t0-t3 feed the even outputs, the differences t4-t7
    // the odd ones.
    const __m128i t0 = _mm_add_epi16(x[0], x[7]), t7 = _mm_sub_epi16(x[0], x[7]);
    const __m128i t1 = _mm_add_epi16(x[1], x[6]), t6 = _mm_sub_epi16(x[1], x[6]);
    const __m128i t2 = _mm_add_epi16(x[2], x[5]), t5 = _mm_sub_epi16(x[2], x[5]);
    const __m128i t3 = _mm_add_epi16(x[3], x[4]), t4 = _mm_sub_epi16(x[3], x[4]);

    const __m128i t10 = _mm_add_epi16(t0, t3), t13 = _mm_sub_epi16(t0, t3);
    const __m128i t11 = _mm_add_epi16(t1, t2), t12 = _mm_sub_epi16(t1, t2);
    const __m128i z1 = Scale<0, 23170>(_mm_add_epi16(t12, t13));

    const __m128i a = _mm_add_epi16(t4, t5), b = _mm_add_epi16(t5, t6), c = _mm_add_epi16(t6, t7);
    // 12540, 17734 and 1 + 10045 / 32768 are 0.382683, 0.541196 and 1.306563; z5 is the term
    // shared by z2 and z4.
    const __m128i z5 = Scale<0, 12540>(_mm_sub_epi16(a, c));
    const __m128i z2 = _mm_add_epi16(z5, Scale<0, 17734>(a));
    const __m128i z4 = _mm_add_epi16(z5, Scale<1, 10045>(c));
    const __m128i z3 = Scale<0, 23170>(b);
    const __m128i z11 = _mm_add_epi16(t7, z3), z13 = _mm_sub_epi16(t7, z3);

    x[0] = _mm_add_epi16(t10, t11);
    x[4] = _mm_sub_epi16(t10, t11);
    x[2] = _mm_add_epi16(t13, z1);
    x[6] = _mm_sub_epi16(t13, z1);
    x[5] = _mm_add_epi16(z13, z2);
    x[3] = _mm_sub_epi16(z13, z2);
    x[1] = _mm_add_epi16(z11, z4);
    x[7] = _mm_sub_epi16(z11, z4);
}

// One eight-point pass of the fast inverse flow graph on eight lanes, 16-bit
// wrapping sums; constants 1.414214, 1.847759, 1.082392, -2.613126.
inline void FastInversePass(__m128i* x)
{
    const __m128i a = _mm_add_epi16(x[0], x[4]), d = _mm_sub_epi16(x[0], x[4]);
    const __m128i u = _mm_add_epi16(x[2], x[6]);
    // K = 1 with 13573 is 1.414214; v is the scaled difference of x[2] and x[6] less their sum.
    const __m128i v = _mm_sub_epi16(Scale<1, 13573>(_mm_sub_epi16(x[2], x[6])), u);
    const __m128i e0 = _mm_add_epi16(a, u), e3 = _mm_sub_epi16(a, u);
    const __m128i e1 = _mm_add_epi16(d, v), e2 = _mm_sub_epi16(d, v);

    const __m128i z13 = _mm_add_epi16(x[5], x[3]), z10 = _mm_sub_epi16(x[5], x[3]);
    const __m128i z11 = _mm_add_epi16(x[1], x[7]), z12 = _mm_sub_epi16(x[1], x[7]);
    const __m128i o7 = _mm_add_epi16(z11, z13);
    const __m128i o11 = Scale<1, 13573>(_mm_sub_epi16(z11, z13));
    // K = 1 with 27779 and with 2700 give 1.847759 and 1.082392.
    const __m128i z5 = Scale<1, 27779>(_mm_add_epi16(z10, z12));
    const __m128i o10 = _mm_sub_epi16(Scale<1, 2700>(z12), z5);
    // -2.613126 z10, formed as 2.613126 (-z10).
    const __m128i o12 = _mm_add_epi16(Scale<2, 20091>(_mm_sub_epi16(_mm_setzero_si128(), z10)), z5);
    // o6, o5 and o4 each subtract or add the odd output just before them, so they must follow o7
    // in this order.
    const __m128i o6 = _mm_sub_epi16(o12, o7);
    const __m128i o5 = _mm_sub_epi16(o11, o6);
    const __m128i o4 = _mm_add_epi16(o10, o5);

    x[0] = _mm_add_epi16(e0, o7);
    x[7] = _mm_sub_epi16(e0, o7);
    x[1] = _mm_add_epi16(e1, o6);
    x[6] = _mm_sub_epi16(e1, o6);
    x[2] = _mm_add_epi16(e2, o5);
    x[5] = _mm_sub_epi16(e2, o5);
    x[4] = _mm_add_epi16(e3, o4);
    x[3] = _mm_sub_epi16(e3, o4);
}

// The accurate inverse transform of the coefficients in v into the block.
inline void IdctAccurate(__m128i* v, int16_t* block)
{
    // A block with only its DC term: the rows give 4 DC (saturated) in row
    // 0, the columns that over 2^21 with the line's bias, so two values
    // fill the block, as the full passes would.
    const __m128i ac = _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_srli_si128(v[0], 2), v[1]), _mm_or_si128(v[2], v[3])),
                                    _mm_or_si128(_mm_or_si128(v[4], v[5]), _mm_or_si128(v[6], v[7])));
    // Shifting row 0 right by two bytes drops the DC lane, so the OR of all other lanes is zero
    // exactly when every byte compares equal and the mask is 0xFFFF.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(ac, _mm_setzero_si128())) == 0xFFFF) {
        const int16_t dc = static_cast<int16_t>(_mm_cvtsi128_si32(v[0]));
        // The DC term is lane 0 of row 0; 4 x DC is clamped to the 16-bit range.
        const int32_t r = std::clamp(4 * int32_t{dc}, -32768, 32767);
        auto sample = [&](int32_t bias) {
            // 16384 r plus the bias over 2^19, plus 128, clamped to 0-255; 16384 x 32767 still
            // fits 32 bits.
            return static_cast<int16_t>(std::clamp(((16384 * r + bias) >> 19) + 128, 0, 255));
        };
        // The biases differ by one: for DC = 4, r = 16 and 16384 r = 2^18, so up gives 2^19 >> 19
        // = 1, sample 129, and down gives 0, sample 128.
        const __m128i up = _mm_set1_epi16(sample(1 << 18)), down = _mm_set1_epi16(sample((1 << 18) - 1));
        // DcLineRoundsUp decides, row by row, which of the two values a row takes.
        for (int i = 0; i < 8; ++i)
            v[i] = DcLineRoundsUp(i) ? up : down;
        Store(block, v);
        return;
    }
    // With any AC term present, the full passes run.
    InverseAccurateOf<Lanes128>(v);
    Store(block, v);
}

} // namespace

void JpegSse2FdctAccurate(int16_t* block)
{
    __m128i v[8];
    Load(block, v);
    ForwardAccurateOf<Lanes128>(v);
    Store(block, v);
}

void JpegSse2IdctAccurate(int16_t* block)
{
    __m128i v[8];
    Load(block, v);
    IdctAccurate(v, block);
}

// Each coefficient times its multiplier keeps only its low 16 bits before the inverse transform.
void JpegSse2DequantIdctAccurate(int16_t* block, const int16_t* multipliers)
{
    __m128i v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + 8 * i)));
    IdctAccurate(v, block);
}

void JpegSse2DequantIdctAccurate2(int16_t* a, const int16_t* multipliersA, int16_t* b, const int16_t* multipliersB)
{
    JpegSse2DequantIdctAccurate(a, multipliersA);
    JpegSse2DequantIdctAccurate(b, multipliersB);
}

void JpegSse2FdctQuantizeAccurate2(int16_t* a, const uint16_t* multipliersA, int16_t* b, const uint16_t* multipliersB)
{
    // Each block is transformed, then quantized eight coefficients at a time with its own
    // multipliers.
    for (auto [block, multipliers] : {std::pair{a, multipliersA}, std::pair{b, multipliersB}}) {
        __m128i v[8];
        Load(block, v);
        ForwardAccurateOf<Lanes128>(v);
        for (int i = 0; i < 8; ++i) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + 8 * i));
            v[i] = QuantizeUnsignedOf<Lanes128>(v[i], m);
        }
        Store(block, v);
    }
}

// After the first transpose each vector is a column, so the first pass combines along rows; the
// second transpose restores rows for the column pass, and the block is stored in row order.
void JpegMmxFdctFast(int16_t* block)
{
    __m128i v[8];
    Load(block, v);
    Transpose(v);
    FastForwardPass(v); // rows
    Transpose(v);
    FastForwardPass(v); // columns
    Store(block, v);
}

// The first pass combines rows, acting on columns; after the transpose it acts on rows, leaving
// the block transposed until the final transpose.
void JpegMmxIdctFast(int16_t* block)
{
    __m128i v[8];
    Load(block, v);
    FastInversePass(v); // columns
    Transpose(v);
    FastInversePass(v); // rows
    const __m128i shift = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    // -2048 >> 4 = -128, plus 128 gives 0; the unsigned pack clamps to 0-255 and the unpack widens
    // back to 16 bits.
    for (int i = 0; i < 8; ++i) // >> 4 with no rounding term, then + 128
        v[i] = _mm_unpacklo_epi8(_mm_packus_epi16(_mm_adds_epi16(_mm_srai_epi16(v[i], 4), shift), zero), zero);
    Transpose(v);
    Store(block, v);
}

// The high half of 4c times m, plus one and halved, is c m / 2^15 rounded: c = 100, m = 16384
// gives 400 x 16384 >> 16 = 100, then 101 >> 1 = 50.
void JpegMmxQuantize(int16_t* block, const uint16_t* multipliers)
{
    const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    const __m128i up = _mm_set1_epi16(0x6000), down = _mm_set1_epi16(static_cast<int16_t>(0xC000));
    const __m128i back = _mm_set1_epi16(static_cast<int16_t>(0xE000)), one = _mm_set1_epi16(1);
    for (int i = 0; i < 64; i += 8) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + i));
        // Clamp to -8192..8191 with wrapping and unsigned-saturating adds.
        c = _mm_add_epi16(_mm_subs_epu16(_mm_adds_epu16(_mm_add_epi16(c, bias), up), down), back);
        // The clamp keeps 4c within 16 bits: 4 x 8191 = 32764.
        c = _mm_srai_epi16(_mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(c, 2), m), one), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), c);
    }
}

// Each row of eight coefficients goes through the shared unsigned quantization with its
// multipliers.
void JpegSse2QuantizeUnsigned(int16_t* block, const uint16_t* multipliers)
{
    for (int i = 0; i < 64; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), QuantizeUnsignedOf<Lanes128>(c, m));
    }
}

void JpegSse2Dequantize(int16_t* block, const int32_t* table)
{
    for (int i = 0; i < 64; i += 8) {
        // The low 16 bits of each multiplier, sign-extended so that the
        // saturating pack keeps them.
        const __m128i m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i));
        // 0x0001FFFF keeps its low half 0xFFFF as -1, which the pack passes, rather than 131071
        // saturating to 32767.
        const __m128i m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i + 4));
        const __m128i m = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(m0, 16), 16),
                                          _mm_srai_epi32(_mm_slli_epi32(m1, 16), 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        // The product keeps its low 16 bits.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), _mm_mullo_epi16(c, m));
    }
}

} // namespace thermjpeg

#endif
