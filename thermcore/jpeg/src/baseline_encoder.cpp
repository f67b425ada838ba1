/*
 * Encodes a baseline JPEG scan MCU by MCU, so that an encode can stop and resume across calls.
 * JpegEncodeBaseline writes the SOF0, optional DRI and SOS headers only when the state holds no
 * ScanRecord. It then runs EncodeMcuLoop, which starts at the record's resumeRow and resumeColumn.
 * Each MCU is prepared from pixels or planes, transformed and quantised (blocks in pairs when a
 * two-block kernel exists), then Huffman-coded with per-component DC predictors kept in the
 * record. Restart markers, interruption and strip ends are decided between MCUs, and EOI is
 * written only after the last MCU.
 */
#include "baseline_encoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "bit_output.h"
#include "stream_writer.h"

namespace thermjpeg {
namespace {

// Per-component coding data resolved once before the MCU loop. The table pointers are borrowed
// from the state's tables, not owned.
struct ComponentCoding {
    // Blocks this component puts in each MCU. For example, a 2x2-sampled luma gives 4.
    int blocks = 0; // H x V
    const HuffmanEncoder* dc = nullptr;
    const HuffmanEncoder* ac = nullptr;
    const uint16_t* multipliers = nullptr;
};

// Returns 0 after the last MCU, or JPEG_INTERRUPTED on an interrupt or strip end, with the resume
// point saved in `scan`. Otherwise it returns the first error from the table lookup, block coding
// or restart-marker write.
int EncodeMcuLoop(CodecState& s, JPEG_PROPERTIES& p, ScanRecord& scan)
{
    const KernelTable& k = s.kernels;
    ComponentCoding comps[JPEG_MAX_COMPONENTS];
    for (int c = 0; c < s.componentCount; ++c) {
        ComponentTables tables;
        if (int rc = JpegComponentTables(s, c, tables))
            return rc;
        comps[c].blocks = s.components[c].h * s.components[c].v;
        comps[c].dc = tables.dc;
        comps[c].ac = tables.ac;
        comps[c].multipliers = tables.quant->multipliers;
    }

    const JpegPlaneInput* planes = s.settings.planeInput;
    // Plane input in Mode 0 gives blocks that are entropy-coded as they stand, with no DCT or
    // quantisation.
    const bool coefficients = planes != nullptr && planes->Mode == 0;
    const uint32_t interval = static_cast<uint32_t>(s.settings.restartInterval);
    const bool strips = s.settings.stripRows > 0;
    int totalBlocks = 0;
    for (int c = 0; c < s.componentCount; ++c)
        totalBlocks += comps[c].blocks;
    // The multipliers of each block of two MCUs, for the two-block transform.
    const uint16_t* blockMultipliers[2 * kMaxBlocksPerMcu];
    // The multipliers are laid out twice, so index b + totalBlocks serves the second MCU of a
    // pair. With 4:4:4 YCbCr (totalBlocks 3), entries 0..2 are Y, Cb, Cr and entries 3..5 repeat
    // them.
    for (int c = 0, b = 0; c < s.componentCount; ++c) {
        for (int i = 0; i < comps[c].blocks; ++i, ++b)
            blockMultipliers[b] = blockMultipliers[b + totalBlocks] = comps[c].multipliers;
    }
    // Null when blocks are already coefficients or no paired kernel exists; the single-block path
    // is then used.
    const FdctQuantize2Kernel pairs = coefficients ? nullptr : k.fdctQuantizeCurrent2;
    // Transforms and quantises `count` blocks, blockAt(0) to blockAt(count -
    // 1), two at a time.
    auto transformPairs = [&](auto blockAt, int count) {
        int b = 0;
        // Pairs consecutive indices. An odd count leaves the last block to the single transform
        // below.
        for (; b + 1 < count; b += 2)
            pairs(blockAt(b), blockMultipliers[b], blockAt(b + 1), blockMultipliers[b + 1]);
        if (b < count) {
            k.fdctCurrent(blockAt(b));
            k.quantizeCurrent(blockAt(b), blockMultipliers[b]);
        }
    };
    // With an odd number of blocks an MCU is transformed together with the
    // next one of its row, so that every block has a partner: the first is
    // kept in `first`, the second stays in the MCU buffer, ready to be coded.
    const bool pairMcus = pairs != nullptr && totalBlocks % 2 != 0;
    // Holds the first MCU of a pair between its transform and its coding, because preparing the
    // second MCU overwrites s.mcuBuffer.
    alignas(32) int16_t first[kMaxBlocksPerMcu * 64];
    bool secondReady = false;

    for (int row = scan.resumeRow; row < s.mcuRows; ++row) {
        // The saved resume column applies only to the first row of this call; later rows start at
        // column 0.
        const int firstColumn = row == scan.resumeRow ? scan.resumeColumn : 0;
        for (int column = firstColumn; column < s.mcusPerRow; ++column) {
            auto prepare = [&](int c) {
                if (planes)
                    JpegCopyMcuFromPlanes(s, *planes, c, row);
                else
                    k.prepareMcu(s, c, row);
            };
            int16_t* mcu = s.mcuBuffer;
            // The second MCU of the previous pair is already transformed in s.mcuBuffer, so it is
            // coded without being prepared again.
            if (secondReady) {
                secondReady = false;
            } else if (pairMcus && column + 1 < s.mcusPerRow) {
                prepare(column);
                // The copy must happen before prepare(column + 1), which refills the same buffer.
                std::memcpy(first, s.mcuBuffer, static_cast<size_t>(totalBlocks) * 64 * sizeof(int16_t));
                prepare(column + 1);
                transformPairs(
                    [&](int b) { return b < totalBlocks ? first + b * 64 : s.mcuBuffer + (b - totalBlocks) * 64; },
                    2 * totalBlocks);
                mcu = first;
                secondReady = true;
            } else {
                prepare(column);
                if (pairs) {
                    transformPairs([&](int b) { return mcu + b * 64; }, totalBlocks);
                } else if (!coefficients) {
                    for (int b = 0; b < totalBlocks; ++b) {
                        k.fdctCurrent(mcu + b * 64);
                        k.quantizeCurrent(mcu + b * 64, blockMultipliers[b]);
                    }
                }
            }
            // Blocks sit component after component, each component's blocks in a row. Each block
            // uses its component's tables and DC predictor.
            const int16_t* block = mcu;
            for (int c = 0; c < s.componentCount; ++c) {
                for (int b = 0; b < comps[c].blocks; ++b, block += 64) {
                    if (int rc = k.encodeBlock(s.out, *comps[c].dc, *comps[c].ac, &scan.dcPredictor[c], block))
                        return rc;
                }
            }

            // No restart marker after the final MCU, since EOI follows directly.
            const bool last = row == s.mcuRows - 1 && column == s.mcusPerRow - 1;
            if (interval != 0 && !last) {
                ++scan.restartCounter;
                if (scan.restartCounter % interval == 0) {
                    // The marker number cycles 0..7. With interval 2, counter 2 gives 0, counter 4
                    // gives 1, and counter 16 gives 7, after which the counter restarts at 0 so
                    // the next marker is 0 again.
                    const int number = static_cast<int>((scan.restartCounter / interval - 1) % 8);
                    if (number == 7)
                        scan.restartCounter = 0;
                    if (int rc = JpegWriteRst(s, number))
                        return rc;
                    // Every DC predictor restarts at 0 after a restart marker, as the decoder does
                    // on reading it.
                    for (auto& predictor : scan.dcPredictor)
                        predictor = 0;
                }
            }

            // Interruption is checked after each MCU, but not in strip mode, where strips alone
            // end a call. The resume point is the next MCU: after column mcusPerRow - 1 it wraps
            // to column 0 of row + 1. After the last MCU this gives resumeRow == mcuRows, so the
            // next call runs no MCUs and goes straight to EOI.
            if (!strips && InterruptRequested(p)) {
                scan.resumeColumn = (column + 1) % s.mcusPerRow;
                scan.resumeRow = scan.resumeColumn == 0 ? row + 1 : row;
                return JPEG_INTERRUPTED;
            }
        }
        // Strip ends are checked only after a whole MCU row has been coded.
        if (JpegStripEndsAfter(s, p, scan, row))
            return JPEG_INTERRUPTED;
    }
    return 0;
}

} // namespace

// True when coding the next MCU row would take the strip past stripRows pixel rows, counted from
// originMcuRow. Example with mcuHeight 16, stripRows 32 and origin 0: row 0 gives min(32, H) = 32,
// which is not more than 32, so the strip goes on. Row 1 gives 48 > 32, so the strip ends with
// resumeRow 2 and InterruptRow 32. The last MCU row never ends a strip.
bool JpegStripEndsAfter(const CodecState& s, JPEG_PROPERTIES& p, ScanRecord& scan, int row)
{
    if (s.settings.stripRows <= 0 || row + 1 >= s.mcuRows ||
        std::min((row + 2) * s.mcuHeight, s.settings.jpegHeight) - s.originMcuRow * s.mcuHeight <=
            s.settings.stripRows)
        return false;
    scan.resumeColumn = 0;
    scan.resumeRow = row + 1;
    p.InterruptColumn = 0;
    p.InterruptRow = (row + 1) * s.mcuHeight;
    return true;
}

// Gathers MCU `column` of MCU row `row` from whole planes into s.mcuBuffer, in the block order the
// encode loop expects.
void JpegCopyMcuFromPlanes(CodecState& s, const JpegPlaneInput& planes, int column, int row)
{
    int16_t* block = s.mcuBuffer;
    for (int c = 0; c < s.componentCount; ++c) {
        const FrameComponent& comp = s.components[c];
        // Samples per plane row: the full width of padded MCUs. For example, 10 MCUs per row with
        // h = 2 gives 160.
        const ptrdiff_t line = static_cast<ptrdiff_t>(s.mcusPerRow) * comp.h * 8;
        for (int by = 0; by < comp.v; ++by) {
            for (int bx = 0; bx < comp.h; ++bx, block += 64) {
                const ptrdiff_t blockRow = static_cast<ptrdiff_t>(row) * comp.v + by;
                const ptrdiff_t blockColumn = static_cast<ptrdiff_t>(column) * comp.h + bx;
                // A block row spans 8 plane rows, so blockRow * 8 * line reaches the block's top
                // line.
                const int16_t* source = planes.Planes[c] + blockRow * 8 * line + blockColumn * 8;
                for (int y = 0; y < 8; ++y)
                    std::memcpy(block + y * 8, source + y * line, 8 * sizeof(int16_t));
                // A nonzero Mode subtracts 128 from every value, the JPEG level shift applied
                // before the DCT.
                if (planes.Mode != 0) {
                    for (int i = 0; i < 64; ++i)
                        block[i] = static_cast<int16_t>(block[i] - 128);
                }
            }
        }
    }
}

int JpegEncodeMcus(CodecState& s, JPEG_PROPERTIES& p, ScanRecord& scan)
{
    const int rc = EncodeMcuLoop(s, p, scan);
    // SIMD state is cleared on every outcome, including errors and interruption.
    s.kernels.clearSimdState();
    return rc;
}

int JpegEncodeBaseline(CodecState& s, JPEG_PROPERTIES& p)
{
    int rc = 0;
    // A present scan record means a resumed encode, whose headers are already written.
    if (!s.scan) {
        ScanRecord& scan = s.scan.emplace();
        scan.componentCount = s.componentCount;
        rc = JpegWriteSof0(s);
        if (rc == 0 && s.settings.restartInterval != 0)
            rc = JpegWriteDri(s, s.settings.restartInterval);
        if (rc == 0)
            rc = JpegWriteSos(s);
        if (rc == 0)
            rc = JpegFinishOutput(s.out);
    }
    if (rc == 0)
        rc = JpegEncodeMcus(s, p, *s.scan);

    if (rc == 0) {
        // Dropping the record first makes the next call a fresh encode, even if writing EOI fails.
        s.scan.reset();
        rc = JpegWriteEoi(s);
        if (rc == 0)
            rc = JpegFinishOutput(s.out);
    } else if (rc == JPEG_INTERRUPTED) {
        // Clears the caller's interrupt request, so the resumed call does not stop at its first
        // MCU. The scan record is kept for that call.
        std::atomic_ref<int32_t>(p.InterruptFlag).store(0, std::memory_order_relaxed);
    } else {
        s.scan.reset();
    }
    return rc;
}

} // namespace thermjpeg
