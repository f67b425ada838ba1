/*
 * Builds the marker segments of a JPEG stream and readies the tables they carry.
 * JpegSetDefaultTables places the caller's quantisation and Huffman tables, or the built-in ones,
 * in CodecState. JpegPrepareTables checks them, scales the quantisers by quality, builds
 * multipliers and Huffman encoders, and checks each component's tables. JpegWriteHeader writes the
 * header segments, including DQT with the values JpegPrepareTables scaled, so that call must come
 * first. Each segment is assembled in a Segment buffer and passed to the output kernel in one
 * write.
 */
#include "stream_writer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "bit_output.h"
#include "default_tables.h"
#include "huffman_count.h"
#include "huffman_encoder.h"
#include "quantize.h"

namespace thermjpeg {
namespace {

// Default comment text for when the caller gives none; %s takes the full version string.
constexpr char kCommentFormat[] = "Orvik(R) JPEG Library, version %s";
// Version record returned by JpegLibraryVersion; its full version string fills the default
// comment.
constexpr JpegVersionRecord kVersion = {1, 51, 12, "thermjpeg", "1.51.12", "[1.51.12.44]", "May 30 2001"};

// Largest caller comment written, keeping the length word (comment + 2) within 16 bits.
constexpr int kMaxCommentLength = 65531;

// One marker segment, built whole and handed to the output in one piece.
class Segment {
public:
    explicit Segment(size_t reserve = 64) { bytes_.reserve(reserve); }
    void Marker(uint8_t code)
    {
        bytes_.push_back(0xFF);
        bytes_.push_back(code);
    }
    void Byte(int value) { bytes_.push_back(static_cast<uint8_t>(value)); }
    void Word(int value)
    {
        Byte(value >> 8);
        Byte(value);
    }
    void Bytes(const void* data, size_t count)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + count);
    }
    // Writes the whole segment at once and passes back the output kernel's return code.
    int Write(CodecState& s) const { return s.kernels.outputWriteBytes(bytes_.data(), bytes_.size(), s.out); }

private:
    std::vector<uint8_t> bytes_;
};

// A Huffman pair counts as used only when both its DC and AC tables have counts and symbols.
bool HuffmanPairUsed(const JpegOwnHuffmanTable& dc, const JpegOwnHuffmanTable& ac)
{
    return dc.Bits && dc.Values && ac.Bits && ac.Values;
}

// Method 0 readies the fast quantiser; any other method readies the reciprocal table.
void PrepareQuantSlot(QuantSlot& slot, int method)
{
    if (method == 0)
        JpegPrepareQuantFast(slot.values, slot.multipliers);
    else
        JpegMakeReciprocalTable(slot.values, slot.multipliers);
    slot.preparedMethod = method;
}

// The frame length 8 + 3n covers the length word, precision, height, width, count and three bytes
// per component. A single component is written with id 0 and factors 1x1 whatever its own are.
// Otherwise ids count from firstIdentifier, 1 for SOF0 and 0 for SOF2, matching the ids
// JpegWriteSos and JpegWriteScanSos use.
int WriteFrame(CodecState& s, uint8_t marker, int firstIdentifier)
{
    const int n = s.componentCount;
    Segment seg;
    seg.Marker(marker);
    seg.Word(8 + 3 * n);
    seg.Byte(8);
    seg.Word(s.settings.jpegHeight);
    seg.Word(s.settings.jpegWidth);
    seg.Byte(n);
    for (int c = 0; c < n; ++c) {
        const FrameComponent& comp = s.components[c];
        if (n == 1) {
            seg.Byte(0);
            seg.Byte(0x11);
        } else {
            seg.Byte(firstIdentifier + c);
            seg.Byte(comp.h * 16 + comp.v);
        }
        seg.Byte(comp.quantNumber);
    }
    return seg.Write(s);
}

// The scan length 6 + 2n covers the length word, count, two bytes per component, then Ss, Se and
// the packed Ah/Al byte.
int WriteScanHeader(CodecState& s, int n, const uint8_t* ids, const uint8_t* dcNumbers, const uint8_t* acNumbers,
                    int ss, int se, int approximation)
{
    Segment seg;
    seg.Marker(0xDA);
    seg.Word(6 + 2 * n);
    seg.Byte(n);
    for (int i = 0; i < n; ++i) {
        seg.Byte(ids[i]);
        seg.Byte(dcNumbers[i] * 16 + acNumbers[i]);
    }
    seg.Byte(ss);
    seg.Byte(se);
    seg.Byte(approximation);
    return seg.Write(s);
}

} // namespace

