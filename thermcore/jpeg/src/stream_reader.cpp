/*
 * Parses a JPEG stream marker by marker into the decoder state, and drives scan decoding and
 * output. JpegReadStream first resumes any pending work, either strip output of a finished store
 * or a scan interrupted mid-decode. Otherwise it clears the per-image flags, requires SOI, and
 * hands each marker to a segment reader that fills tables, frame geometry, the restart interval
 * and JFIF/Adobe properties. On SOS, JpegBeginScan checks the scan against the frame and tables,
 * readies output and dequantisers, and sends the scan either straight to the output or to the
 * coefficient store. RunScan decodes it and tracks which buffered components are complete, and
 * FinishImage puts the store out at EOI or at the end of the data.
 */
#include "stream_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec_state.h"
#include "output_stage.h"
#include "scan_decoder.h"

namespace thermjpeg {
namespace {

// Marker codes of the JPEG standard (the byte after 0xFF) that the reader dispatches on;
// RST0..RST7 bound the restart range.
enum Marker {
    kSof0 = 0xC0,
    kSof1 = 0xC1,
    kSof2 = 0xC2,
    kDht = 0xC4,
    kRst0 = 0xD0,
    kRst7 = 0xD7,
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kDqt = 0xDB,
    kDri = 0xDD,
    kApp0 = 0xE0,
    kApp14 = 0xEE,
    kCom = 0xFE
};

// Running out of data maps to a file or a memory error, depending on the kind of source.
int StreamEndCode(const CodecState& s) { return s.dec.source.isFile() ? JPEG_FILE_ERROR : JPEG_MEMORY_ERROR; }

// Big-endian 16-bit value, as JPEG stores every length and dimension; bytes 0x01 0x2C give 300.
int Word(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// True for the frame markers of the JPEG standard other than SOF0..SOF2 (the lossless,
// hierarchical and arithmetic-coded forms); 0xC4 and 0xCC are not in the set and get other
// handling.
bool UnsupportedFrame(int code)
{
    return code == 0xC3 || (code >= 0xC5 && code <= 0xC7) || code == 0xC8 || (code >= 0xC9 && code <= 0xCB) ||
           (code >= 0xCD && code <= 0xCF);
}

// Reads a segment's length and its payload. `minimum` is the smallest
// length accepted (else `shortCode`).
int ReadPayload(CodecState& s, const uint8_t** data, int* size, int minimum = 2, int shortCode = JPEG_DATA_ERROR)
{
    int length = 0;
    if (int rc = JpegReadWord(s.dec.source, &length))
        return rc;
    // The length counts its own two bytes, so a value below 2 is never valid; callers raise the
    // floor for segments with fixed leading fields (SOF passes 8, so at least six payload bytes).
    if (length < 2 || length < minimum)
        return shortCode;
    *size = length - 2;
    return JpegSourceTakeCopy(s.dec.source, static_cast<size_t>(*size), data);
}

// Parses SOF0/1/2 into local arrays and commits them to the decoder state only after every check
// passes, so a rejected header leaves the frame fields as they were.
int ReadFrameHeader(CodecState& s, int marker)
{
    DecoderState& d = s.dec;
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size, 8, JPEG_SOF_ERROR))
        return rc;
    // Only 8-bit sample precision is decoded.
    if (p[0] != 8)
        return JPEG_UNSUPPORTED_FRAME;
    const int height = Word(p + 1), width = Word(p + 3), count = p[5];
    // A zero height would have to come from a DNL segment; this is reported as JPEG_DNL_ERROR.
    if (height == 0)
        return JPEG_DNL_ERROR;
    if (width == 0)
        return JPEG_SOF_ERROR;
    if (count < 1 || count > JPEG_MAX_COMPONENTS)
        return JPEG_COMPONENT_ERROR;
    // The payload is 6 fixed bytes plus 3 per component: identifier, packed sampling factors and
    // quant table number.
    if (size != 6 + 3 * count)
        return JPEG_SOF_ERROR;
    FrameComponent comps[JPEG_MAX_COMPONENTS];
    int ids[JPEG_MAX_COMPONENTS] = {};
    int hmax = 1, vmax = 1, blocks = 0;
    for (int c = 0; c < count; ++c) {
        const uint8_t* q = p + 6 + 3 * c;
        ids[c] = q[0];
        comps[c].id = q[0];
        // The high nibble is the horizontal factor and the low nibble the vertical one; 0x21 gives
        // h 2, v 1.
        comps[c].h = q[1] >> 4;
        comps[c].v = q[1] & 15;
        comps[c].quantNumber = q[2];
        if (comps[c].h < 1 || comps[c].h > 4 || comps[c].v < 1 || comps[c].v > 4 || comps[c].quantNumber > 3)
            return JPEG_SOF_ERROR;
        hmax = std::max(hmax, comps[c].h);
        vmax = std::max(vmax, comps[c].v);
        blocks += comps[c].h * comps[c].v;
    }
    // Only a frame with more than one component is held to the MCU block limit.
    if (count > 1 && blocks > kMaxBlocksPerMcu)
        return JPEG_SOF_ERROR;
    // Each factor must divide the largest one; factors 3 and 2 in the same frame are rejected.
    for (int c = 0; c < count; ++c) {
        if (hmax % comps[c].h != 0 || vmax % comps[c].v != 0)
            return JPEG_BAD_SUBSAMPLING;
    }

