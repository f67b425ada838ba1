// The baseline block decoders' common case, shared by the generic form and
// the processor forms (huffman_decoder.cpp, simd_huffman_decoder.cpp).
//
// The reader's bits and input position are held in locals, refilled from
// whole bytes other than 0xFF whenever fewer than 32 bits are valid, and
// every symbol is decoded there while at least 32 bits are: a code and its
// extra bits take at most 16 + 15 = 31 bits, so a symbol whose code or extra
// bits reach past the combined table's look-ahead (the long codes and large
// values of dense, high-quality blocks) is decoded in place through the
// 8-bit look-ahead and the per-length code limits. Only a 0xFF byte, a
// marker, the end of the input or of a file block sends one symbol back to
// the reader (JpegFillBits, then the combined entry or the slow path), and
// the result is exactly that of decoding every symbol through the reader:
// the same coefficients, predictor and status, and the same input bytes
// taken at the same points (a refill loads while 56 or fewer bits are valid,
// as JpegFillBits does).
#ifndef THERMJPEG_BASELINE_BLOCK_DECODER_H
#define THERMJPEG_BASELINE_BLOCK_DECODER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "huffman_decoder.h"
#include "zigzag.h"

namespace thermjpeg {

// The reader's bits and input position as locals. kWide refills eight bytes
// at a time while the next eight hold no 0xFF, else byte by byte.
template <bool kWide>
struct LocalBits {
    uint64_t bits;
    int count;
    const uint8_t* next;
    size_t left;

    explicit LocalBits(const BitReader& r) : bits(r.bitBuffer), count(r.bitCount), next(r.next), left(r.bytesLeft) {}

    void StoreTo(BitReader& r) const
    {
        r.bitBuffer = bits;
        r.bitCount = count;
        r.consumed += static_cast<uint64_t>(next - r.next);
        r.next = next;
        r.bytesLeft = left;
    }

    void Skip(int n)
    {
        bits <<= n;
        count -= n;
    }

