// The three-byte converters' steps are shared with the AVX2 forms
// (simd_sample_lanes.h); each writes exactly the samples of the generic
// converters.
#include "simd_sample_converters.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include "simd_sample_lanes.h"

namespace thermjpeg {
namespace {

using Planes = PlanesOf<Lanes128>;
using Rgb8 = Rgb8Of<Lanes128>;
using EvenOdd = EvenOddOf<Lanes128>;

// Sixteen bytes from any alignment; the converters read every pixel row through it.
inline __m128i LoadU(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Eight bytes into the low half with the upper half zeroed, so a read stops after exactly eight
// bytes.
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
// Eight 16-bit samples: one row of an 8x8 block in the MCU buffer.
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline void Accumulate(Rgb8& sums, const Rgb8& s) { AccumulateOf<Lanes128>(sums, s); }
inline __m128i Luma(const Rgb8& p) { return LumaOf<Lanes128>(p); }

// Log is log2 of the number of pixels each sum in s covers (0, 1 or 2), so the shift of 8 + Log
// and the offset 128 << Log bring the sum back to one pixel's scale; eight Cb and eight Cr go to
// the given rows.
template <int Log>
inline void Chroma(const Rgb8& s, int16_t* cb, int16_t* cr)
{
    Store(cb, ChromaBlueOf<Lanes128, Log>(s));
    Store(cr, ChromaRedOf<Lanes128, Log>(s));
}

// Reads 48 bytes from row, sixteen three-byte pixels, so the row must hold that many.
template <bool Bgr>
inline EvenOdd LoadRow16EvenOdd(const uint8_t* row)
{
    return Row16EvenOddOf<Lanes128, Bgr>(LoadU(row), LoadU(row + 16), LoadU(row + 32));
}

// Luminance of the sixteen pixels: 0-7 to left, 8-15 to right.
inline void StoreLuma16(const EvenOdd& row, int16_t* left, int16_t* right)
{
    __m128i l, r;
    Luma16Of<Lanes128>(row, l, r);
    Store(left, l);
    Store(right, r);
}

inline Rgb8 PairSums(const EvenOdd& row) { return PairSumsOf<Lanes128>(row); }

// One 8x8 block per component: luminance at mcu 0-63, Cb at 64, Cr at 128, each pixel its own
// chroma sample; rows go in pairs so that the 48 bytes of two eight-pixel rows fill three vectors.
template <bool Bgr>
void Convert1x1(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    int16_t* cb = mcu + 64;
    int16_t* cr = mcu + 128;
    for (int y = 0; y < 8; y += 2) {
        // Rows y and y + 1, 24 bytes each, read exactly.
        const uint8_t* r0 = pixels + y * stride;
        const uint8_t* r1 = r0 + stride;
        // The middle vector joins bytes 16-23 of row y with bytes 0-7 of row y + 1, and the third
        // is bytes 8-23 of row y + 1, so the vectors hold the 48 bytes as if contiguous and
        // nothing past either row is read.
        const Planes planes =
            InterleaveOf<Lanes128, 4>(LoadU(r0), _mm_unpacklo_epi64(Load8(r0 + 16), Load8(r1)), LoadU(r1 + 8));
        for (int half = 0; half < 2; ++half) {
            // After four rounds the planes hold the pair's pixels 0-15 in order: the low half is
            // row y, the high half row y + 1.
            const Rgb8 p = WidenOf<Lanes128, Bgr>(planes, half == 0);
            const int at = (y + half) * 8;
            Store(mcu + at, Luma(p));
            Chroma<0>(p, cb + at, cr + at);
        }
    }
}

// Sixteen by eight pixels: luminance in two side-by-side blocks (mcu 0 and 64, columns 0-7 and
// 8-15), Cb at 128, Cr at 192, each chroma sample summing a horizontal pair, hence Log 1.
template <bool Bgr>
void Convert2x1(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    int16_t* cb = mcu + 128;
    int16_t* cr = mcu + 192;
    for (int y = 0; y < 8; ++y) {
        const EvenOdd row = LoadRow16EvenOdd<Bgr>(pixels + y * stride);
        StoreLuma16(row, mcu + y * 8, mcu + 64 + y * 8);
        Chroma<1>(PairSums(row), cb + y * 8, cr + y * 8);
    }
}

// Sixteen by sixteen pixels: four luminance blocks at 0, 64, 128, 192 (top left, top right, bottom
// left, bottom right), Cb at 256, Cr at 320; each chroma sum covers a 2x2 box, at most 4 x 255 =
// 1020, which 16-bit lanes hold.
template <bool Bgr>
void Convert2x2(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    int16_t* cb = mcu + 256;
    int16_t* cr = mcu + 320;
    for (int cy = 0; cy < 8; ++cy) {
        Rgb8 sums{};
        for (int dy = 0; dy < 2; ++dy) {
            const int y = 2 * cy + dy;
            const EvenOdd row = LoadRow16EvenOdd<Bgr>(pixels + y * stride);
            // (y >> 3) * 128 picks the top or bottom pair of blocks: for y = 9 the left row starts
            // at 128 + 8 = 136, row 1 of the bottom left block, and its right neighbour at 200.
            int16_t* left = mcu + (y >> 3) * 128 + (y & 7) * 8;
            StoreLuma16(row, left, left + 64);
            const Rgb8 s = PairSums(row);
            // The first row's sums replace the initial value instead of being added to it.
            if (dy == 0)
                sums = s;
            else
                Accumulate(sums, s);
        }
        Chroma<2>(sums, cb + cy * 8, cr + cy * 8);
    }
}

// Eight four-byte pixels (32 bytes): the first three channels complemented
// (255 - v), the fourth minus 128.
struct Complemented8 {
    Rgb8 rgb;
    __m128i fourth;
};

// Each 32-bit lane is one pixel: shifts of 0, 8 and 16 with a byte mask isolate channels 0-2, and
// XOR with 0xFF is 255 - v on 0-255; after a 24-bit shift the top byte needs no mask.
inline Complemented8 LoadComplemented8(const uint8_t* p)
{
    const __m128i a = LoadU(p), b = LoadU(p + 16);
    const __m128i byte = _mm_set1_epi32(0xFF);
    auto channel = [&](int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, shift), byte),
                               _mm_and_si128(_mm_srli_epi32(b, shift), byte));
    };
    const __m128i ones = _mm_set1_epi16(0xFF);
    return {{_mm_xor_si128(channel(0), ones), _mm_xor_si128(channel(8), ones), _mm_xor_si128(channel(16), ones)},
            _mm_sub_epi16(_mm_packs_epi32(_mm_srli_epi32(a, 24), _mm_srli_epi32(b, 24)), _mm_set1_epi16(128))};
}

