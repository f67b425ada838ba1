// The accurate 8x8 inverse DCT written once over a width of vector lanes:
// Lanes128 (SSE2, one block) here, and a 256-bit form in
// avx2_transforms.cpp that runs two blocks side by side, one in each
// 128-bit half. Every operation used works within 128-bit halves, so each
// half computes exactly what the 128-bit form computes for its block.
//
// Everything here has internal linkage: each file that includes this header
// gets its own copy, compiled for that file's instruction set.
#ifndef THERMJPEG_SIMD_IDCT_LANES_H
#define THERMJPEG_SIMD_IDCT_LANES_H

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstdint>

namespace thermjpeg {
namespace {

// sqrt(8) D[u][x] x 16384, rounded: row u of the DCT matrix.
constexpr int16_t kDct[8][8] = {
    {16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384},
    {22725, 19266, 12873, 4520, -4520, -12873, -19266, -22725},
    {21407, 8867, -8867, -21407, -21407, -8867, 8867, 21407},
    {19266, -4520, -22725, -12873, 12873, 22725, 4520, -19266},
    {16384, -16384, -16384, 16384, 16384, -16384, -16384, 16384},
    {12873, -22725, 4520, 19266, -19266, -4520, 22725, -12873},
    {8867, -21407, 21407, -8867, -8867, 21407, -21407, 8867},
    {4520, -12873, 19266, -22725, 22725, -19266, 12873, -4520},
};

struct Lanes128 {
    using V = __m128i;
    static V Set32(int32_t x) { return _mm_set1_epi32(x); }
    static V Set16(int16_t x) { return _mm_set1_epi16(x); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    template <int N>
    static V Srai32(V a) { return _mm_srai_epi32(a, N); }
    static V Packs32(V a, V b) { return _mm_packs_epi32(a, b); }
    static V Adds16(V a, V b) { return _mm_adds_epi16(a, b); }
    static V Subs16(V a, V b) { return _mm_subs_epi16(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V AvgU16(V a, V b) { return _mm_avg_epu16(a, b); }
    static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    template <int N>
    static V Slli16(V a) { return _mm_slli_epi16(a, N); }
    template <int N>
    static V Srli16(V a) { return _mm_srli_epi16(a, N); }
    template <int N>
    static V Srai16(V a) { return _mm_srai_epi16(a, N); }
    static V Packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V Lo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V Hi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int Imm>
    static V Shuffle32(V a) { return _mm_shuffle_epi32(a, Imm); }
    // A vector the compiler treats as unknown (see simd_opaque.h).
    static V Opaque(V v)
    {
        asm("" : "+x"(v));
        return v;
    }
    static V Lo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V Hi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V Lo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V Hi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V Lo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V Hi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
};

// A multiply-add operand: the pair (a, b) in every 32-bit lane.
template <class L>
inline typename L::V PairOf(int16_t a, int16_t b)
{
    return L::Set32(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16) |
                                         static_cast<uint16_t>(a)));
}

// Two vectors of 16-bit lanes, interleaved in pairs for multiply-add.
template <class L>
struct InterleavedOf {
    typename L::V lo, hi;
    InterleavedOf(typename L::V a, typename L::V b) : lo(L::Lo16(a, b)), hi(L::Hi16(a, b)) {}
};

// a0 x p + a1 x q in 32-bit lanes, lower and upper four lanes.
template <class L>
struct Sum32Of {
    typename L::V lo, hi;
};

template <class L>
inline Sum32Of<L> MulAdd2Of(const InterleavedOf<L>& p, typename L::V cp, const InterleavedOf<L>& q,
                            typename L::V cq)
{
    return {L::Add32(L::Madd(p.lo, cp), L::Madd(q.lo, cq)), L::Add32(L::Madd(p.hi, cp), L::Madd(q.hi, cq))};
}

template <class L, int Shift>
inline typename L::V DescaleOf(typename L::V lo, typename L::V hi, typename L::V bias)
{
    return L::Packs32(L::template Srai32<Shift>(L::Add32(lo, bias)), L::template Srai32<Shift>(L::Add32(hi, bias)));
}

template <class L>
inline void TransposeOf(typename L::V* r)
{
    using V = typename L::V;
    const V a0 = L::Lo16(r[0], r[1]), a1 = L::Hi16(r[0], r[1]);
    const V a2 = L::Lo16(r[2], r[3]), a3 = L::Hi16(r[2], r[3]);
    const V a4 = L::Lo16(r[4], r[5]), a5 = L::Hi16(r[4], r[5]);
    const V a6 = L::Lo16(r[6], r[7]), a7 = L::Hi16(r[6], r[7]);
    const V b0 = L::Lo32(a0, a2), b1 = L::Hi32(a0, a2);
    const V b2 = L::Lo32(a1, a3), b3 = L::Hi32(a1, a3);
    const V b4 = L::Lo32(a4, a6), b5 = L::Hi32(a4, a6);
    const V b6 = L::Lo32(a5, a7), b7 = L::Hi32(a5, a7);
    r[0] = L::Lo64(b0, b4), r[1] = L::Hi64(b0, b4);
    r[2] = L::Lo64(b1, b5), r[3] = L::Hi64(b1, b5);
    r[4] = L::Lo64(b2, b6), r[5] = L::Hi64(b2, b6);
    r[6] = L::Lo64(b3, b7), r[7] = L::Hi64(b3, b7);
}

// Forward eight-point pass down the lanes: out[u] = sum_x K[u][x] in[x],
// then (+ 2^(Shift-1)) >> Shift.
template <class L, int Shift>
inline void ForwardPassOf(typename L::V* v)
{
    using V = typename L::V;
    using Interleaved = InterleavedOf<L>;
    const V s0 = L::Adds16(v[0], v[7]), d0 = L::Subs16(v[0], v[7]);
    const V s1 = L::Adds16(v[1], v[6]), d1 = L::Subs16(v[1], v[6]);
    const V s2 = L::Adds16(v[2], v[5]), d2 = L::Subs16(v[2], v[5]);
    const V s3 = L::Adds16(v[3], v[4]), d3 = L::Subs16(v[3], v[4]);
    const Interleaved d01(d0, d1), d23(d2, d3);
    const V bias = L::Set32(1 << (Shift - 1));
    for (int u = 1; u < 8; u += 2) {
        const int16_t* k = kDct[u];
        const Sum32Of<L> sum = MulAdd2Of<L>(d01, PairOf<L>(k[0], k[1]), d23, PairOf<L>(k[2], k[3]));
        v[u] = DescaleOf<L, Shift>(sum.lo, sum.hi, bias);
    }
    // The even lines from e0 = s0 + s3, e1 = s1 + s2, t13 = s0 - s3 and
    // t12 = s1 - s2, each within 16 bits for transformed 8-bit samples
    // (every first-pass line stays within 8192 in magnitude): line 0 is
    // 16384 (e0 + e1), line 4 16384 (e0 - e1), lines 2 and 6 rotate
    // (t13, t12) by (21407, 8867) and (8867, -21407), the same sums as the
    // matrix rows.
    const V e0 = L::Adds16(s0, s3), e1 = L::Adds16(s1, s2);
    const V t13 = L::Subs16(s0, s3), t12 = L::Subs16(s1, s2);
    const Interleaved t(t13, t12);
    auto rotate = [&](int16_t a, int16_t b) {
        const V c = PairOf<L>(a, b);
        return DescaleOf<L, Shift>(L::Madd(t.lo, c), L::Madd(t.hi, c), bias);
    };
    v[2] = rotate(kDct[2][0], kDct[2][1]);
    v[6] = rotate(kDct[6][0], kDct[6][1]);
    if constexpr (Shift == 11) {
        // (16384 e + 2^10) >> 11 is 8 e: 16 bits suffice.
        v[0] = L::template Slli16<3>(L::Adds16(e0, e1));
        v[4] = L::template Slli16<3>(L::Subs16(e0, e1));
    } else {
        // (16384 (e0 +- e1) + 2^19) >> 20 is (h + 16) >> 5 with h the floor
        // of (e0 +- e1) / 2, which the unsigned rounding average gives
        // exactly in 16 bits: on e + 32768, complemented for the sum (a
        // ceiling of complements is the complement of a floor), and with
        // -e1 - 1 for the difference (the ceiling of (d - 1) / 2 is the floor
        // of d / 2). The sums of transformed 8-bit samples keep h + 16
        // within 16 bits.
        static_assert(Shift == 20);
        const V e1c = L::Xor(e1, L::Set16(0x7FFF));
        const V sumAverage = L::AvgU16(L::Xor(e0, L::Set16(0x7FFF)), e1c);
        const V differenceAverage = L::AvgU16(L::Xor(e0, L::Set16(-0x8000)), e1c);
        // h = 0x7FFF - sumAverage and differenceAverage - 0x8000, modulo 2^16.
        const V sumBase = L::Set16(static_cast<int16_t>(std::uint16_t{0x7FFF + 16})); // wraps
        v[0] = L::template Srai16<5>(L::Sub16(sumBase, sumAverage));
        v[4] = L::template Srai16<5>(L::Add16(differenceAverage, L::Set16(-0x8000 + 16)));
    }
}

// The accurate forward transform of sample rows v (one block, or one block
// per 128-bit half), in place: the columns give 8 sqrt(8) times the 1-D
// transform, the rows the 2-D transform.
template <class L>
inline void ForwardAccurateOf(typename L::V* v)
{
    ForwardPassOf<L, 11>(v);
    TransposeOf<L>(v);
    ForwardPassOf<L, 20>(v);
    TransposeOf<L>(v);
}

// The processor sets' quantiser of accurate coefficients, (c m + 2^14) >>
// 15 from the high half of (8 c) x (m / 2): the generic result for
// coefficients within -4096..4095 and even multipliers; an odd multiplier
// loses its lowest bit.
template <class L>
inline typename L::V QuantizeUnsignedOf(typename L::V c, typename L::V m)
{
    const typename L::V p = L::MulHi16(L::template Slli16<3>(c), L::template Srli16<1>(m));
    return L::template Srai16<1>(L::Add16(p, L::Set16(1)));
}

// Inverse eight-point pass down the lanes: out[x] = sum_u K[u][x] in[u];
// the result of line x is (sum + bias[x]) >> Shift. The biases differ by 0
// or 1: the smallest goes into the even products once, the lines above it
// get their 1 after.
template <class L, int Shift>
inline void InversePassOf(typename L::V* v, const int32_t* bias)
{
    using V = typename L::V;
    using Interleaved = InterleavedOf<L>;
    using Sum32 = Sum32Of<L>;
    const Interleaved f04(v[0], v[4]), f26(v[2], v[6]), f13(v[1], v[3]), f57(v[5], v[7]);
    // The even sums of lines 0-3 from four products: 16384 (x0 + x4) and
    // 16384 (x0 - x4), c = 21407 x2 + 8867 x6 and d = 8867 x2 - 21407 x6
    // (the matrix rows 0, 4, 2 and 6): lines a + c, b + d, b - d, a - c.
    auto product = [](const Interleaved& f, V pair) { return Sum32{L::Madd(f.lo, pair), L::Madd(f.hi, pair)}; };
    auto add = [](const Sum32& p, const Sum32& q) { return Sum32{L::Add32(p.lo, q.lo), L::Add32(p.hi, q.hi)}; };
    auto sub = [](const Sum32& p, const Sum32& q) { return Sum32{L::Sub32(p.lo, q.lo), L::Sub32(p.hi, q.hi)}; };
    int32_t base = bias[0];
    for (int x = 1; x < 8; ++x)
        base = bias[x] < base ? bias[x] : base;
    const V baseBias = L::Set32(base);
    Sum32 a = product(f04, PairOf<L>(kDct[0][0], kDct[4][0])), b = product(f04, PairOf<L>(kDct[0][1], kDct[4][1]));
    a = {L::Add32(a.lo, baseBias), L::Add32(a.hi, baseBias)};
    b = {L::Add32(b.lo, baseBias), L::Add32(b.hi, baseBias)};
    const Sum32 c = product(f26, PairOf<L>(kDct[2][0], kDct[6][0])), d = product(f26, PairOf<L>(kDct[2][1], kDct[6][1]));
    const Sum32 evens[4] = {add(a, c), add(b, d), sub(b, d), sub(a, c)};
    auto descale = [&](const Sum32& sum, int x) {
        if (bias[x] == base)
            return L::Packs32(L::template Srai32<Shift>(sum.lo), L::template Srai32<Shift>(sum.hi));
        return DescaleOf<L, Shift>(sum.lo, sum.hi, L::Set32(bias[x] - base));
    };
    V out[8];
    for (int x = 0; x < 4; ++x) {
        const Sum32 odd =
            MulAdd2Of<L>(f13, PairOf<L>(kDct[1][x], kDct[3][x]), f57, PairOf<L>(kDct[5][x], kDct[7][x]));
        out[x] = descale(add(evens[x], odd), x);
        out[7 - x] = descale(sub(evens[x], odd), 7 - x);
    }
    for (int i = 0; i < 8; ++i)
        v[i] = out[i];
}

// The accurate inverse transform of coefficient rows v (one block, or one
// block per 128-bit half) into sample rows 0..255, for blocks with any AC
// term (a block of only its DC term takes the shortcut of its caller).
template <class L>
inline void InverseAccurateOf(typename L::V* v)
{
    static constexpr int32_t kRowBias[8] = {2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048};
    // An exact half rounds up on lines 0, 1 and 5 and down on the others.
    static constexpr int32_t kColumnBias[8] = {1 << 18,       1 << 18,       (1 << 18) - 1, (1 << 18) - 1,
                                               (1 << 18) - 1, 1 << 18,       (1 << 18) - 1, (1 << 18) - 1};
    TransposeOf<L>(v);
    InversePassOf<L, 12>(v, kRowBias);
    TransposeOf<L>(v);
    InversePassOf<L, 19>(v, kColumnBias);
    const typename L::V shift = L::Set16(128), zero = L::Zero();
    for (int i = 0; i < 8; ++i)
        v[i] = L::Lo8(L::Packus16(L::Adds16(v[i], shift), zero), zero);
}

// The bias of the DC-only shortcut's line i: an exact half rounds up on
// lines 0, 1 and 5, down on the others.
inline bool DcLineRoundsUp(int line) { return line == 0 || line == 1 || line == 5; }

} // namespace
} // namespace thermjpeg

#endif

#endif