    d.frameSeen = true;
    d.progressive = marker == kSof2;
    d.width = width;
    d.height = height;
    d.componentCount = count;
    d.hmax = hmax;
    d.vmax = vmax;
    d.blocksPerMcu = blocks;
    int offset = 0;
    for (int c = 0; c < count; ++c) {
        d.components[c] = comps[c];
        d.componentIds[c] = ids[c];
        // The blocks of each component sit one after another in an MCU; with factors 2x2, 1x1, 1x1
        // the offsets are 0, 4 and 5.
        d.blockOffset[c] = offset;
        offset += comps[c].h * comps[c].v;
        // Component size is the image size scaled by h/hmax and rounded up, computed in 64 bits:
        // width 101 with h 1 and hmax 2 gives 51.
        d.componentWidth[c] = static_cast<int>((static_cast<int64_t>(width) * comps[c].h + hmax - 1) / hmax);
        d.componentHeight[c] = static_cast<int>((static_cast<int64_t>(height) * comps[c].v + vmax - 1) / vmax);
    }
    // MCU counts round up so that partial MCUs at the right and bottom edges are included: width
    // 101 with hmax 2 gives (101 + 15) / 16 = 7.
    d.mcusPerRow = (width + 8 * hmax - 1) / (8 * hmax);
    d.mcuRows = (height + 8 * vmax - 1) / (8 * vmax);
    return 0;
}

int ReadQuantTables(CodecState& s)
{
    DecoderState& d = s.dec;
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size))
        return rc;
    int at = 0;
    while (at < size) {
        // Each table starts with a byte holding the precision (0 for 8-bit, 1 for 16-bit
        // big-endian) and the destination 0..3, followed by 64 or 128 bytes; one segment may carry
        // several tables.
        const int pq = p[at] >> 4, tq = p[at] & 15;
        const int bytes = 64 * (pq + 1);
        // size - at - 1 is the number of bytes left after the header byte.
        if (pq > 1 || tq > 3 || size - at - 1 < bytes)
            return JPEG_BAD_QUANT_TABLE;
        ++at;
        for (int k = 0; k < 64; ++k)
            d.quantValues[tq][k] = static_cast<uint16_t>(pq ? Word(p + at + 2 * k) : p[at + k]);
        at += bytes;
        d.quantDefined[tq] = true;
        // Marks the prepared dequantiser as stale, so PrepareDequant rebuilds it from the new
        // values.
        d.dequantMethod[tq] = -1;
    }
    return 0;
}

int ReadHuffmanTables(CodecState& s)
{
    DecoderState& d = s.dec;
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size))
        return rc;
    int at = 0;
    // Each table is a class/number byte, 16 code-length counts and the symbols they add up to;
    // class 0 is DC and class 1 is AC.
    while (at < size) {
        if (size - at < 17)
            return JPEG_BAD_HUFFMAN_TABLE;
        const int cls = p[at] >> 4, number = p[at] & 15;
        if (cls > 1 || number > 3)
            return JPEG_BAD_HUFFMAN_TABLE;
        int count = 0;
        for (int k = 1; k <= 16; ++k)
            count += p[at + k];
        if (count > size - at - 17)
            return JPEG_BAD_HUFFMAN_TABLE;
        HuffmanDecoder& table = cls == 0 ? d.dcTables[number] : d.acTables[number];
        // Building replaces any earlier table with the same class and number.
        if (JpegBuildHuffmanDecoder(p + at + 1, p + at + 17, cls, number, table) != 0)
            return JPEG_BAD_HUFFMAN_TABLE;
        at += 17 + count;
    }
    return 0;
}

