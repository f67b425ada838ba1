/*
 * Encodes the DC and AC scans of progressive JPEG one block at a time. It either writes Huffman
 * codes and bits or only counts symbols so that a table can be built. The AC first-pass and
 * refinement coders are templates run over a sink. CountingSink tallies symbols and drops bits,
 * while CodingSink writes them, so both passes take the same decisions and make the same state
 * changes. Blocks share state through the record's end-of-band run and the caller's correction-bit
 * buffer, so they must come in scan order; a run still pending after the last block stays in the
 * record.
 */
#include "progressive_kernels.h"

#include "bit_output.h"
#include "huffman_encoder.h"
#include "zigzag.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace thermjpeg {
namespace {

// EOBRUN category: floor(log2 run) for run >= 1.
inline int EobCategory(uint32_t run) { return JpegMagnitudeCategory(static_cast<int32_t>(run)) - 1; }

inline int PutWithBits(OutputRecord& out, const HuffmanEncoder& table, int symbol, uint32_t bits, int count)
{
    const int size = table.size[symbol];
    if (size == 0)
        return JPEG_BAD_HUFFMAN_TABLE;
    const uint32_t extra = bits & ((uint32_t{1} << count) - 1);
    return JpegPutBits(out, (uint32_t{table.code[symbol]} << count) | extra, size + count);
}

// |coefficient| >> Al at each band position, in zig-zag order, and the band
// positions as bits (bit k for position k): those not 0, and those exactly 1.
// The coders then visit only the positions that are not 0.
struct BandMagnitudes {
    alignas(16) uint16_t a[64]; // every position; only the band's are used
    uint64_t nonZero = 0;
    uint64_t one = 0;
};

inline void Magnitudes(const int16_t* block, int ss, int se, int al, BandMagnitudes& m)
{
    // ss = 1 and se = 5 give bits 1 to 5 (0x3E). se = 63 is handled apart because shifting a
    // 64-bit 1 by 64 is undefined.
    const uint64_t band = (se == 63 ? ~uint64_t{0} : (uint64_t{1} << (se + 1)) - 1) & ~((uint64_t{1} << ss) - 1);
#if defined(__x86_64__)
    // The whole block in zig-zag order, then eight lanes at a time: the
    // magnitude as an unsigned 16-bit value (32768 for -32768), shifted.
    alignas(16) int16_t zigzag[64];
    for (int k = 0; k < 64; ++k)
        zigzag[k] = block[kZigzag[k]];
    const __m128i shift = _mm_cvtsi32_si128(al), zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    uint64_t zeros = 0, ones = 0;
    // Sixteen positions per pass: the two halves' compare masks are packed to bytes, so one
    // movemask gives a bit per position, shifted up to position i.
    for (int i = 0; i < 64; i += 16) {
        __m128i a[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(zigzag + i + 8 * h));
            a[h] = _mm_srl_epi16(_mm_max_epi16(v, _mm_sub_epi16(zero, v)), shift);
            _mm_store_si128(reinterpret_cast<__m128i*>(m.a + i + 8 * h), a[h]);
        }
        zeros |= uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a[0], zero), _mm_cmpeq_epi16(a[1], zero))))) << i;
        ones |= uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a[0], one), _mm_cmpeq_epi16(a[1], one))))) << i;
    }
    // Zero positions are found and then inverted, and the band mask drops every position outside
    // ss..se.
    m.nonZero = ~zeros & band;
    m.one = ones & band;
#else
    uint64_t nonZero = 0, ones = 0;
    for (int k = 0; k < 64; ++k) {
        const int32_t v = block[kZigzag[k]];
        const int32_t a = (v < 0 ? -v : v) >> al;
        m.a[k] = static_cast<uint16_t>(a);
        nonZero |= uint64_t{a != 0} << k;
        ones |= uint64_t{a == 1} << k;
    }
    m.nonZero = nonZero & band;
    m.one = ones & band;
#endif
}

// The lowest set bit's position, and the bit cleared.
inline int TakeLowest(uint64_t& bits)
{
    // bits must not be 0, because the trailing-zero count of 0 is undefined; every caller loops
    // only while bits != 0.
    const int k = __builtin_ctzll(bits);
    bits &= bits - 1;
    return k;
}

// The counting pass: symbols are counted, bits go nowhere.
struct CountingSink {
    OutputRecord& out;
    uint32_t* counts = nullptr;
    int EobRun()
    {
        JpegCountEobRun(out, counts);
        return 0;
    }
    int Symbol(int symbol, uint32_t, int)
    {
        ++counts[symbol];
        return 0;
    }
    // The bits are dropped, but the count is cleared as in the coding pass, so buffer offsets in
    // the refinement coder move the same way in both passes.
    int CorrectionBits(const uint8_t*, int& count)
    {
        count = 0;
        return 0;
    }
    static int TooLarge() { return 0; } // the coding pass refuses it
};

