/*
 * Implements the byte sink shared by the encoders. Entropy bits gather in bitBuffer/bitCount, and
 * each whole byte they give is stored with a 0x00 after every 0xFF. Raw marker bytes first
 * complete the pending bits with zero padding, then go out unstuffed. File output cycles one fixed
 * buffer through JpegFlushFileBuffer, while memory output fails with JPEG_OUTPUT_TOO_SMALL when
 * full. JpegFinishOutput pads and flushes at the end of the stream.
 */
#include "bit_output.h"

#include "file_io.h"

namespace thermjpeg {
namespace {

// Stores one byte: a full file buffer is written out first; a full memory
// output fails.
int StoreByte(OutputRecord& out, uint8_t byte)
{
    // For file output, `flushed` counts the bytes already written, so the buffer can be reused.
    if (out.current >= out.end) {
        if (!out.isFile())
            return JPEG_OUTPUT_TOO_SMALL;
        if (int rc = JpegFlushFileBuffer(out))
            return rc;
    }
    *out.current++ = byte;
    return 0;
}

int StoreEntropyByte(OutputRecord& out, uint8_t byte)
{
    if (int rc = StoreByte(out, byte))
        return rc;
    return byte == 0xFF ? StoreByte(out, 0) : 0;
}

// The bytes that completing the pending bits will store, stuffing included.
size_t PendingSize(const OutputRecord& out)
{
    // Counts whole bytes from the top of the pending bits, then one more for a partial byte. For
    // example, 12 bits whose top 8 are 0xFF give 2 + 1 = 3.
    size_t size = 0;
    int count = out.bitCount;
    while (count >= 8) {
        count -= 8;
        size += static_cast<uint8_t>(out.bitBuffer >> count) == 0xFF ? 2 : 1;
    }
    return size + (count > 0 ? 1 : 0);
}

// Stores every pending bit; a partial byte is padded with zero bits.
int CompletePendingByte(OutputRecord& out)
{
    if (int rc = JpegEmitPendingBytes(out))
        return rc;
    if (out.bitCount > 0) {
        // Left-aligns the partial byte and pads with zero bits. For example, 3 bits 101 become
        // 10100000.
        const uint8_t byte = static_cast<uint8_t>(out.bitBuffer << (8 - out.bitCount));
        out.bitCount = 0;
        if (int rc = StoreEntropyByte(out, byte))
            return rc;
    }
    out.bitBuffer = 0;
    return 0;
}

} // namespace

// Writes the file buffer out and rewinds it.
int JpegFlushFileBuffer(OutputRecord& out)
{
    const size_t count = static_cast<size_t>(out.current - out.start);
    if (count == 0)
        return 0;
    size_t written = 0;
    // A short write counts as a failure; nothing is added to `flushed` and the buffer is not
    // rewound.
    if (!JpegWriteFile(out.file, out.start, count, &written) || written != count)
        return JPEG_FILE_ERROR;
    out.flushed += static_cast<int64_t>(count);
    out.current = out.start;
    return 0;
}

void JpegOutputInit(OutputRecord& out, uint8_t* address, int64_t size)
{
    if (out.isFile()) {
        out.start = out.fileBuffer;
        out.end = out.fileBuffer + kFileBufferSize;
    } else {
        out.start = address;
        out.end = address + size;
    }
    out.current = out.start;
    out.flushed = 0;
    out.bitBuffer = 0;
    out.bitCount = 0;
}

int JpegEmitPendingBytes(OutputRecord& out)
{
    while (out.bitCount >= 8) {
        const uint8_t byte = static_cast<uint8_t>(out.bitBuffer >> (out.bitCount - 8));
        if (int rc = StoreEntropyByte(out, byte))
            return rc;
        out.bitCount -= 8;
    }
    return 0;
}

int JpegOutputWriteBytes(const uint8_t* bytes, size_t length, OutputRecord& out)
{
    if (!out.isFile()) {
        // Memory output is checked before anything is stored, so a failing call leaves the output
        // unchanged.
        const size_t room = static_cast<size_t>(out.end - out.current);
        const size_t pending = PendingSize(out);
        if (pending > room || length > room - pending)
            return JPEG_OUTPUT_TOO_SMALL;
    }
    if (int rc = CompletePendingByte(out))
        return rc;
    for (size_t i = 0; i < length; ++i) {
        if (int rc = StoreByte(out, bytes[i]))
            return rc;
    }
    return 0;
}

int JpegFinishOutput(OutputRecord& out)
{
    // A record never initialised (null start) has nothing pending. A file is still flushed.
    if (int rc = out.start ? JpegOutputWriteBytes(nullptr, 0, out) : 0)
        return rc;
    return out.isFile() ? JpegFlushFileBuffer(out) : 0;
}

} // namespace thermjpeg
