// The three-byte-pixel sample converters' steps written once over a width of
// vector lanes: Lanes128 (SSE2) and Lanes256 (AVX2, avx2_lanes.h), whose
// every operation works within 128-bit halves. A 256-bit kernel gives each
// half the pixels of another row, so each half computes what the 128-bit
// kernel computes for its row, and the samples are the same.
//
// Sixteen three-byte pixels (48 bytes) are split into their three channels
// by four rounds of a byte interleave: each round moves the byte at
// position p to 2p mod 47, so four rounds move it to 16p mod 47, which is
// (p mod 3) x 16 + p / 3, the planar position. After three rounds the
// vectors hold the channels of the even pixels and of the odd ones, eight
// bytes each (the fourth round would interleave those): subsampling
// converters widen them from there. The channels then meet their
// coefficients in 32-bit multiply-adds, with the same offsets and shifts as
// the generic converters, so every sample is the same.
//
// Everything here has internal linkage: each file that includes this header
// gets its own copy, compiled for that file's instruction set.
#ifndef THERMJPEG_SIMD_SAMPLE_LANES_H
#define THERMJPEG_SIMD_SAMPLE_LANES_H

#if defined(__x86_64__)

#include <cstdint>

#include "simd_idct_lanes.h"

namespace thermjpeg {
namespace {

template <class L>
struct PlanesOf {
    typename L::V c0, c1, c2; // 16 bytes of each channel, in pixel order
};

template <class L, int Rounds>
inline PlanesOf<L> InterleaveOf(typename L::V a, typename L::V b, typename L::V c)
{
    for (int round = 0; round < Rounds; ++round) {
        // Low a with high b, high a with low c, low b with high c: b with
        // its halves swapped serves two of them; the upper eight bytes of a
        // come down by a copying shuffle, where a byte shift would first
        // need a register copy.
        const typename L::V swappedB = L::template Shuffle32<0x4E>(b);
        const typename L::V na = L::Lo8(a, swappedB);
        const typename L::V nb = L::Lo8(L::template Shuffle32<0xEE>(a), c);
        const typename L::V nc = L::Hi8(swappedB, c);
        a = na, b = nb, c = nc;
    }
    return {a, b, c};
}

// Channel values of eight pixels in 16-bit lanes (R, G, B order).
template <class L>
struct Rgb8Of {
    typename L::V r, g, b;
};

template <class L>
inline void AccumulateOf(Rgb8Of<L>& sums, const Rgb8Of<L>& s)
{
    sums.r = L::Add16(sums.r, s.r);
    sums.g = L::Add16(sums.g, s.g);
    sums.b = L::Add16(sums.b, s.b);
}

// (cr R + cg G + cb B + offset) >> Shift for eight pixels.
template <class L, int Shift>
inline typename L::V DotOf(const Rgb8Of<L>& p, int cr, int cg, int cb, int offset)
{
    const typename L::V one = L::Set16(1);
    const typename L::V rg = PairOf<L>(static_cast<int16_t>(cr), static_cast<int16_t>(cg));
    const typename L::V bo = PairOf<L>(static_cast<int16_t>(cb), static_cast<int16_t>(offset));
    const typename L::V lo = L::Add32(L::Madd(L::Lo16(p.r, p.g), rg), L::Madd(L::Lo16(p.b, one), bo));
    const typename L::V hi = L::Add32(L::Madd(L::Hi16(p.r, p.g), rg), L::Madd(L::Hi16(p.b, one), bo));
    return L::Packs32(L::template Srai32<Shift>(lo), L::template Srai32<Shift>(hi));
}

// 77 R + 150 G + 29 B is at most 256 x 255, so it is exact in 16-bit
// lanes taken as unsigned; minus 32640 it lies within the signed range.
template <class L>
inline typename L::V LumaOf(const Rgb8Of<L>& p)
{
    const typename L::V sum = L::Add16(L::Add16(L::MulLo16(p.r, L::Opaque(L::Set16(77))),
                                                L::MulLo16(p.g, L::Opaque(L::Set16(150)))),
                                       L::MulLo16(p.b, L::Opaque(L::Set16(29))));
    return L::template Srai16<8>(L::Sub16(sum, L::Set16(32640)));
}

// Cb and Cr of sums over boxes of 2^Log pixels.
template <class L, int Log>
inline typename L::V ChromaBlueOf(const Rgb8Of<L>& s)
{
    return DotOf<L, 8 + Log>(s, -43, -85, 128, 128 << Log);
}

template <class L, int Log>
inline typename L::V ChromaRedOf(const Rgb8Of<L>& s)
{
    return DotOf<L, 8 + Log>(s, 128, -107, -21, 128 << Log);
}

// The channels of a plane set in R, G, B order: Bgr swaps the first and
// the third. Low: pixels 0-7, else 8-15, widened to 16 bits.
template <class L, bool Bgr>
inline Rgb8Of<L> WidenOf(const PlanesOf<L>& p, bool low)
{
    const typename L::V zero = L::Zero();
    auto w = [&](typename L::V v) { return low ? L::Lo8(v, zero) : L::Hi8(v, zero); };
    return Bgr ? Rgb8Of<L>{w(p.c2), w(p.c1), w(p.c0)} : Rgb8Of<L>{w(p.c0), w(p.c1), w(p.c2)};
}

// A row of sixteen pixels as its even and its odd pixels in 16-bit lanes
// (lane k: pixels 2k and 2k + 1): their lumas interleave back into pixel
// order, their sums are the horizontal pairs of the subsampled chroma.
template <class L>
struct EvenOddOf {
    Rgb8Of<L> even, odd;
};

// Sixteen pixels (48 contiguous bytes, loaded as a, b, c) after three
// rounds: channels 0 and 1 of the even pixels, channel 2 of the even and 0
// of the odd ones, channels 1 and 2 of the odd ones, eight bytes each.
template <class L, bool Bgr>
inline EvenOddOf<L> Row16EvenOddOf(typename L::V a, typename L::V b, typename L::V c)
{
    const PlanesOf<L> p = InterleaveOf<L, 3>(a, b, c);
    const typename L::V zero = L::Zero();
    const typename L::V even0 = L::Lo8(p.c0, zero), even1 = L::Hi8(p.c0, zero);
    const typename L::V even2 = L::Lo8(p.c1, zero), odd0 = L::Hi8(p.c1, zero);
    const typename L::V odd1 = L::Lo8(p.c2, zero), odd2 = L::Hi8(p.c2, zero);
    if constexpr (Bgr)
        return {{even2, even1, even0}, {odd2, odd1, odd0}};
    else
        return {{even0, even1, even2}, {odd0, odd1, odd2}};
}

// Luminance of the sixteen pixels: 0-7 (first) and 8-15 (second).
template <class L>
inline void Luma16Of(const EvenOddOf<L>& row, typename L::V& left, typename L::V& right)
{
    const typename L::V even = LumaOf<L>(row.even), odd = LumaOf<L>(row.odd);
    left = L::Lo16(even, odd);
    right = L::Hi16(even, odd);
}

template <class L>
inline Rgb8Of<L> PairSumsOf(const EvenOddOf<L>& row)
{
    return {L::Add16(row.even.r, row.odd.r), L::Add16(row.even.g, row.odd.g), L::Add16(row.even.b, row.odd.b)};
}

} // namespace
} // namespace thermjpeg

#endif

#endif