int ReadRestartInterval(CodecState& s)
{
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size))
        return rc;
    // DRI carries exactly one word, the interval in MCUs.
    if (size != 2)
        return JPEG_DATA_ERROR;
    s.dec.restartInterval = Word(p);
    return 0;
}

int ReadAdobeSegment(CodecState& s, JPEG_PROPERTIES& props)
{
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size))
        return rc;
    // An APP14 segment shorter than its 12 fixed bytes (5-byte identifier, three words, transform
    // byte), or with another identifier, is consumed and ignored.
    if (size < 12 || std::memcmp(p, "Adobe", 5) != 0)
        return 0;
    props.AdobeVersion = static_cast<uint16_t>(Word(p + 5));
    props.AdobeFlags0 = static_cast<uint16_t>(Word(p + 7));
    props.AdobeFlags1 = static_cast<uint16_t>(Word(p + 9));
    // The transform byte decides the stream colour in JpegStreamColour.
    s.dec.adobeTransform = p[11];
    s.dec.adobeSeen = true;
    return 0;
}

// Writes a thumbnail of width x height pixels, each three bytes from `rgb`
// or a palette index, into the caller's buffer (modes 20 and 21).
int WriteThumbnail(CodecState& s, const JPEG_PROPERTIES& props, int width, int height, const uint8_t* pixels,
                   const uint8_t* palette)
{
    const Settings& t = s.settings;
    // The thumbnail goes into the caller's image buffer, which must be at least as large and have
    // three or more channels per pixel.
    if (width > t.imageWidth || height > std::abs(t.imageHeight) || t.imageChannels < 3)
        return JPEG_THUMBNAIL_TOO_SMALL;
    // Output that is not RGB gets the first and third bytes swapped, so pixels land in B, G, R
    // order.
    const bool rgb = props.ImageColour == JPEG_COLOUR_RGB;
    const ptrdiff_t stride = static_cast<ptrdiff_t>(t.imageWidth) * t.imageChannels + t.imagePadBytes;
    for (int y = 0; y < height; ++y) {
        // A negative image height means rows run bottom-up, so thumbnail row 0 goes to the last
        // line of the buffer.
        const ptrdiff_t line = t.imageHeight < 0 ? (std::abs(t.imageHeight) - 1 - y) : y;
        uint8_t* out = t.imageBytes + line * stride;
        for (int x = 0; x < width; ++x, out += t.imageChannels) {
            const size_t index = static_cast<size_t>(y) * width + x;
            // Palette mode reads a one-byte index per pixel and three palette bytes per entry.
            const uint8_t* px = palette ? palette + 3 * pixels[index] : pixels + 3 * index;
            out[0] = rgb ? px[0] : px[2];
            out[1] = px[1];
            out[2] = rgb ? px[2] : px[0];
        }
    }
    return 0;
}

int ReadJfifSegment(CodecState& s, JPEG_PROPERTIES& props, int mode)
{
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size))
        return rc;
    // Only modes 20 and 21 copy thumbnail pixels; other modes record just the thumbnail size.
    const bool thumbnailMode = mode == 20 || mode == 21;
    // The 5-byte compare includes the terminating NUL; 14 bytes cover the identifier, version,
    // units, two densities and the thumbnail size.
    if (size >= 14 && std::memcmp(p, "JFIF", 5) == 0) {
        s.dec.jfifSeen = true;
        props.JfifFound = 1;
        props.JfifVersion = static_cast<uint16_t>(Word(p + 5));
        props.JfifUnits = p[7];
        props.JfifXDensity = static_cast<uint16_t>(Word(p + 8));
        props.JfifYDensity = static_cast<uint16_t>(Word(p + 10));
        const int w = p[12], h = p[13];
        if (w == 0 || h == 0)
            return 0;
        props.ThumbWidth = w;
        props.ThumbHeight = h;
        // Pixels follow the 14 fixed bytes, three per pixel; a segment too short to hold them
        // writes nothing and returns no error.
        if (thumbnailMode && size >= 14 + 3 * w * h)
            return WriteThumbnail(s, props, w, h, p + 14, nullptr);
        return 0;
    }
    // In a JFXX extension, byte 5 selects the thumbnail form: 0x13 is three bytes per pixel, and
    // 0x11 is a palette followed by one index per pixel starting at byte 776. Other forms are
    // ignored.
    if (size >= 8 && std::memcmp(p, "JFXX", 5) == 0) {
        const int code = p[5], w = p[6], h = p[7];
        if (w == 0 || h == 0)
            return 0;
        if (code == 0x13) {
            props.ThumbWidth = w;
            props.ThumbHeight = h;
            if (thumbnailMode && size >= 8 + 3 * w * h)
                return WriteThumbnail(s, props, w, h, p + 8, nullptr);
        } else if (code == 0x11 && thumbnailMode && size >= w * h + 776) {
            props.ThumbWidth = w;
            props.ThumbHeight = h;
            return WriteThumbnail(s, props, w, h, p + 776, p + 8);
        }
    }
    return 0;
}