// The coding pass: symbols and bits go to the bit writer.
struct CodingSink {
    OutputRecord& out;
    const HuffmanEncoder& ac;
    int EobRun() { return JpegEmitEobRun(out, ac); }
    int Symbol(int symbol, uint32_t bits, int count) { return PutWithBits(out, ac, symbol, bits, count); }
    int CorrectionBits(const uint8_t* bits, int& count) { return JpegEmitCorrectionBits(out, bits, count); }
    static int TooLarge() { return JPEG_BAD_HUFFMAN_TABLE; }
};

// Each nonzero band value (magnitude shifted by al) becomes a run/size symbol plus its bits. The
// end-of-band run held over from earlier blocks is flushed first, and runs over 15 are split by
// ZRL symbols. Example: ss = 1 with nonzeros at positions 3 and 20 gives run 2, then run 16, so
// one ZRL and run 0 precede the second. Trailing zeros only lengthen the end-of-band run.
template <class Sink>
int AcFirst(Sink sink, OutputRecord& out, const int16_t* block, int ss, int se, int al)
{
    BandMagnitudes m;
    Magnitudes(block, ss, se, al, m);
    // previous starts one before the band, so the first run is k - ss.
    int run = 0, previous = ss - 1;
    for (uint64_t bits = m.nonZero; bits != 0;) {
        const int k = TakeLowest(bits);
        run += k - previous - 1; // the zeros in between
        previous = k;
        const int32_t a = m.a[k];
        const int32_t v = block[kZigzag[k]];
        if (int rc = sink.EobRun())
            return rc;
        for (; run > 15; run -= 16) {
            if (int rc = sink.Symbol(kZrl, 0, 0))
                return rc;
        }
        // s is the magnitude's bit count: a = 5 gives 3. With v = -5, the low 3 bits of ~5 are
        // sent, which is 010.
        const int s = JpegMagnitudeCategory(a);
        if (s > 15) { // beyond what an AC symbol carries
            if (int rc = Sink::TooLarge())
                return rc;
        } else if (int rc = sink.Symbol(run * 16 + s, static_cast<uint32_t>(v < 0 ? ~a : a), s)) {
            return rc;
        }
        run = 0;
    }
    // These are the zeros after the last nonzero, up to se; a band with no nonzero gives se - ss +
    // 1.
    run += se - previous;
    if (run > 0 && ++out.eobRun == kMaxEobRun)
        return sink.EobRun();
    return 0;
}

// A position above 1 was nonzero before this pass and sends only bit al, as a buffered correction
// bit that does not count toward runs. A position exactly 1 becomes nonzero now and sends a
// run/size-1 symbol with sign bit 1 for positive. After that symbol come the bits gathered since
// the previous one. The bits owed by a pending end-of-band run follow that run's symbol.
template <class Sink>
int AcRefine(Sink sink, OutputRecord& out, const int16_t* block, int ss, int se, int al, uint8_t* correctionBits,
             int& correctionCount)
{
    BandMagnitudes m;
    Magnitudes(block, ss, se, al, m);
    const uint16_t* a = m.a;
    // The last band position whose magnitude is exactly 1 (-1 when none).
    const int last = m.one != 0 ? 63 - __builtin_clzll(m.one) : -1;
    // The block's own bits follow the ones owed by the pending run; once
    // those are out, both start at the front of the buffer again.
    uint8_t* blockBits = correctionBits + correctionCount;
    // pending counts this block's correction bits stored at blockBits and not yet sent.
    int run = 0, pending = 0, previous = ss - 1;
    for (uint64_t bits = m.nonZero; bits != 0;) {
        const int k = TakeLowest(bits);
        run += k - previous - 1; // the zeros in between
        previous = k;
        // A ZRL is sent only while a newly nonzero coefficient still follows; otherwise the
        // end-of-band symbol covers the zeros.
        while (run > 15 && k <= last) {
            if (int rc = sink.EobRun())
                return rc;
            if (int rc = sink.CorrectionBits(correctionBits, correctionCount))
                return rc;
            if (int rc = sink.Symbol(kZrl, 0, 0))
                return rc;
            run -= 16;
            if (int rc = sink.CorrectionBits(blockBits, pending))
                return rc;
            blockBits = correctionBits;
        }
        // An earlier nonzero: its bit is stored, and previous moves past it without adding to run.
        if (a[k] > 1) {
            blockBits[pending++] = static_cast<uint8_t>(a[k] & 1);
            continue;
        }
        if (int rc = sink.EobRun())
            return rc;
        if (int rc = sink.CorrectionBits(correctionBits, correctionCount))
            return rc;
        if (int rc = sink.Symbol(run * 16 + 1, block[kZigzag[k]] < 0 ? 0u : 1u, 1))
            return rc;
        if (int rc = sink.CorrectionBits(blockBits, pending))
            return rc;
        blockBits = correctionBits;
        run = 0;
    }
    run += se - previous;
    // The block joins the run when it ends in zeros or owes bits. The run is sent at kMaxEobRun,
    // or once its bits pass kCorrectionFlushAbove, which bounds the buffer.
    if (run > 0 || pending > 0) {
        // The block's bits already stand right behind the run's: they join them.
        ++out.eobRun;
        correctionCount += pending;
        if (out.eobRun == kMaxEobRun || correctionCount > kCorrectionFlushAbove) {
            if (int rc = sink.EobRun())
                return rc;
            return sink.CorrectionBits(correctionBits, correctionCount);
        }
    }
    return 0;
}

} // namespace