// Sums of neighbouring lanes of two vectors of eight: lanes 0-3 from lo,
// 4-7 from hi.
inline __m128i PairSums(__m128i lo, __m128i hi)
{
    // madd with ones adds neighbouring 16-bit lanes into 32 bits, and the signed pack returns four
    // sums from each input to 16 bits; pair sums of bytes, at most 510, pass unchanged.
    const __m128i one = _mm_set1_epi16(1);
    return _mm_packs_epi32(_mm_madd_epi16(lo, one), _mm_madd_epi16(hi, one));
}

// Complemented R G B plus a fourth channel, H x V pixels per chroma sample.
template <int H, int V>
void ConvertComplemented(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    // n luminance blocks come first, then Cb, Cr and n blocks of the fourth channel laid out like
    // the luminance; each eight pixels of a row take 32 bytes.
    constexpr int n = H * V;
    int16_t* cb = mcu + n * 64;
    int16_t* cr = cb + 64;
    int16_t* fourth = cr + 64;
    for (int cy = 0; cy < 8; ++cy) {
        Rgb8 sums{};
        for (int dy = 0; dy < V; ++dy) {
            const int y = cy * V + dy;
            Complemented8 half[H];
            for (int hx = 0; hx < H; ++hx) {
                half[hx] = LoadComplemented8(pixels + y * stride + hx * 32);
                // For H = 2, V = 2, y = 10 and hx = 1: ((1 * 2) + 1) * 64 + 2 * 8 = 208, row 2 of
                // the bottom right block.
                const int at = ((y >> 3) * H + hx) * 64 + (y & 7) * 8;
                Store(mcu + at, Luma(half[hx].rgb));
                Store(fourth + at, half[hx].fourth);
            }
            Rgb8 s;
            // With H == 1 each pixel is its own horizontal sample; with H == 2 the two halves'
            // pair sums fill lanes 0-3 and 4-7, the eight chroma columns of sixteen pixels.
            if constexpr (H == 1)
                s = half[0].rgb;
            else
                s = {PairSums(half[0].rgb.r, half[1].rgb.r), PairSums(half[0].rgb.g, half[1].rgb.g),
                     PairSums(half[0].rgb.b, half[1].rgb.b)};
            if (dy == 0)
                sums = s;
            else
                Accumulate(sums, s);
        }
        // log2 of pixels per chroma sample: 1, 2 or 4 pixels give 0, 1 or 2.
        constexpr int log = n == 4 ? 2 : n == 2 ? 1 : 0;
        Chroma<log>(sums, cb + cy * 8, cr + cy * 8);
    }
}

} // namespace