int ReadComment(CodecState& s, JPEG_PROPERTIES& props, bool header)
{
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size))
        return rc;
    // Comment bytes are copied only in header modes and only when the caller gave a buffer.
    if (!header || props.CommentBytes == nullptr)
        return 0;
    // The copy is cut to the caller's room, yet CommentLength records the full size; a cut returns
    // JPEG_COMMENT_ACCESS_ERROR.
    const int room = s.dec.commentRoom;
    std::memcpy(props.CommentBytes, p, static_cast<size_t>(std::min(room, size)));
    props.CommentLength = static_cast<uint16_t>(size);
    return room < size ? JPEG_COMMENT_ACCESS_ERROR : 0;
}

int ReadScanHeader(CodecState& s, DecodeScanRecord& scan)
{
    const DecoderState& d = s.dec;
    const uint8_t* p = nullptr;
    int size = 0;
    if (int rc = ReadPayload(s, &p, &size, 8))
        return rc;
    // The payload is the component count, two bytes per component and three trailing bytes (Ss, Se
    // and the packed Ah/Al).
    const int ns = p[0];
    if (ns < 1 || ns > JPEG_MAX_COMPONENTS || size != 4 + 2 * ns)
        return JPEG_DATA_ERROR;
    scan.ns = ns;
    // Length of the whole segment, counting the marker and length bytes.
    scan.sosLength = size + 4;
    for (int k = 0; k < ns; ++k) {
        const int selector = p[1 + 2 * k];
        const int td = p[2 + 2 * k] >> 4, ta = p[2 + 2 * k] & 15;
        int index = -1;
        // Stops at the first frame component with this identifier; a selector with no match leaves
        // -1 and fails.
        for (int c = 0; c < d.componentCount && index < 0; ++c)
            index = d.componentIds[c] == selector ? c : -1;
        if (index < 0 || td > 3 || ta > 3)
            return JPEG_DATA_ERROR;
        // A component may appear only once in a scan.
        for (int j = 0; j < k; ++j) {
            if (scan.components[j].index == index)
                return JPEG_DATA_ERROR;
        }
        DecodeScanComponent& sc = scan.components[k];
        sc.index = index;
        sc.h = d.components[index].h;
        sc.v = d.components[index].v;
        sc.dcTable = td;
        sc.acTable = ta;
        sc.quantTable = d.components[index].quantNumber;
    }
    const uint8_t* q = p + 1 + 2 * ns;
    scan.ss = q[0];
    scan.se = q[1];
    scan.ah = q[2] >> 4;
    scan.al = q[2] & 15;
    // A progressive scan is either a DC scan, which may interleave, or an AC band within 1..63 for
    // a single component with Ss <= Se. A sequential scan must cover 0..63 in one pass with no
    // successive approximation.
    if (d.progressive) {
        const bool dc = scan.ss == 0 && scan.se == 0;
        const bool ac = scan.ss >= 1 && scan.ss <= scan.se && scan.se <= 63 && ns == 1;
        if ((!dc && !ac) || scan.ah > 13 || scan.al > 13)
            return JPEG_DATA_ERROR;
    } else if (scan.ss != 0 || scan.se != 63 || scan.ah != 0 || scan.al != 0) {
        return JPEG_DATA_ERROR;
    }
    // Blocks of an interleaved scan must fit the MCU buffer.
    int blocks = 0;
    for (int k = 0; k < ns; ++k)
        blocks += scan.components[k].h * scan.components[k].v;
    if (ns > 1 && blocks > kMaxBlocksPerMcu)
        return JPEG_DATA_ERROR;
    return 0;
}

