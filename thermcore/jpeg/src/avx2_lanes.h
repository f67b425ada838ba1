// The 256-bit lane set of the shared lane forms (simd_idct_lanes.h,
// simd_sample_lanes.h): every operation works within the two 128-bit halves,
// so each half computes what the 128-bit form computes. Include it only
// inside a file's AVX2 target region (its target pragmas).
#ifndef THERMJPEG_AVX2_LANES_H
#define THERMJPEG_AVX2_LANES_H

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

namespace thermjpeg {
namespace {

// Only static members and no state: the shared lane forms take it as a template parameter, so one
// source gives the 256-bit kernels.
struct Lanes256 {
    using V = __m256i;
    static V Set32(int32_t x) { return _mm256_set1_epi32(x); }
    static V Set16(int16_t x) { return _mm256_set1_epi16(x); }
    static V Zero() { return _mm256_setzero_si256(); }
    // Signed 16-bit products summed in adjacent pairs into 32-bit lanes: pairs (3, 4) and (5, 6)
    // give 3*5 + 4*6 = 39.
    static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    template <int N>
    static V Srai32(V a) { return _mm256_srai_epi32(a, N); }
    // Saturates to 16 bits and packs per half, so the lower half holds a's lower four lanes then
    // b's lower four.
    static V Packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
    // Saturating, unlike Add16 and Sub16, which wrap: 32767 + 1 gives 32767 here and -32768 there.
    static V Adds16(V a, V b) { return _mm256_adds_epi16(a, b); }
    static V Subs16(V a, V b) { return _mm256_subs_epi16(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V AvgU16(V a, V b) { return _mm256_avg_epu16(a, b); }
    // High 16 bits of the signed 32-bit product: 16384 times 4 is 65536, giving 1.
    static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    template <int N>
    static V Slli16(V a) { return _mm256_slli_epi16(a, N); }
    template <int N>
    static V Srli16(V a) { return _mm256_srli_epi16(a, N); }
    template <int N>
    static V Srai16(V a) { return _mm256_srai_epi16(a, N); }
    static V Packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V Lo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V Hi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int Imm>
    static V Shuffle32(V a) { return _mm256_shuffle_epi32(a, Imm); }
    // Emits no instruction, but the compiler must treat v as changed, so it cannot fold or
    // recompute the value across this point.
    static V Opaque(V v)
    {
        asm("" : "+x"(v));
        return v;
    }
    static V Lo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V Hi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V Lo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V Hi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V Lo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V Hi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
};

} // namespace
} // namespace thermjpeg

#endif

#endif