// Each row's eight bytes are zero-extended to 16 bits and moved from 0-255 to -128-127.
void JpegMmxSamplesGray(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    const __m128i zero = _mm_setzero_si128(), shift = _mm_set1_epi16(128);
    for (int y = 0; y < 8; ++y)
        Store(mcu + y * 8, _mm_sub_epi16(_mm_unpacklo_epi8(Load8(pixels + y * stride), zero), shift));
}

void JpegMmxSamplesRgb(const uint8_t* p, ptrdiff_t s, int16_t* m) { Convert1x1<false>(p, s, m); }
void JpegMmxSamplesBgr(const uint8_t* p, ptrdiff_t s, int16_t* m) { Convert1x1<true>(p, s, m); }
void JpegMmxSamplesRgbH2V1(const uint8_t* p, ptrdiff_t s, int16_t* m) { Convert2x1<false>(p, s, m); }
void JpegMmxSamplesBgrH2V1(const uint8_t* p, ptrdiff_t s, int16_t* m) { Convert2x1<true>(p, s, m); }
void JpegMmxSamplesRgbH2V2(const uint8_t* p, ptrdiff_t s, int16_t* m) { Convert2x2<false>(p, s, m); }
void JpegMmxSamplesBgrH2V2(const uint8_t* p, ptrdiff_t s, int16_t* m) { Convert2x2<true>(p, s, m); }

void JpegMmxSamplesInvRgbA(const uint8_t* p, ptrdiff_t s, int16_t* m) { ConvertComplemented<1, 1>(p, s, m); }
void JpegMmxSamplesInvRgbAH2V1(const uint8_t* p, ptrdiff_t s, int16_t* m) { ConvertComplemented<2, 1>(p, s, m); }
void JpegMmxSamplesInvRgbAH2V2(const uint8_t* p, ptrdiff_t s, int16_t* m) { ConvertComplemented<2, 2>(p, s, m); }

// Rows of 32 bytes, sixteen pixels as Y Cb Y Cr repeating: even bytes give the two luminance
// blocks at mcu 0 and 64, odd bytes alternate Cb and Cr, eight of each per row at 128 and 192.
void JpegSseSamplesYcbycr(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu)
{
    const __m128i low = _mm_set1_epi16(0xFF), low32 = _mm_set1_epi32(0xFFFF), shift = _mm_set1_epi16(128);
    for (int y = 0; y < 8; ++y) {
        const uint8_t* row = pixels + y * stride;
        const __m128i a = LoadU(row), b = LoadU(row + 16);
        Store(mcu + y * 8, _mm_sub_epi16(_mm_and_si128(a, low), shift));
        Store(mcu + 64 + y * 8, _mm_sub_epi16(_mm_and_si128(b, low), shift));
        // Odd bytes: Cb, Cr, Cb, Cr, ... in 16-bit lanes.
        const __m128i ca = _mm_srli_epi16(a, 8), cbr = _mm_srli_epi16(b, 8);
        // Masking the low 16 bits of each 32-bit lane keeps Cb, the 16-bit shift keeps Cr; values
        // under 256 pass the signed pack unchanged.
        const __m128i cb = _mm_packs_epi32(_mm_and_si128(ca, low32), _mm_and_si128(cbr, low32));
        const __m128i cr = _mm_packs_epi32(_mm_srli_epi32(ca, 16), _mm_srli_epi32(cbr, 16));
        Store(mcu + 128 + y * 8, _mm_sub_epi16(cb, shift));
        Store(mcu + 192 + y * 8, _mm_sub_epi16(cr, shift));
    }
}

} // namespace thermjpeg

#endif
