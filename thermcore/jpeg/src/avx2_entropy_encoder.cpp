// The block encoder over 256-bit vectors: the magnitudes of the 64
// coefficients and their extra bits are made for the whole block at once
// (two rows a vector), and with them the zig-zag mask of the non-zero ones;
// the symbols then go through the shared words path (entropy_words.h). The
// bytes are those of the other block encoders. Compiled for AVX2 and BMI2
// function by function; installed only where JpegHaveAvx2Bmi2 says so.
#include "avx2_entropy_encoder.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "simd_entropy_encoder.h"

namespace thermjpeg {

bool JpegHaveAvx2Bmi2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"); }

} // namespace thermjpeg

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif

#include "entropy_words.h"

namespace thermjpeg {
namespace {

int EncodeBlockInWords(OutputRecord& out, const HuffmanEncoder& dc, const HuffmanEncoder& ac, int16_t* dcPredictor,
                       const int16_t* block)
{
    // In natural order: |v| and the extra bits, |v| with its bits below the
    // top one complemented for a negative v (the low bits of v - 1).
    alignas(32) uint16_t magnitude[64];
    alignas(32) uint16_t bits[64];
    __m256i zeros[4];
    for (int i = 0; i < 4; ++i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 16 * i));
        const __m256i a = _mm256_abs_epi16(v); // -32768 gives 32768
        __m256i below = _mm256_or_si256(a, _mm256_srli_epi16(a, 1));
        below = _mm256_or_si256(below, _mm256_srli_epi16(below, 2));
        below = _mm256_or_si256(below, _mm256_srli_epi16(below, 4));
        below = _mm256_or_si256(below, _mm256_srli_epi16(below, 8)); // every bit up to the top one
        const __m256i b = _mm256_xor_si256(a, _mm256_and_si256(_mm256_srai_epi16(v, 15), below));
        _mm256_store_si256(reinterpret_cast<__m256i*>(magnitude + 16 * i), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(bits + 16 * i), b);
        zeros[i] = _mm256_cmpeq_epi16(v, _mm256_setzero_si256());
    }
    // The zero columns of each row as a byte: packing rows 0 and 1 (one
    // vector) with rows 2 and 3 gives the bytes of rows 0, 2, 1, 3.
    const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(zeros[0], zeros[1])));
    const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(zeros[2], zeros[3])));
    const auto& rows = kZigzagBits.bits;
    const uint64_t nonZero = (rows[0][low & 0xFF] | rows[2][(low >> 8) & 0xFF] | rows[1][(low >> 16) & 0xFF] |
                              rows[3][low >> 24] | rows[4][high & 0xFF] | rows[6][(high >> 8) & 0xFF] |
                              rows[5][(high >> 16) & 0xFF] | rows[7][high >> 24]) &
                             ~uint64_t{1};
    _mm256_zeroupper();
    return EncodeWords(out, dc, ac, dcPredictor, block[0], nonZero, [&](unsigned at) {
        return Magnitude{NonZeroCategory(magnitude[at]), 0, bits[at]};
    });
}

} // namespace

int JpegAvx2EncodeBlock(OutputRecord& out, const HuffmanEncoder& dc, const HuffmanEncoder& ac, int16_t* dcPredictor,
                        const int16_t* block)
{
    if (out.end - out.current > kBlockRoom) [[likely]]
        return EncodeBlockInWords(out, dc, ac, dcPredictor, block);
    return JpegMmxEncodeBlock(out, dc, ac, dcPredictor, block);
}

} // namespace thermjpeg

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace thermjpeg {
bool JpegHaveAvx2Bmi2() { return false; }
} // namespace thermjpeg

#endif