    // Loads whole bytes while 56 or fewer bits are valid, up to a 0xFF or
    // the end of the bytes at hand; true when more than 56 bits are valid.
    bool Fill()
    {
        if constexpr (kWide) {
            if (left >= 8) {
                uint64_t word;
                std::memcpy(&word, next, 8);
                if (!HasFfByte64(word)) [[likely]] {
                    const int bytes = (64 - count) >> 3; // 1..8: up to 57..64 bits
                    const int loaded = count + 8 * bytes;
                    bits |= (__builtin_bswap64(word) >> count) & (~uint64_t{0} << (64 - loaded));
                    count = loaded;
                    next += bytes;
                    left -= static_cast<size_t>(bytes);
                    return true;
                }
            }
        }
        while (left > 0 && *next != 0xFF && count <= 56) {
            bits |= uint64_t{*next} << (56 - count);
            count += 8;
            ++next;
            --left;
        }
        return count > 56;
    }
};

// s bits (1..15) as a signed value (T.81 EXTEND).
constexpr int32_t ExtendBits(uint32_t bits, int s)
{
    const int32_t value = static_cast<int32_t>(bits);
    return value < (1 << (s - 1)) ? value + 1 - (1 << s) : value;
}

// A symbol the combined table does not hold, from at least 32 valid bits
// left-aligned in `bits`: sets the symbol and the value of its extra bits
// (0 when it has none) and returns the bits both take. As the slow path: a
// code longer than 8 bits is matched length by length, and one longer than
// 16 bits is symbol 0 after 17 bits.
inline int LongSymbol(uint64_t bits, const HuffmanDecoder& t, int& symbol, int32_t& value)
{
    int length;
    const uint32_t entry = t.lookahead[bits >> 56];
    if (entry != 0) {
        length = static_cast<int>(entry >> 16);
        symbol = static_cast<int>(entry & 0xFF);
    } else {
        length = 8;
        while (length <= 16 && static_cast<int32_t>(bits >> (64 - length)) > t.maxCode[length])
            ++length;
        if (length > 16) {
            symbol = 0;
            value = 0;
            return 17;
        }
        const int32_t code = static_cast<int32_t>(bits >> (64 - length));
        symbol = t.symbols[(t.firstIndex[length] + code - t.minCode[length]) & 0xFF];
    }
    const int s = symbol & 15;
    if (s == 0) {
        value = 0;
        return length;
    }
    value = ExtendBits(static_cast<uint32_t>((bits << length) >> (64 - s)), s);
    return length + s;
}

// One AC symbol through the reader (refilled by the caller); `end` is set at
// an end of block. block null: the coefficient is read past.
template <bool kStore>
int AcStepThroughReader(BitReader& r, const HuffmanDecoder& ac, int16_t* block, int& k, bool& end)
{
    if (const uint32_t entry = JpegFastEntry(r, ac)) {
        JpegSkipEntry(r, entry);
        end = (entry & kHuffmanFastEob) != 0;
        if (!end) {
            // ZRL stores a zero 15 places on, which is the same as skipping 16.
            k += static_cast<int>(entry >> 8) & 15;
            if (k > 63)
                k = 63;
            if constexpr (kStore)
                block[kZigzag[k]] = static_cast<int16_t>(entry >> 16);
            ++k;
        }
        return 0;
    }
    const int rc = JpegDecodeAcSlow(r, ac, k, kStore ? block : nullptr);
    end = rc == kStatusEndOfBlock;
    return end ? 0 : rc;
}

// The DC difference, added to the predictor (kept within 16 bits). Returns
// 0, kStatusNoMoreBits or a negative error.
template <bool kWide>
inline int DecodeDcCommon(BitReader& r, const HuffmanDecoder& dc, int32_t* predictor)
{
    LocalBits<kWide> l(r);
    if (l.count >= 32 || (r.marker == 0 && l.Fill())) [[likely]] {
        int32_t v;
        if (const uint32_t entry = dc.fast[l.bits >> (64 - kHuffmanFastBits)]) {
            l.Skip(static_cast<int>(entry & 0xFF));
            v = static_cast<int16_t>(entry >> 16);
        } else {
            int symbol;
            l.Skip(LongSymbol(l.bits, dc, symbol, v));
        }
        *predictor = static_cast<int16_t>(*predictor + v);
        l.StoreTo(r);
        return 0;
    }
    l.StoreTo(r);
    if (const int rc = JpegFillBits(r, 0); rc < 0)
        return rc;
    if (const uint32_t entry = JpegFastEntry(r, dc)) {
        JpegSkipEntry(r, entry);
        *predictor = static_cast<int16_t>(*predictor + static_cast<int16_t>(entry >> 16));
        return 0;
    }
    return JpegDecodeDcSlow(r, dc, predictor);
}

// The AC coefficients of a block (cleared by the caller) from zig-zag
// position 1 on; block null (kStore false): read past. Returns 0 or a
// negative error (running out of bits ends the block with 0).
template <bool kStore, bool kWide>
inline int DecodeAcCommon(BitReader& r, const HuffmanDecoder& ac, int16_t* block)
{
    int k = 1;
    while (k < 64) {
        LocalBits<kWide> l(r);
        int pos = k; // k itself goes by reference to the slow path: a register copy here
        bool done = false;
        for (;;) {
            if (l.count < 32 && (r.marker != 0 || !l.Fill()))
                break; // JpegFillBits takes over for one symbol
            if (const uint32_t entry = ac.fast[l.bits >> (64 - kHuffmanFastBits)]) [[likely]] {
                l.Skip(static_cast<int>(entry & 0xFF));
                if (entry & kHuffmanFastEob) {
                    done = true;
                    break;
                }
                pos += static_cast<int>(entry >> 8) & 15; // ZRL: a zero 15 places on
                if (pos > 63)
                    pos = 63;
                if constexpr (kStore)
                    block[kZigzag[pos]] = static_cast<int16_t>(entry >> 16);
            } else if (const uint32_t entry = ac.codes[l.bits >> (64 - kHuffmanFastBits)]) {
                // The code, then its extra bits taken without a branch: a
                // size of 0 (ZRL) gives the value 0.
                const int length = static_cast<int>(entry & 31), size = static_cast<int>(entry >> 8) & 15;
                if ((entry & 0xFF00) == 0) {
                    l.Skip(length);
                    done = true; // end of block
                    break;
                }
                const uint64_t extra = l.bits << length;
                const auto bitsOfValue = static_cast<int32_t>((extra >> 1) >> (63 - size));
                const auto negative = static_cast<int32_t>(~(static_cast<int64_t>(extra) >> 63)); // top bit 0
                l.bits = extra << size;
                l.count -= length + size;
                pos += static_cast<int>(entry >> 12);
                if (pos > 63)
                    pos = 63;
                if constexpr (kStore)
                    block[kZigzag[pos]] = static_cast<int16_t>(bitsOfValue - (((1 << size) - 1) & negative));
            } else {
                int symbol;
                int32_t v;
                l.Skip(LongSymbol(l.bits, ac, symbol, v));
                if ((symbol & 15) == 0) {
                    if (symbol != kZrl) {
                        done = true; // end of block
                        break;
                    }
                    pos += 15;
                } else {
                    pos += symbol >> 4;
                    if (pos > 63)
                        pos = 63; // corrupt run: the value lands in the last position
                    if constexpr (kStore)
                        block[kZigzag[pos]] = static_cast<int16_t>(v);
                }
            }
            if (++pos >= 64) {
                done = true;
                break;
            }
        }
        k = pos;
        l.StoreTo(r);
        if (done)
            break;
        if (const int rc = JpegFillBits(r, 0); rc < 0)
            return rc;
        bool end = false;
        if (const int rc = AcStepThroughReader<kStore>(r, ac, block, k, end))
            return rc;
        if (end)
            break;
    }
    return 0;
}

// A whole block (cleared by the caller), or with kStore false only the DC
// predictor (stored in *block when block is not null, whatever the status)
// with the AC symbols read past.
template <bool kStore, bool kWide>
inline int DecodeBlockCommon(BitReader& r, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int32_t* predictor,
                             int16_t* block)
{
    int rc = DecodeDcCommon<kWide>(r, dc, predictor);
    if (block != nullptr && (!kStore || rc == 0 || rc == kStatusNoMoreBits))
        block[0] = static_cast<int16_t>(*predictor);
    if (rc == 0)
        rc = DecodeAcCommon<kStore, kWide>(r, ac, kStore ? block : nullptr);
    return BlockResult(rc);
}

} // namespace thermjpeg

#endif