// Tells whether stream colour jc with n components can be read into output colour oc with nch
// channels. Gray and RGB streams go to RGB, BGR or four-channel inverted RGBA, and gray also to
// gray. YCbCr streams also go to gray and to YCbCr with two or three channels. Four-component
// streams go only to inverted RGBA, and other streams only to OTHER.
bool AcceptedReadPair(int jc, int n, int oc, int nch)
{
    switch (jc) {
    case JPEG_COLOUR_GRAY:
    case JPEG_COLOUR_RGB:
        if (n != (jc == JPEG_COLOUR_GRAY ? 1 : 3))
            return false;
        return (jc == JPEG_COLOUR_GRAY && oc == JPEG_COLOUR_GRAY && nch == 1) ||
               ((oc == JPEG_COLOUR_RGB || oc == JPEG_COLOUR_BGR) && nch == 3) ||
               (oc == JPEG_COLOUR_INV_RGBA && nch == 4);
    case JPEG_COLOUR_YCBCR:
        return n == 3 && ((oc == JPEG_COLOUR_GRAY && nch == 1) ||
                          ((oc == JPEG_COLOUR_RGB || oc == JPEG_COLOUR_BGR) && nch == 3) ||
                          (oc == JPEG_COLOUR_INV_RGBA && nch == 4) ||
                          (oc == JPEG_COLOUR_YCBCR && (nch == 2 || nch == 3)));
    case JPEG_COLOUR_INV_RGBA:
    case JPEG_COLOUR_YCCK:
        return n == 4 && oc == JPEG_COLOUR_INV_RGBA && nch == 4;
    case JPEG_COLOUR_OTHER:
        return oc == JPEG_COLOUR_OTHER;
    default:
        return false;
    }
}

// A region counts as asked for when any of its edges is non-zero.
bool RegionAsked(const JPEG_PROPERTIES& p)
{
    const JpegRegion& r = p.OutputRegion;
    return r.Left != 0 || r.Top != 0 || r.Right != 0 || r.Bottom != 0;
}

// Output colour, region and target of the image read; chooses the writer.
int PrepareOutput(CodecState& s, JPEG_PROPERTIES& props)
{
    DecoderState& d = s.dec;
    Settings& t = s.settings;
    t.jpegColour = JpegStreamColour(s);
    d.regionActive = false;
    d.region = {};
    if (d.planeOutput != 0) // no pixels: every frame has its planes
        return d.reduction == 1 && !RegionAsked(props) ? 0 : JPEG_INVALID_PROPERTIES;
    if (!AcceptedReadPair(t.jpegColour, d.componentCount, t.imageColour, t.imageChannels))
        return JPEG_INVALID_PROPERTIES;
    if (int rc = JpegSelectOutputKernel(s))
        return rc;

    const JpegRegion& r = props.OutputRegion;
    // A zero right or bottom edge means the full extent, so a region is active only if it cuts
    // something off; all four edges zero give the whole image and no region.
    const bool active = (r.Right != 0 && r.Right < d.outWidth) || (r.Bottom != 0 && r.Bottom < d.outHeight) ||
                        r.Left >= 1 || r.Top >= 1;
    d.regionActive = active;
    d.region = {};
    if (active) {
        d.region.left = std::max(r.Left, 0);
        d.region.top = std::max(r.Top, 0);
        // Edges are clamped to the output: Left 10 with Right 0 on a 640-wide output gives columns
        // 10..640.
        d.region.right = r.Right <= 0 ? d.outWidth : std::min(r.Right, d.outWidth);
        d.region.bottom = r.Bottom <= 0 ? d.outHeight : std::min(r.Bottom, d.outHeight);
        if (d.region.left >= d.region.right || d.region.top >= d.region.bottom)
            return JPEG_INVALID_PROPERTIES;
    }
    // Bytes per line include the caller's padding. A negative height makes the buffer bottom-up,
    // starting at its last line and stepping backwards.
    const ptrdiff_t stride = static_cast<ptrdiff_t>(t.imageWidth) * t.imageChannels + t.imagePadBytes;
    d.outBytes = t.imageChannels;
    d.outStride = t.imageHeight < 0 ? -stride : stride;
    d.outBase = t.imageBytes;
    if (t.imageHeight < 0)
        d.outBase = t.imageBytes + static_cast<ptrdiff_t>(-t.imageHeight - 1) * stride;
    // Without a region, writes are clipped to the smaller of the buffer and the image; with a
    // region, only the buffer bounds apply.
    d.clipWidth = active ? t.imageWidth : std::min(t.imageWidth, d.outWidth);
    d.clipHeight = active ? std::abs(t.imageHeight) : std::min(std::abs(t.imageHeight), d.outHeight);
    d.stripMcuRows = 0;
    if (t.stripRows > 0) {
        // Whole MCU rows a strip, top-down, every pixel of a row.
        if (active || d.smooth || t.imageHeight < 0 || t.stripRows < std::min(d.mcuOutHeight, d.outHeight))
            return JPEG_INVALID_PROPERTIES;
        // Strip height in whole MCU rows, rounded down and at least 1: 40 rows with 16-row MCUs
        // gives 2.
        d.stripMcuRows = std::max(1, t.stripRows / d.mcuOutHeight);
        d.stripClipHeight = d.clipHeight;
        JpegPlaceStrip(d, 0);
    }
    return 0;
}

