/*
 * Parses a still image in memory: a parameter block, then the grays, then the photo, sound and
 * line table in that order, then a tail that depends on the layout. parseStillBytes checks the
 * block, picks the layout, applies the scene parameters and records where the parts lie.
 * parseStillImage then keeps an owned vector, and parseBorrowedStillImage keeps a span over bytes
 * it does not own. readStillImage chooses between these for file and memory images. Photo and
 * sound are kept as offsets into those bytes, so they are valid only together with the copy kept.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "file_io.h"
#include "numeric.h"
#include "param_block.h"
#include "still_image.h"

namespace thermcore {

namespace {

// Offsets of the parts that follow the block, in 64 bits (four u32 sizes
// cannot overflow them).
struct PartOffsets {
    uint64_t photo = 0;
    uint64_t sound = 0;
    uint64_t lineTable = 0;
    uint64_t end = 0;  // E
};

// For example, with a graySize of 221184 and a photoSize of 1000, the photo starts at
// kParamBlockSize + 221184 and the sound 1000 bytes later.
PartOffsets partOffsets(const IfrParamBlock& b) {
    PartOffsets o{};
    o.photo = kParamBlockSize + uint64_t{b.graySize};
    o.sound = o.photo + b.photoSize;
    o.lineTable = o.sound + b.soundSize;
    o.end = o.lineTable + b.lineTableSize;
    return o;
}

// A part is held only when its size is nonzero and it lies wholly within the available bytes;
// otherwise it is returned as not held.
HeldPart partIfPresent(uint64_t offset, uint32_t size, uint64_t available) {
    HeldPart p;
    if (size != 0 && fitsWithin(offset, size, available)) {
        p.offset = static_cast<size_t>(offset);
        p.size = size;
        p.held = true;
    }
    return p;
}

// Unlike the photo and sound, the line table is copied out of the bytes; when it is absent or cut
// short, it is left empty and not held.
void takeLineTable(IfrObject& obj, std::span<const uint8_t> data, const PartOffsets& o,
                   uint32_t size) {
    const HeldPart part = partIfPresent(o.lineTable, size, data.size());
    obj.lineTableHeld = part.held;
    obj.lineTable.clear();
    if (part.held) {
        obj.lineTable.assign(data.begin() + static_cast<ptrdiff_t>(part.offset),
                             data.begin() + static_cast<ptrdiff_t>(part.offset + part.size));
    }
}

// With a calibration, its background temperature is scaled by 100 and rounded with saturation; for
// example, 23.456 gives 2346.
int32_t backgroundOf(const IfrObject& obj) {
    if (!obj.calibration) return obj.scene.ambient100;
    return roundSat(static_cast<double>(MT_GetBackgroundTemp(&obj.calibration->para)) * 100.0);
}

// "VN410K8/9/10": calibration block (fatal without its tag), then the
// optional display block.
int readRadiometricTail(IfrObject& obj, std::span<const uint8_t> data, uint64_t e) {
    const uint64_t size = data.size();
    // A tail too short for the calibration header, or one without the tag, is fatal (-1).
    if (!fitsWithin(e, kCalibrationHeaderSize, size)) return -1;
    const uint8_t* at = data.data() + e;
    if (loadU32(at) != kCalibrationTag) return -1;
    const uint32_t n = loadU32(at + 4);
    const uint64_t payloadAt = e + kCalibrationHeaderSize;
    // The held calibration and display are dropped only after the tag passes; a payload running
    // past the end then leaves both empty and still returns 0.
    obj.calibration.reset();
    obj.display.reset();
    if (!fitsWithin(payloadAt, n, size)) return 0;  // counts as absent
    obj.calibration = std::make_unique<CalibrationPayload>(CalibrationPayload::fromBytes(
        std::span<const uint8_t>(data.data() + payloadAt, n)));
    const uint64_t displayAt = payloadAt + n;
    // The display block is optional and is read only when it fits whole.
    if (fitsWithin(displayAt, kDisplayBlockSize, size)) {
        obj.display = decodeDisplayBlock(
            std::span<const uint8_t, kDisplayBlockSize>(data.data() + displayAt, kDisplayBlockSize));
    }
    return 0;
}

}  // namespace

void applyBlockParameters(IfrObject& obj, const IfrParamBlock& b, DistanceScale scale,
                          bool keepFactor) {
    SceneState& s = obj.scene;
    s.ambient100 = b.ambient100;
    s.emissivity100 = b.emissivity100;
    s.humidity = b.humidity;
    s.atmoPercent = b.atmoPercent;
    s.firstCorrection100 = b.firstCorrection100;
    s.storedFirstCorrection100 = b.firstCorrection100;
    s.secondCorrection100 = b.secondCorrection100;
    s.correctionInt = b.correctionInt;
    s.paramsValid = 1;
    // Hundredths turns a stored 250 into a distance of 2.5.
    s.distance = scale == DistanceScale::Hundredths ? static_cast<float>(b.distance * 0.01)
                                                    : static_cast<float>(b.distance);
    // With keepFactor, the atmospheric factor is recomputed from the distance truncated to an
    // integer.
    if (keepFactor) obj.atmosphericFactor(truncSat(s.distance));
}

namespace {

// Everything of parsing but keeping the bytes, which the caller does on 0.
int parseStillBytes(IfrObject& obj, std::span<const uint8_t> data) {
    const uint64_t size = data.size();
    if (size < kParamBlockSize) return -1;
    obj.block = decodeParamBlock(std::span<const uint8_t, kParamBlockSize>(data.data(),
                                                                           kParamBlockSize));
    const IfrParamBlock& b = obj.block;
    if (!hasCameraPrefix(b)) return -1;
    const ModelInfo model = lookupModel(b);
    obj.modelVersion = model.version;
    obj.scheme = model.scheme;

    // Each side is bounded before the frame size is computed, and the frame size is computed in 64
    // bits.
    if (b.width == 0 || b.height == 0 || b.width > kMaxImageSide || b.height > kMaxImageSide) {
        return -1;
    }
    const uint64_t frameBytes = uint64_t{b.width} * b.height * 2;
    if (!fitsWithin(kParamBlockSize, frameBytes, size)) return -1;

    const PartOffsets o = partOffsets(b);
    switch (stillLayoutOf(b)) {
        case StillLayout::Dual:
            // The camera wrote the block twice over; the second copy (read
            // again from the start) describes the file and must match its
            // length exactly.
            if (size != o.end) return -1;
            obj.secondBlock = b;
            applyBlockParameters(obj, obj.secondBlock, DistanceScale::Metres, true);
            break;
        case StillLayout::Radiometric:
            // "VN410K8" keeps its distance in metres; the other radiometric models keep it in
            // hundredths.
            if (readRadiometricTail(obj, data, o.end) != 0) return -1;
            applyBlockParameters(obj, b,
                                 isK8(b) ? DistanceScale::Metres : DistanceScale::Hundredths,
                                 false);
            obj.scene.background100 = backgroundOf(obj);
            break;
        case StillLayout::Plane: {
            // The plane layout needs at least a calibration header's worth of bytes after the line
            // table.
            if (!fitsWithin(o.end, kCalibrationHeaderSize, size)) return -1;
            applyBlockParameters(obj, b, DistanceScale::Hundredths, false);
            // A sequence's copy carries 12 more bytes before the table.
            const uint64_t tableAt = o.end + (obj.kind == IFR_KIND_SEQUENCE ? 12 : 0);
            // The table is cleared first, so a short tail leaves the rest of it at 0.
            obj.planeTable.fill(0);
            if (tableAt < size) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(size - tableAt,
                                                                        kPlaneTableSize));
                std::memcpy(obj.planeTable.data(), data.data() + tableAt, n);
            }
            break;
        }
        case StillLayout::Plain:
            applyBlockParameters(obj, b, DistanceScale::Metres, true);
            break;
    }
    // The line table, photo and sound are taken for every layout once its tail is accepted.
    takeLineTable(obj, data, o, b.lineTableSize);
    obj.photo = partIfPresent(o.photo, b.photoSize, size);
    obj.sound = partIfPresent(o.sound, b.soundSize, size);
    return 0;
}

}  // namespace

int parseStillImage(IfrObject& obj, std::vector<uint8_t> data) {
    // The bytes are kept only after a successful parse; on failure the vector is dropped.
    if (parseStillBytes(obj, data) != 0) return -1;
    obj.fileCopy = std::move(data);
    obj.borrowedCopy = {};
    return 0;
}

int parseBorrowedStillImage(IfrObject& obj, std::span<const uint8_t> data) {
    if (data.empty() || parseStillBytes(obj, data) != 0) return -1;
    // The owned copy is released, freeing its memory, because the borrowed span now stands for the
    // bytes.
    obj.fileCopy.clear();
    obj.fileCopy.shrink_to_fit();
    obj.borrowedCopy = data;
    return 0;
}

int readStillImage(IfrObject& obj) {
    std::vector<uint8_t> data;
    if (obj.isMemoryImage()) {
        // A memory image: its bytes are at hand, and from its start they
        // become the file copy without being copied again (the stream
        // over them stays valid: the storage does not move).
        const std::span<const uint8_t> m = obj.memoryBytes;
        // The start offset must lie within the memory image.
        if (obj.startOffset < 0 || static_cast<uint64_t>(obj.startOffset) > m.size()) return -1;
        if (obj.memoryImage.empty()) {
            // Borrowed bytes: read where they lie, never copied.
            return parseBorrowedStillImage(obj, m.subspan(static_cast<size_t>(obj.startOffset)));
        }
        // When the image does not start at 0, or the memory bytes are not memoryImage's storage,
        // the bytes from the start offset are copied.
        if (obj.startOffset != 0 || obj.memoryImage.data() != m.data()) {
            data.assign(m.begin() + static_cast<ptrdiff_t>(obj.startOffset), m.end());
        } else if (parseStillImage(obj, std::move(obj.memoryImage)) != 0) {
            // Refused: the bytes went with the refusal, and so does the stream.
            std::fclose(obj.file);
            obj.file = nullptr;
            obj.memoryBytes = {};
            return -1;
        } else {
            return 0;
        }
    } else if (!readFileTail(obj.file, obj.startOffset, data)) {
        return -1;
    }
    return parseStillImage(obj, std::move(data));
}

}  // namespace thermcore
