// The three-byte sample converters over 256-bit vectors: the 128-bit
// kernels' steps (simd_sample_lanes.h) with two rows side by side, one in
// each 128-bit half, so every sample is what the SSE2 kernels and the
// generic converters give. Compiled for AVX2 function by function; installed
// only where JpegHaveAvx2 says so.
#include "avx2_sample_converters.h"

#if defined(__x86_64__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "avx2_lanes.h"
#include "simd_sample_lanes.h"

namespace thermjpeg {
namespace {

using L = Lanes256;
using Rgb8 = Rgb8Of<L>;
using EvenOdd = EvenOddOf<L>;

inline __m128i LoadU(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Sixteen bytes from a in the lower half and from b in the upper.
inline __m256i Two(__m128i a, __m128i b) { return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1); }
inline __m256i Two(const uint8_t* a, const uint8_t* b) { return Two(LoadU(a), LoadU(b)); }

inline void Store(int16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Each half apart.
inline void StoreTwo(int16_t* a, int16_t* b, __m256i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm256_extracti128_si256(v, 1));
}

// Sixteen pixels of rows r0 (lower half) and r1 (upper half).
template <bool Bgr>
inline EvenOdd Rows16EvenOdd(const uint8_t* r0, const uint8_t* r1)
{
    return Row16EvenOddOf<L, Bgr>(Two(r0, r1), Two(r0 + 16, r1 + 16), Two(r0 + 32, r1 + 32));
}

template <bool Bgr>
void Convert1x1(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    int16_t* cb = mcu + 64;
    int16_t* cr = mcu + 128;
    for (int y = 0; y < 8; y += 4) {
        // Rows y and y + 1 in the lower half, y + 2 and y + 3 in the upper,
        // 24 bytes each, read exactly.
        const uint8_t* r0 = pixels + y * stride;
        const uint8_t* r1 = r0 + stride;
        const uint8_t* r2 = r1 + stride;
        const uint8_t* r3 = r2 + stride;
        const PlanesOf<L> planes =
            InterleaveOf<L, 4>(Two(r0, r2), Two(_mm_unpacklo_epi64(Load8(r0 + 16), Load8(r1)),
                                                _mm_unpacklo_epi64(Load8(r2 + 16), Load8(r3))),
                               Two(r1 + 8, r3 + 8));
        for (int half = 0; half < 2; ++half) {
            const Rgb8 p = WidenOf<L, Bgr>(planes, half == 0);
            const int at = (y + half) * 8;
            StoreTwo(mcu + at, mcu + at + 16, LumaOf<L>(p));
            StoreTwo(cb + at, cb + at + 16, ChromaBlueOf<L, 0>(p));
            StoreTwo(cr + at, cr + at + 16, ChromaRedOf<L, 0>(p));
        }
    }
}

template <bool Bgr>
void Convert2x1(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    int16_t* cb = mcu + 128;
    int16_t* cr = mcu + 192;
    for (int y = 0; y < 8; y += 2) {
        const uint8_t* r0 = pixels + y * stride;
        const EvenOdd rows = Rows16EvenOdd<Bgr>(r0, r0 + stride);
        __m256i left, right;
        Luma16Of<L>(rows, left, right);
        Store(mcu + y * 8, left); // rows y and y + 1 of the block
        Store(mcu + 64 + y * 8, right);
        const Rgb8 sums = PairSumsOf<L>(rows);
        Store(cb + y * 8, ChromaBlueOf<L, 1>(sums));
        Store(cr + y * 8, ChromaRedOf<L, 1>(sums));
    }
}

// The halves' sums: lower halves of a and b, and their upper halves.
inline __m256i FoldHalves(__m256i a, __m256i b)
{
    return _mm256_add_epi16(_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31));
}

template <bool Bgr>
void Convert2x2(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    int16_t* cb = mcu + 256;
    int16_t* cr = mcu + 320;
    for (int cy = 0; cy < 8; cy += 2) {
        // Rows 2 cy to 2 cy + 3 in two pairs; each pair's pixel sums make
        // one chroma row.
        Rgb8 pairs[2];
        for (int pair = 0; pair < 2; ++pair) {
            const int y = 2 * cy + 2 * pair;
            const uint8_t* r0 = pixels + y * stride;
            const EvenOdd rows = Rows16EvenOdd<Bgr>(r0, r0 + stride);
            __m256i left, right;
            Luma16Of<L>(rows, left, right);
            int16_t* block = mcu + (y >> 3) * 128 + (y & 7) * 8;
            Store(block, left);
            Store(block + 64, right);
            pairs[pair] = PairSumsOf<L>(rows);
        }
        const Rgb8 sums{FoldHalves(pairs[0].r, pairs[1].r), FoldHalves(pairs[0].g, pairs[1].g),
                        FoldHalves(pairs[0].b, pairs[1].b)};
        Store(cb + cy * 8, ChromaBlueOf<L, 2>(sums));
        Store(cr + cy * 8, ChromaRedOf<L, 2>(sums));
    }
}

// A converter, then the upper halves cleared for the SSE code that follows.
template <void (*Convert)(const uint8_t*, ptrdiff_t, int16_t*)>
inline void LeavingUpperClean(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    Convert(pixels, stride, mcu);
    _mm256_zeroupper();
}

} // namespace

void JpegAvx2SamplesRgb(const uint8_t* p, ptrdiff_t s, int16_t* m) { LeavingUpperClean<Convert1x1<false>>(p, s, m); }
void JpegAvx2SamplesBgr(const uint8_t* p, ptrdiff_t s, int16_t* m) { LeavingUpperClean<Convert1x1<true>>(p, s, m); }
void JpegAvx2SamplesRgbH2V1(const uint8_t* p, ptrdiff_t s, int16_t* m) { LeavingUpperClean<Convert2x1<false>>(p, s, m); }
void JpegAvx2SamplesBgrH2V1(const uint8_t* p, ptrdiff_t s, int16_t* m) { LeavingUpperClean<Convert2x1<true>>(p, s, m); }
void JpegAvx2SamplesRgbH2V2(const uint8_t* p, ptrdiff_t s, int16_t* m) { LeavingUpperClean<Convert2x2<false>>(p, s, m); }
void JpegAvx2SamplesBgrH2V2(const uint8_t* p, ptrdiff_t s, int16_t* m) { LeavingUpperClean<Convert2x2<true>>(p, s, m); }

} // namespace thermjpeg

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