// Builds the dequantiser for one table only when the method differs from the one last built;
// ReadQuantTables sets the method to -1 to force a rebuild.
void PrepareDequant(DecoderState& d, int table, int method)
{
    if (d.dequantMethod[table] == method)
        return;
    if (method == 1) {
        // The accurate form also keeps the low 16 bits of each entry as int16 in dequantLow.
        JpegPrepareDequantAccurate(d.quantValues[table], d.dequant[table]);
        for (int i = 0; i < 64; ++i)
            d.dequantLow[table][i] = static_cast<int16_t>(static_cast<uint16_t>(d.dequant[table][i]));
    } else
        JpegPrepareDequantFast(d.quantValues[table], d.dequant[table]);
    d.dequantMethod[table] = method;
}

// The restart index belongs to one image: a different stream, scan or frame
// starts a new one.
void PrepareRestartIndex(CodecState& s, const JPEG_PROPERTIES& props)
{
    DecoderState& d = s.dec;
    RestartIndexKey key;
    // The image is identified by the file name, or by the memory base and size, together with the
    // scan's byte offset, geometry, interval and sampling factors. Factors are packed as h*16+v,
    // so 2x1 gives 33.
    if (d.source.isFile())
        key.file = props.JpegFile ? props.JpegFile : "";
    key.base = d.source.base;
    key.size = d.source.size;
    key.scanOffset = d.source.bits.consumed;
    key.width = d.width;
    key.height = d.height;
    key.interval = d.restartInterval;
    for (int c = 0; c < d.componentCount; ++c)
        key.factors[c] = d.components[c].h * 16 + d.components[c].v;
    // A matching key with one entry per MCU row keeps the existing index; anything else resets it
    // to mcuRows empty entries.
    if (key == d.restartIndexKey && static_cast<int>(d.restartIndex.size()) == d.mcuRows)
        return;
    d.restartIndex.assign(static_cast<size_t>(d.mcuRows), RestartEntry{});
    d.restartIndexKey = key;
}

// A buffered scan is done: which components are complete now.
void NoteBufferedScan(DecoderState& d, const DecodeScanRecord& scan)
{
    // A sequential scan completes every component it carries. In a progressive stream, DC is
    // complete after a DC scan at Al 0, and AC after a band that reaches coefficient 63 at Al 0.
    for (int k = 0; k < scan.ns; ++k) {
        const int c = scan.components[k].index;
        if (!d.progressive) {
            d.dcComplete[c] = d.acComplete[c] = true;
            continue;
        }
        if (scan.ss == 0 && scan.al == 0)
            d.dcComplete[c] = true;
        if (scan.ss > 0 && scan.se == 63 && scan.al == 0)
            d.acComplete[c] = true;
    }
    // Marks the store as changed since it was last put out; FinishImage checks this flag.
    d.storeChanged = true;
}

bool StoreComplete(const DecoderState& d)
{
    for (int c = 0; c < d.componentCount; ++c) {
        if (!d.dcComplete[c] || !d.acComplete[c])
            return false;
    }
    return true;
}

// Decodes the current scan and does the bookkeeping after it.
int RunScan(CodecState& s, JPEG_PROPERTIES& props)
{
    DecoderState& d = s.dec;
    // An interrupted decode returns before d.scan is cleared, so the next JpegReadStream call
    // resumes the same scan through RunScan.
    const int rc = JpegDecodeScan(s, props);
    if (rc == JPEG_INTERRUPTED)
        return rc;
    // The record is copied before the reset because the bookkeeping below still reads it.
    const DecodeScanRecord scan = *d.scan;
    d.scan.reset();
    if (rc != 0)
        return rc;
    if (scan.buffered) {
        NoteBufferedScan(d, scan);
        // Strips take the store once, at the end of the image.
        if (StoreComplete(d) && !d.regionActive && d.stripMcuRows == 0)
            return JpegOutputStore(s);
    }
    return 0;
}

