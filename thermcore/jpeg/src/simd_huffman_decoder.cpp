/*
 * Decodes one baseline block by clearing its 64 coefficients with vector stores and then handing
 * it to DecodeBlockCommon; the two full forms differ only in the wide argument, while the DC form
 * clears nothing and passes false first.
 */
#include "simd_huffman_decoder.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include "baseline_block_decoder.h"

namespace thermjpeg {
namespace {

template <bool kWide>
int DecodeBlock(BitReader& r, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int32_t* dcPredictor,
                int16_t* block)
{
    const __m128i zero = _mm_setzero_si128();
    // Eight stores of eight 16-bit lanes cover all 64 coefficients, so block must offer 128
    // writable bytes.
    for (int i = 0; i < 64; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), zero);
    return DecodeBlockCommon<true, kWide>(r, dc, ac, dcPredictor, block);
}

} // namespace

int JpegMmxDecodeBlock(BitReader& r, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int32_t* dcPredictor,
                       int16_t* block)
{
    return DecodeBlock<false>(r, dc, ac, dcPredictor, block);
}

int JpegMmxDecodeBlockWide(BitReader& r, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int32_t* dcPredictor,
                           int16_t* block)
{
    return DecodeBlock<true>(r, dc, ac, dcPredictor, block);
}

int JpegMmxDecodeBlockDc(BitReader& r, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int32_t* dcPredictor,
                         int16_t* dcOut)
{
    // dcOut may be null here, so it is never cleared.
    return DecodeBlockCommon<false, true>(r, dc, ac, dcPredictor, dcOut);
}

} // namespace thermjpeg

#endif