// Refinement DC bits have no symbol, so nothing is counted; otherwise the predictor advances as in
// JpegEncodeDcProgressive.
void JpegCountDcProgressive(uint32_t* counts, int32_t* dcPredictor, const int16_t* block, bool refine, int al)
{
    if (refine)
        return;
    const int32_t v = block[0] >> al;
    const int32_t diff = v - *dcPredictor;
    *dcPredictor = v;
    ++counts[JpegMagnitudeCategory(diff)];
}

void JpegCountEobRun(OutputRecord& out, uint32_t* counts)
{
    if (out.eobRun == 0)
        return;
    // The run category sits in the high nibble: a run of 5 counts symbol 0x20.
    ++counts[EobCategory(out.eobRun) * 16];
    out.eobRun = 0;
}

void JpegCountAcFirst(OutputRecord& out, const int16_t* block, int ss, int se, int al, uint32_t* counts)
{
    // The return code is dropped because every counting sink call returns 0.
    AcFirst(CountingSink{out, counts}, out, block, ss, se, al);
}

void JpegCountAcRefine(OutputRecord& out, const int16_t* block, int ss, int se, int al, uint8_t* correctionBits,
                       int& correctionCount, uint32_t* counts)
{
    AcRefine(CountingSink{out, counts}, out, block, ss, se, al, correctionBits, correctionCount);
}

int JpegEncodeDcProgressive(OutputRecord& out, const HuffmanEncoder& dc, int32_t* dcPredictor, const int16_t* block,
                            bool refine, int al)
{
    const int32_t v = block[0] >> al;
    if (refine)
        return JpegPutBits(out, static_cast<uint32_t>(v) & 1, 1);
    const int32_t diff = v - *dcPredictor;
    *dcPredictor = v;
    const int s = JpegMagnitudeCategory(diff);
    // A negative difference sends the low s bits of diff - 1: diff = -3 gives s = 2 and -4, so
    // bits 00.
    return PutWithBits(out, dc, s, static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), s);
}

int JpegEmitEobRun(OutputRecord& out, const HuffmanEncoder& ac)
{
    if (out.eobRun == 0)
        return 0;
    // The category implies the run's leading 1, so only its low n bits are kept. A run of 5 (101)
    // sends symbol 0x20 and bits 01; a run of 1 sends symbol 0 with no bits.
    const int n = EobCategory(out.eobRun);
    const uint32_t run = out.eobRun;
    out.eobRun = 0;
    return PutWithBits(out, ac, n * 16, run, n);
}

int JpegEmitZrl(OutputRecord& out, const HuffmanEncoder& ac, int& run)
{
    // Takes 16 zeros off the caller's run for the ZRL symbol.
    run -= 16;
    return PutWithBits(out, ac, kZrl, 0, 0);
}

int JpegEmitCorrectionBits(OutputRecord& out, const uint8_t* correctionBits, int& count)
{
    const int total = count;
    // The count is cleared before writing, so it is 0 even when a write fails; only each entry's
    // low bit is written.
    count = 0;
    for (int i = 0; i < total; ++i) {
        if (int rc = JpegPutBits(out, correctionBits[i] & 1u, 1))
            return rc;
    }
    return 0;
}

int JpegEncodeAcFirst(OutputRecord& out, const HuffmanEncoder& ac, const int16_t* block, int ss, int se, int al)
{
    return AcFirst(CodingSink{out, ac}, out, block, ss, se, al);
}

int JpegEncodeAcRefine(OutputRecord& out, const HuffmanEncoder& ac, const int16_t* block, int ss, int se, int al,
                       uint8_t* correctionBits, int& correctionCount)
{
    return AcRefine(CodingSink{out, ac}, out, block, ss, se, al, correctionBits, correctionCount);
}

} // namespace thermjpeg