// End of the image (EOI, or the end of the data): a store not yet put out
// since it last changed is put out now. A strip read puts it out a strip a
// call, each returning 1; the call after the last returns `result`.
int FinishImage(CodecState& s, int result)
{
    DecoderState& d = s.dec;
    // Starts strip output of a stored image: storeStripRow 0 begins it, later JpegReadStream calls
    // continue until every MCU row is out, and the call after that returns stripResult.
    if (d.scanCounter > 0 && d.stripMcuRows > 0) {
        d.storeStripRow = 0;
        d.stripResult = result;
        return JpegOutputStoreStrip(s);
    }
    // Without strips, the store goes out only when a buffered scan changed it or a region was
    // asked for; scanCounter counts buffered scans only.
    if (d.scanCounter > 0 && (d.storeChanged || d.regionActive))
        return JpegOutputStore(s);
    // A region read reports JPEG_ROI_SUCCESS instead of 0.
    return d.regionActive ? JPEG_ROI_SUCCESS : 0;
}

} // namespace

// Works out the coded colour from the component count and the Adobe transform byte. Three
// components are RGB only with Adobe transform 0, otherwise YCbCr. Four components are YCCK with
// transform 2, otherwise inverted RGBA.
int JpegStreamColour(const CodecState& s)
{
    const DecoderState& d = s.dec;
    switch (d.componentCount) {
    case 1:
        return JPEG_COLOUR_GRAY;
    case 3:
        return d.adobeSeen && d.adobeTransform == 0 ? JPEG_COLOUR_RGB : JPEG_COLOUR_YCBCR;
    case 4:
        return d.adobeSeen && d.adobeTransform == 2 ? JPEG_COLOUR_YCCK : JPEG_COLOUR_INV_RGBA;
    default:
        return JPEG_COLOUR_OTHER;
    }
}

// Reads an SOS header and readies one scan, leaving it in d.scan for RunScan.
int JpegBeginScan(CodecState& s, JPEG_PROPERTIES& props)
{
    DecoderState& d = s.dec;
    if (!d.frameSeen)
        return JPEG_NO_FRAME;
    DecodeScanRecord scan;
    if (int rc = ReadScanHeader(s, scan))
        return rc;
    const bool progressive = d.progressive;
    for (int k = 0; k < scan.ns; ++k) {
        const DecodeScanComponent& sc = scan.components[k];
        // A progressive DC refinement (Ah > 0) needs no DC table, and a DC scan needs no AC table.
        const bool needsDc = !progressive || (scan.ss == 0 && scan.ah == 0);
        const bool needsAc = !progressive || scan.ss > 0;
        if ((needsDc && !d.dcTables[sc.dcTable].built) || (needsAc && !d.acTables[sc.acTable].built))
            return JPEG_NO_HUFFMAN_TABLE;
        if (!d.quantDefined[sc.quantTable])
            return JPEG_NO_QUANT_TABLE;
    }
    if (d.stripScanTaken)
        return JPEG_NOT_SUPPORTED; // a strip read puts out one scan
    // The output layout is fixed once, at the first scan of the image.
    if (d.scanCounter == 0) {
        if (int rc = PrepareOutput(s, props))
            return rc;
    }
    // Dequantisers are readied for every frame component, not just this scan's, using the current
    // DCT method.
    for (int c = 0; c < d.componentCount; ++c) {
        if (d.quantDefined[d.components[c].quantNumber])
            PrepareDequant(d, d.components[c].quantNumber, s.settings.dctMethod);
    }
    scan.restartInterval = d.restartInterval;
    // A scan goes straight to the output only when it is sequential, covers every component,
    // follows no buffered scan and no planes are asked for; otherwise its coefficients go into the
    // store.
    scan.buffered = progressive || scan.ns < d.componentCount || d.scanCounter > 0 || d.planeOutput != 0;
    // A direct scan's strips go straight to the caller; a buffered image's
    // go out of the store at the end of the stream.
    if (d.stripMcuRows > 0 && !scan.buffered)
        d.stripScanTaken = true;
    if (scan.buffered) {
        // The store is allocated with the first buffered scan, and scanCounter counts each
        // buffered scan.
        if (d.scanCounter == 0) {
            if (int rc = JpegAllocateStore(s))
                return rc;
        }
        ++d.scanCounter;
    } else {
        // Direct scans use the restart index, which is kept across calls while the image stays the
        // same.
        PrepareRestartIndex(s, props);
    }
    // The bit reader starts each scan empty, with no pending EOB run.
    d.source.bits.eobRun = 0;
    d.source.bits.bitBuffer = 0;
    d.source.bits.bitCount = 0;
    d.scan = scan;
    return 0;
}