// Returns the last scaled quant slot whose number matches the component's, or null when there is
// none.
const QuantSlot* JpegFindQuantSlot(const CodecState& s, int component)
{
    const QuantSlot* found = nullptr;
    for (int i = 0; i < s.quantCount; ++i) {
        const QuantSlot& slot = s.quant[i];
        if (slot.base && slot.scaled && slot.number == s.components[component].quantNumber)
            found = &slot;
    }
    return found;
}

int JpegComponentTables(const CodecState& s, int component, ComponentTables& tables)
{
    const int dc = s.dcNumber[component], ac = s.acNumber[component];
    // A Huffman number above 3, or an encoder that is not built, fails before the quant slot is
    // looked up.
    if (dc > 3 || ac > 3 || !s.dcEncoders[dc].built || !s.acEncoders[ac].built)
        return JPEG_NO_HUFFMAN_TABLE;
    tables.dc = &s.dcEncoders[dc];
    tables.ac = &s.acEncoders[ac];
    tables.quant = JpegFindQuantSlot(s, component);
    return tables.quant ? 0 : JPEG_NO_QUANT_TABLE;
}

int JpegSetDefaultTables(CodecState& s, const JPEG_PROPERTIES& p)
{
    const JpegOwnQuantTables& oq = p.OwnQuantTables;
    bool ownQuant = false;
    // The caller's quant tables are used when enabled and at least one has values; otherwise the
    // two defaults are used.
    if (oq.Enabled) {
        for (const auto& t : oq.Tables)
            ownQuant = ownQuant || t.Values != nullptr;
    }
    if (ownQuant) {
        s.quantCount = 0;
        for (const auto& t : oq.Tables) {
            if (t.Values == nullptr)
                continue;
            QuantSlot& slot = s.quant[s.quantCount++];
            // A slot keeps its scaled values and multipliers only when it still refers to the same
            // table and number, which lets JpegPrepareTables reuse them in abbreviated modes.
            if (slot.base != t.Values || slot.number != t.Number)
                slot = QuantSlot{};
            slot.base = t.Values;
            slot.number = t.Number;
        }
    } else {
        // The default slots are reset only if they held something else; otherwise their earlier
        // scaled values are kept.
        if (s.quantCount != 2 || s.quant[0].base != kLuminanceQuant || s.quant[1].base != kChrominanceQuant) {
            s.quant[0] = QuantSlot{};
            s.quant[1] = QuantSlot{};
        }
        s.quant[0].base = kLuminanceQuant;
        s.quant[0].number = 0;
        s.quant[1].base = kChrominanceQuant;
        s.quant[1].number = 1;
        s.quant[2] = QuantSlot{};
        s.quant[3] = QuantSlot{};
        s.quantCount = 2;
    }

    const JpegOwnHuffmanTables& oh = p.OwnHuffmanTables;
    bool ownHuffman = false;
    if (oh.Enabled) {
        for (int k = 0; k < 4; ++k)
            ownHuffman = ownHuffman || HuffmanPairUsed(oh.Tables[2 * k], oh.Tables[2 * k + 1]);
    }
    // Every Huffman entry is cleared first, so unused entries hold no old pointers.
    for (auto& entry : s.huffman)
        entry = HuffmanEntry{};
    // Used caller pairs are packed into consecutive entries, DC at even and AC at odd indices, and
    // the caller's per-component numbers are taken as given.
    if (ownHuffman) {
        s.huffmanPairCount = 0;
        for (int k = 0; k < 4; ++k) {
            const JpegOwnHuffmanTable& dc = oh.Tables[2 * k];
            const JpegOwnHuffmanTable& ac = oh.Tables[2 * k + 1];
            if (!HuffmanPairUsed(dc, ac))
                continue;
            const int pair = s.huffmanPairCount++;
            s.huffman[2 * pair] = HuffmanEntry{dc.Bits, dc.Values, dc.Class, dc.Number};
            s.huffman[2 * pair + 1] = HuffmanEntry{ac.Bits, ac.Values, ac.Class, ac.Number};
        }
        for (int c = 0; c < JPEG_MAX_COMPONENTS; ++c) {
            s.dcNumber[c] = oh.DcNumber[c];
            s.acNumber[c] = oh.AcNumber[c];
        }
    } else {
        // With the defaults, component 0 uses pair 0 (luminance) and every other component uses
        // pair 1 (chrominance).
        s.huffmanPairCount = 2;
        s.huffman[0] = HuffmanEntry{kDcLuminanceBits, kDcLuminanceValues, 0, 0};
        s.huffman[1] = HuffmanEntry{kAcLuminanceBits, kAcLuminanceValues, 1, 0};
        s.huffman[2] = HuffmanEntry{kDcChrominanceBits, kDcChrominanceValues, 0, 1};
        s.huffman[3] = HuffmanEntry{kAcChrominanceBits, kAcChrominanceValues, 1, 1};
        for (int c = 0; c < JPEG_MAX_COMPONENTS; ++c) {
            s.dcNumber[c] = c == 0 ? 0 : 1;
            s.acNumber[c] = c == 0 ? 0 : 1;
        }
    }
    return 0;
}

