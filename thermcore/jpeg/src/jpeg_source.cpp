/*
 * Reads the bytes of a JPEG stream either from a memory buffer or from a file descriptor, and
 * keeps its position in the BitReader fields next, bytesLeft and consumed, which it shares with
 * the bit-level reader. In file mode JpegSourceFill pulls blocks into s.buffer, and the bit reader
 * calls it through RefillBits. In memory mode the whole input is already present. The Take
 * functions hand out pointers into the input, the marker and segment readers parse the stream's
 * structure, and Seek repositions it. One of the Attach calls must come first, because it sets the
 * mode and resets the reader.
 */
#include "jpeg_source.h"

#include <cstring>

#include "file_io.h"
#include "thermjpeg.h"

namespace thermjpeg {
namespace {

// The bit reader's refill of file input.
int RefillBits(BitReader& reader, void* context)
{
    // The context is the JpegSource that JpegSourceReset registers, and the reader argument is
    // unused.
    auto& source = *static_cast<JpegSource*>(context);
    (void)reader;
    return JpegSourceFill(source);
}

// Running out of data reports the mode's error code, and JpegReadMarker turns both codes into
// kEndOfData.
int EndCode(const JpegSource& source) { return source.isFile() ? JPEG_FILE_ERROR : JPEG_MEMORY_ERROR; }

// Makes at least n bytes available when the input holds them: 0, or 1 when
// it ends first, or a negative error.
int Ensure(JpegSource& s, size_t n)
{
    while (s.bits.bytesLeft < n) {
        if (!s.isFile())
            return 1;
        const size_t before = s.bits.bytesLeft;
        if (int rc = JpegSourceFill(s))
            return rc;
        // A fill that adds no bytes means the file has ended, so the loop reports 1 instead of
        // spinning.
        if (s.bits.bytesLeft == before)
            return 1;
    }
    return 0;
}

void Advance(JpegSource& s, size_t n)
{
    s.bits.next += n;
    s.bits.bytesLeft -= n;
    s.bits.consumed += n;
}

} // namespace

void JpegSourceAttachMemory(JpegSource& source, const uint8_t* data, size_t size)
{
    source.file = -1;
    source.base = data;
    // A null pointer gives size 0, so every read reaches the end at once.
    source.size = data ? size : 0;
    JpegSourceReset(source);
}

void JpegSourceAttachFile(JpegSource& source, int file)
{
    source.file = file;
    source.base = nullptr;
    source.size = 0;
    JpegSourceReset(source);
}

void JpegSourceReset(JpegSource& s)
{
    BitReader& b = s.bits;
    b.bitBuffer = 0;
    b.bitCount = 0;
    b.marker = 0;
    b.eobRun = 0;
    b.consumed = 0;
    b.endedEarly = false;
    if (s.isFile()) {
        // File mode starts with an empty buffer, and the first Ensure or refill reads the first
        // block.
        b.next = s.buffer;
        b.bytesLeft = 0;
        b.refill = RefillBits;
        b.refillContext = &s;
    } else {
        b.next = s.base;
        b.bytesLeft = s.size;
        b.refill = nullptr;
        b.refillContext = nullptr;
    }
}

int JpegSourceFill(JpegSource& s)
{
    if (!s.isFile())
        return 0;
    BitReader& b = s.bits;
    // Keep the unread rest at the front of the buffer and append a block.
    if (b.bytesLeft > 0 && b.next != s.buffer)
        std::memmove(s.buffer, b.next, b.bytesLeft);
    b.next = s.buffer;
    const size_t room = sizeof s.buffer - b.bytesLeft;
    // At most one block is read, limited by the free room. A read of 0 bytes at end of file leaves
    // bytesLeft unchanged.
    const size_t want = room < kSourceBlockSize ? room : kSourceBlockSize;
    size_t got = 0;
    if (!JpegReadFile(s.file, s.buffer + b.bytesLeft, want, &got))
        return JPEG_FILE_ERROR;
    b.bytesLeft += got;
    return 0;
}

int JpegSourceTake(JpegSource& s, size_t n, const uint8_t** data)
{
    // A file request must fit contiguously in s.buffer. The pointer returned stays good only until
    // the next fill moves or overwrites the buffer.
    if (n > sizeof s.buffer && s.isFile())
        return JPEG_INTERNAL_ERROR;
    int rc = Ensure(s, n);
    if (rc < 0)
        return rc;
    if (rc > 0)
        return EndCode(s);
    *data = s.bits.next;
    Advance(s, n);
    return 0;
}

int JpegSourceTakeCopy(JpegSource& s, size_t n, const uint8_t** data)
{
    // Large file reads are copied piece by piece into gather, and the pointer lasts until the next
    // large TakeCopy clears it.
    if (!s.isFile() || n <= kSourceBlockSize)
        return JpegSourceTake(s, n, data);
    s.gather.clear();
    s.gather.reserve(n);
    size_t left = n;
    while (left > 0) {
        if (s.bits.bytesLeft == 0) {
            if (int rc = JpegSourceFill(s))
                return rc;
            if (s.bits.bytesLeft == 0)
                return JPEG_FILE_ERROR;
        }
        const size_t piece = left < s.bits.bytesLeft ? left : s.bits.bytesLeft;
        s.gather.insert(s.gather.end(), s.bits.next, s.bits.next + piece);
        Advance(s, piece);
        left -= piece;
    }
    *data = s.gather.data();
    return 0;
}

int JpegReadWord(JpegSource& s, int* value)
{
    const uint8_t* p = nullptr;
    if (int rc = JpegSourceTake(s, 2, &p))
        return rc;
    *value = (p[0] << 8) | p[1];
    return 0;
}

int JpegSourceFindMarker(JpegSource& s)
{
    for (;;) {
        int rc = Ensure(s, 1);
        if (rc < 0)
            return rc;
        if (rc > 0)
            return EndCode(s);
        // Scan the buffered bytes for 0xFF.
        const void* hit = std::memchr(s.bits.next, 0xFF, s.bits.bytesLeft);
        if (hit == nullptr) {
            Advance(s, s.bits.bytesLeft);
            continue;
        }
        // Steps past the 0xFF that was found. The loop below skips fill bytes and leaves next on
        // the marker code without consuming it, so FF FF D9 returns with next at D9. FF 00 resumes
        // the outer scan.
        Advance(s, static_cast<size_t>(static_cast<const uint8_t*>(hit) - s.bits.next) + 1);
        for (;;) {
            rc = Ensure(s, 1);
            if (rc < 0)
                return rc;
            if (rc > 0)
                return EndCode(s);
            const uint8_t code = *s.bits.next;
            if (code == 0xFF) { // fill byte
                Advance(s, 1);
                continue;
            }
            if (code == 0x00) { // stuffed byte outside entropy data
                Advance(s, 1);
                break;
            }
            return 0;
        }
    }
}

int JpegReadMarker(JpegSource& s, int* code)
{
    // A marker already held in bits.marker is returned and cleared before any scan.
    if (s.bits.marker != 0) {
        *code = s.bits.marker;
        s.bits.marker = 0;
        return 0;
    }
    const int rc = JpegSourceFindMarker(s);
    // Reaching the end of the input is not an error here: it reports kEndOfData.
    if (rc == JPEG_MEMORY_ERROR || rc == JPEG_FILE_ERROR) {
        *code = kEndOfData;
        return 0;
    }
    if (rc)
        return rc;
    *code = *s.bits.next;
    Advance(s, 1);
    return 0;
}

int JpegSkipSegment(JpegSource& s)
{
    int length = 0;
    // The length counts its own two bytes, so 2 skips nothing. A short read or a value under 2 is
    // a data error.
    if (JpegReadWord(s, &length) != 0 || length < 2)
        return JPEG_DATA_ERROR;
    size_t left = static_cast<size_t>(length - 2);
    while (left > 0) {
        if (s.bits.bytesLeft == 0) {
            // Both the end of the input and a fill error become a data error.
            if (Ensure(s, 1) != 0)
                return JPEG_DATA_ERROR;
        }
        const size_t piece = left < s.bits.bytesLeft ? left : s.bits.bytesLeft;
        Advance(s, piece);
        left -= piece;
    }
    return 0;
}

int JpegSourceSeek(JpegSource& s, int64_t offset)
{
    BitReader& b = s.bits;
    // Bit state is cleared before the offset is checked, so even a rejected seek drops any
    // buffered bits.
    b.bitBuffer = 0;
    b.bitCount = 0;
    b.marker = 0;
    if (offset < 0)
        return JPEG_DATA_ERROR;
    if (s.isFile()) {
        if (!JpegSeekFile(s.file, offset, SeekOrigin::Start))
            return JPEG_FILE_ERROR;
        b.next = s.buffer;
        b.bytesLeft = 0;
    } else {
        // An offset equal to size is accepted and leaves no bytes.
        if (static_cast<uint64_t>(offset) > s.size)
            return JPEG_DATA_ERROR;
        b.next = s.base + offset;
        b.bytesLeft = s.size - static_cast<size_t>(offset);
    }
    b.consumed = static_cast<uint64_t>(offset);
    return 0;
}

} // namespace thermjpeg