// Reads markers until an image finishes, an error occurs, the data ends, or a header or
// tables-only mode reaches its stop point. Pending work from an earlier call comes first.
int JpegReadStream(CodecState& s, JPEG_PROPERTIES& props, int mode)
{
    DecoderState& d = s.dec;
    const bool header = JpegIsHeaderMode(mode);
    const bool tablesOnly = mode == 4 || mode == 5;
    bool imageEnded = false; // a tables-only part ended: the next marker must be SOI

    // storeStripRow >= 0 means FinishImage has started strip output; each call puts out one more
    // strip until mcuRows is reached.
    if (d.storeStripRow >= 0) {
        if (d.storeStripRow < d.mcuRows)
            return JpegOutputStoreStrip(s);
        return d.stripResult;
    }
    if (d.scan) {
        const int rc = RunScan(s, props);
        if (rc != 0)
            return rc;
    } else {
        // For a fresh image, every per-image flag is cleared before SOI is required.
        d.frameSeen = false;
        d.scanCounter = 0;
        std::fill(std::begin(d.dcComplete), std::end(d.dcComplete), false);
        std::fill(std::begin(d.acComplete), std::end(d.acComplete), false);
        d.storeChanged = false;
        d.stripMcuRows = 0;
        d.stripScanTaken = false;
        d.adobeSeen = false;
        d.jfifSeen = false;
        int code = 0;
        if (int rc = JpegReadMarker(d.source, &code))
            return rc;
        if (code != kSoi)
            return JPEG_NOT_JPEG;
        d.restartInterval = 0;
    }

    for (;;) {
        int code = 0;
        if (int rc = JpegReadMarker(d.source, &code))
            return rc;
        if (imageEnded && code != kSoi)
            return JPEG_NO_IMAGE;
        imageEnded = false;
        int rc = 0;
        switch (code) {
        // At the end of the data before EOI, decoding modes still put out an image that has a
        // frame, marked as ended early. The call returns the end-of-data error unless that output
        // fails or is interrupted.
        case kEndOfData:
            if (!header && d.frameSeen) {
                d.source.bits.endedEarly = true; // no EOI: what was decoded goes out
                rc = FinishImage(s, StreamEndCode(s));
                if (rc < 0 || rc == JPEG_INTERRUPTED)
                    return rc;
            }
            return StreamEndCode(s);
        case kSoi:
            // A new SOI, such as one after a tables-only part, clears the restart interval.
            d.restartInterval = 0;
            break;
        case kApp0:
            // Mode 6 skips APP0 entirely.
            rc = mode == 6 ? JpegSkipSegment(d.source) : ReadJfifSegment(s, props, mode);
            break;
        case kApp14:
            rc = ReadAdobeSegment(s, props);
            break;
        case kCom:
            rc = ReadComment(s, props, header);
            break;
        case kDqt:
            rc = ReadQuantTables(s);
            break;
        case kDht:
            rc = ReadHuffmanTables(s);
            break;
        case kDri:
            rc = ReadRestartInterval(s);
            break;
        case kSof0:
        case kSof1:
        case kSof2:
            // Tables-only modes stop at the frame marker; stopOffset points at its 0xFF, two bytes
            // before the current position.
            if (tablesOnly) {
                d.stopOffset = static_cast<int64_t>(d.source.bits.consumed) - 2;
                return 0;
            }
            if (d.frameSeen)
                return JPEG_MULTIPLE_FRAMES;
            rc = ReadFrameHeader(s, code);
            break;
        case kSos:
            // Header modes stop at the first SOS, which must come after a frame.
            if (header) {
                if (!d.frameSeen)
                    return JPEG_NO_FRAME;
                d.stopOffset = static_cast<int64_t>(d.source.bits.consumed) - 2;
                return 0;
            }
            // The scan is decoded in this same call; an interruption returns with the scan still
            // pending.
            rc = JpegBeginScan(s, props);
            if (rc == 0)
                rc = RunScan(s, props);
            if (rc != 0)
                return rc;
            break;
        case kEoi:
            if (header)
                return 0;
            if (!d.frameSeen) {
                imageEnded = true; // tables only so far: an image stream follows
                break;
            }
            // EOI after a frame ends the image and puts out what the store holds.
            return FinishImage(s, 0);
        default:
            if (UnsupportedFrame(code))
                return JPEG_UNSUPPORTED_FRAME;
            // Stray RST markers outside a scan are ignored; any other marker is skipped by its
            // length.
            if (code >= kRst0 && code <= kRst7)
                break;
            rc = JpegSkipSegment(d.source);
            break;
        }
        if (rc != 0)
            return rc;
    }
}

} // namespace thermjpeg