// Quality is first clamped to 1..100, then gives a percentage scale of 5000/q below 50 and 200 -
// 2q otherwise. Quality 75 gives 50, so base 16 becomes (800 + 50) / 100 = 8, while quality 10
// gives 500 and 80. Results are clamped to 1..255.
void JpegScaleQuantTable(int quality, const uint8_t* base, uint16_t* out)
{
    int q = quality <= 0 ? 1 : quality > 100 ? 100 : quality;
    const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    for (int i = 0; i < 64; ++i) {
        int v = (base[i] * scale + 50) / 100;
        out[i] = static_cast<uint16_t>(v <= 0 ? 1 : v > 255 ? 255 : v);
    }
}

int JpegPrepareTables(CodecState& s, int mode)
{
    const int method = s.settings.dctMethod;
    if (method != 0 && method != 1)
        return JPEG_INVALID_PROPERTIES;

    for (int i = 0; i < s.quantCount; ++i) {
        const QuantSlot& slot = s.quant[i];
        // Quant numbers must lie in 0..3 and be distinct across slots.
        if (slot.number < 0 || slot.number > 3)
            return JPEG_BAD_QUANT_TABLE;
        for (int j = 0; j < i; ++j) {
            if (s.quant[j].number == slot.number)
                return JPEG_BAD_QUANT_TABLE;
        }
    }
    for (int i = 0; i < s.huffmanPairCount * 2; ++i) {
        const HuffmanEntry& e = s.huffman[i];
        // Huffman entries must alternate DC (even index, class 0) and AC (odd index, class 1).
        if (e.number < 0 || e.number > 3 || e.cls != (i & 1))
            return JPEG_BAD_HUFFMAN_TABLE;
    }

    // Abbreviated modes keep tables already scaled by an earlier call; every other mode rescales
    // them at the current quality.
    const bool keepScaled = mode == JPEG_MODE_ABBREVIATED_FILE || mode == JPEG_MODE_ABBREVIATED_MEMORY;
    for (int i = 0; i < s.quantCount; ++i) {
        QuantSlot& slot = s.quant[i];
        if (!keepScaled || !slot.scaled) {
            JpegScaleQuantTable(s.settings.quality, slot.base, slot.values);
            slot.scaled = true;
        }
        PrepareQuantSlot(slot, method);
    }

    // Encoders are rebuilt from scratch and indexed by table number; a later entry with the same
    // number replaces an earlier one.
    for (auto& e : s.dcEncoders)
        e = HuffmanEncoder{};
    for (auto& e : s.acEncoders)
        e = HuffmanEncoder{};
    for (int i = 0; i < s.huffmanPairCount * 2; ++i) {
        const HuffmanEntry& e = s.huffman[i];
        HuffmanEncoder& target = (i & 1) ? s.acEncoders[e.number] : s.dcEncoders[e.number];
        if (int rc = JpegBuildHuffmanEncoder(e.bits, e.values, target))
            return rc;
    }

    // Tables-only output has no components to check.
    if (mode == JPEG_MODE_TABLES_FILE || mode == JPEG_MODE_TABLES_MEMORY)
        return 0;
    ComponentTables tables;
    for (int c = 0; c < s.componentCount; ++c) {
        const int rc = JpegComponentTables(s, c, tables);
        // Progressive output accepts a component without built Huffman encoders but still needs
        // its quant slot.
        if (rc == JPEG_NO_HUFFMAN_TABLE && s.settings.progressive) {
            if (!JpegFindQuantSlot(s, c))
                return JPEG_NO_QUANT_TABLE;
        } else if (rc) {
            return rc;
        }
    }
    return 0;
}

// SOI and EOI are bare two-byte markers with no length word.
int JpegWriteSoi(CodecState& s)
{
    const uint8_t bytes[] = {0xFF, 0xD8};
    return s.kernels.outputWriteBytes(bytes, sizeof bytes, s.out);
}

int JpegWriteEoi(CodecState& s)
{
    const uint8_t bytes[] = {0xFF, 0xD9};
    return s.kernels.outputWriteBytes(bytes, sizeof bytes, s.out);
}

// APP0 of 16 bytes: length word, identifier with its NUL, version, units, two densities and a zero
// thumbnail size.
int JpegWriteJfif(CodecState& s, const JPEG_PROPERTIES& p)
{
    Segment seg;
    seg.Marker(0xE0);
    seg.Word(16);
    seg.Bytes("JFIF", 5);
    seg.Word(p.JfifVersion);
    seg.Byte(p.JfifUnits);
    seg.Word(p.JfifXDensity);
    seg.Word(p.JfifYDensity);
    seg.Byte(0);
    seg.Byte(0);
    return seg.Write(s);
}

// APP14 of 14 bytes: length word, five identifier bytes, three words and the transform, which
// JpegWriteHeader sets to 0 or 2.
int JpegWriteAdobe(CodecState& s, const JPEG_PROPERTIES& p, int transform)
{
    Segment seg;
    seg.Marker(0xEE);
    seg.Word(14);
    seg.Bytes("Adobe", 5);
    seg.Word(p.AdobeVersion);
    seg.Word(p.AdobeFlags0);
    seg.Word(p.AdobeFlags1);
    seg.Byte(transform);
    return seg.Write(s);
}

int JpegWriteComment(CodecState& s, JPEG_PROPERTIES& p)
{
    if (p.CommentBytes != nullptr && p.CommentLength != 0) {
        // A longer caller comment is cut, and the cut length is stored back in p.
        if (p.CommentLength > kMaxCommentLength)
            p.CommentLength = kMaxCommentLength;
        Segment seg(p.CommentLength + 4u);
        seg.Marker(0xFE);
        seg.Word(p.CommentLength + 2);
        seg.Bytes(p.CommentBytes, p.CommentLength);
        return seg.Write(s);
    }
    // With no caller comment, the version text is written with its NUL: length + 1 bytes plus the
    // 2-byte length word gives length + 3.
    char text[80] = {};
    const int length = std::snprintf(text, sizeof text, kCommentFormat, kVersion.FullVersion);
    // Nothing is written when formatting failed or added no text.
    if (length <= static_cast<int>(std::strlen(kCommentFormat)))
        return 0;
    Segment seg;
    seg.Marker(0xFE);
    seg.Word(length + 3);
    seg.Bytes(text, static_cast<size_t>(length) + 1);
    return seg.Write(s);
}

int JpegWriteDqt(CodecState& s, int precision, int number, const uint16_t* zigzagValues)
{
    Segment seg;
    seg.Marker(0xDB);
    // Length 67 is 2 + 1 + 64, and 131 the same with 16-bit values; 8-bit tables keep only the low
    // byte of each value.
    seg.Word(precision ? 131 : 67);
    seg.Byte(precision * 16 + number);
    for (int k = 0; k < 64; ++k) {
        if (precision)
            seg.Word(zigzagValues[k]);
        else
            seg.Byte(zigzagValues[k] & 0xFF);
    }
    return seg.Write(s);
}

int JpegWriteDht(CodecState& s)
{
    // Length of one DHT holding every table: 2, plus for each table its class byte, 16 counts and
    // its symbols. A table with more than 256 symbols is rejected.
    int length = 2;
    for (int i = 0; i < s.huffmanPairCount * 2; ++i) {
        const int count = JpegHuffmanSymbolCount(s.huffman[i].bits);
        if (count > 256)
            return JPEG_BAD_HUFFMAN_TABLE;
        length += 17 + count;
    }
    Segment seg(static_cast<size_t>(length) + 2);
    seg.Marker(0xC4);
    seg.Word(length);
    for (int i = 0; i < s.huffmanPairCount * 2; ++i) {
        const HuffmanEntry& e = s.huffman[i];
        seg.Byte(e.cls * 16 + e.number);
        seg.Bytes(e.bits, 16);
        seg.Bytes(e.values, static_cast<size_t>(JpegHuffmanSymbolCount(e.bits)));
    }
    return seg.Write(s);
}

int JpegWriteDhtTable(CodecState& s, const uint8_t* bits, const uint8_t* values, int cls, int number)
{
    const int count = JpegHuffmanSymbolCount(bits);
    if (count > 256)
        return JPEG_BAD_HUFFMAN_TABLE;
    // The reserve covers the marker plus the length 19 + count.
    Segment seg(static_cast<size_t>(count) + 21);
    seg.Marker(0xC4);
    seg.Word(19 + count);
    seg.Byte(cls * 16 + number);
    seg.Bytes(bits, 16);
    seg.Bytes(values, static_cast<size_t>(count));
    return seg.Write(s);
}

int JpegWriteSof0(CodecState& s) { return WriteFrame(s, 0xC0, 1); }
int JpegWriteSof2(CodecState& s) { return WriteFrame(s, 0xC2, 0); }

int JpegWriteDri(CodecState& s, int interval)
{
    Segment seg;
    seg.Marker(0xDD);
    seg.Word(4);
    seg.Word(interval);
    return seg.Write(s);
}

int JpegWriteSos(CodecState& s)
{
    const int n = s.componentCount;
    uint8_t ids[JPEG_MAX_COMPONENTS];
    // Ids match the SOF0 frame: 0 for a single component, otherwise c + 1.
    for (int c = 0; c < n; ++c)
        ids[c] = static_cast<uint8_t>(n == 1 ? 0 : c + 1);
    return WriteScanHeader(s, n, ids, s.dcNumber, s.acNumber, 0, 63, 0);
}

int JpegWriteScanSos(CodecState& s, const ScanRecord& scan, const uint8_t* dcNumbers, const uint8_t* acNumbers)
{
    uint8_t ids[JPEG_MAX_COMPONENTS];
    // Progressive scans name components by index, matching SOF2's ids counted from 0.
    for (int i = 0; i < scan.componentCount; ++i)
        ids[i] = static_cast<uint8_t>(scan.components[i].index);
    return WriteScanHeader(s, scan.componentCount, ids, dcNumbers, acNumbers, scan.ss, scan.se,
                           scan.ah * 16 + scan.al);
}

int JpegWriteRst(CodecState& s, int number)
{
    // Restart markers cycle through RST0..RST7.
    if (number < 0 || number > 7)
        return JPEG_BAD_RST_MARKER;
    const uint8_t bytes[] = {0xFF, static_cast<uint8_t>(0xD0 + number)};
    return s.kernels.outputWriteBytes(bytes, sizeof bytes, s.out);
}

int JpegWriteHeader(CodecState& s, JPEG_PROPERTIES& p, int mode)
{
    s.kernels.outputInit(s.out, s.settings.jpegBytes, s.settings.jpegSize);
    if (int rc = JpegWriteSoi(s))
        return rc;
    // In this mode range, RGB and inverted RGBA streams get APP14 with transform 0, YCCK gets
    // transform 2, and others get APP0. Outside it, only SOI is written before the kernels are
    // chosen.
    if (mode >= JPEG_MODE_WRITE_FILE && mode <= JPEG_MODE_TABLES_MEMORY) {
        const int jcs = s.settings.jpegColour;
        int rc;
        if (jcs == JPEG_COLOUR_RGB || jcs == JPEG_COLOUR_INV_RGBA)
            rc = JpegWriteAdobe(s, p, 0);
        else if (jcs == JPEG_COLOUR_YCCK)
            rc = JpegWriteAdobe(s, p, 2);
        else
            rc = JpegWriteJfif(s, p);
        if (rc)
            return rc;
        if (int rc2 = JpegWriteComment(s, p))
            return rc2;
        for (int i = 0; i < s.quantCount; ++i) {
            // Every slot's DQT is written with 8-bit precision.
            if (int rc3 = JpegWriteDqt(s, 0, s.quant[i].number, s.quant[i].values))
                return rc3;
        }
        // Progressive output writes no DHT here.
        if (!s.settings.progressive) {
            if (int rc4 = JpegWriteDht(s))
                return rc4;
        }
    }
    // dctMethod 1 selects the accurate transform, quantiser and combined two-block kernel; the
    // fast path has no combined kernel, so fdctQuantizeCurrent2 is null.
    if (s.settings.dctMethod == 1) {
        s.kernels.fdctCurrent = s.kernels.fdctAccurate;
        s.kernels.quantizeCurrent = s.kernels.quantizeAccurate;
        s.kernels.fdctQuantizeCurrent2 = s.kernels.fdctQuantizeAccurate2;
    } else {
        s.kernels.fdctCurrent = s.kernels.fdctFast;
        s.kernels.quantizeCurrent = s.kernels.quantizeFast;
        s.kernels.fdctQuantizeCurrent2 = nullptr;
    }
    // Tables-only output ends here with EOI.
    if (mode == JPEG_MODE_TABLES_FILE || mode == JPEG_MODE_TABLES_MEMORY) {
        if (int rc = JpegWriteEoi(s))
            return rc;
    }
    // File output is finished here; memory output returns 0.
    return s.out.isFile() ? JpegFinishOutput(s.out) : 0;
}

} // namespace thermjpeg

// C entry point returning the static version record.
extern "C" const JpegVersionRecord* JpegLibraryVersion(void) { return &thermjpeg::kVersion; }
