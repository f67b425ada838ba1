// GrayFrame: the gray frame of an image object.
//
// Its grays lie in storage of its own, or, for a still image opened from
// bytes in memory, where they lie in those bytes (a camera file stores its
// frame as little-endian 16-bit grays): a report of many images then holds
// each frame once, in the file bytes it keeps anyway. A frame that holds no
// grays yet reads 0 everywhere from one read-only block of zeros that the
// process shares. Readers take data(); a writer takes writable(), which
// first copies grays read in place into storage of the frame's own, so the
// bytes they lie in are never written.
//
// Grays read in place may also be held with their border repair still to
// be made (repairLater): the frame reads as repaired all the same, the
// repaired grays being copied into storage of the frame's own when they are
// first read, so that an object whose picture alone was made holds no copy
// of the grays its memory image already has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "uninitialised_vector.h"

namespace thermcore {

class GrayFrame {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint16_t* data() const {
        if (repair_ != nullptr) makeRepair();
        return data_;
    }
    uint16_t operator[](size_t i) const { return data()[i]; }
    // Whether the grays are read in place from bytes the frame does not own.
    bool readInPlace() const { return size_ != 0 && data_ != own_.data() && !zeros_; }

    // Repairs grays in place: a width x height frame (repairBorderGrays).
    using Repair = void (*)(uint16_t* grays, int64_t width, int64_t height);
    // The grays read in place, without their repair (what repairLater
    // leaves to be made); data() for any other frame.
    const uint16_t* unrepaired() const { return repair_ != nullptr ? data_ : data(); }
    // Grays read in place are held as they lie, repaired when first read,
    // and so is a copy that only that repair made (nothing wrote it since):
    // true. Any other frame is left as it is (false).
    bool repairLater(Repair repair, int64_t width, int64_t height);
    // Bytes of the frame's own storage.
    size_t ownBytes() const { return own_.capacity() * sizeof(uint16_t); }

    // n grays, all 0, held by no storage of the frame's own.
    void zeros(size_t n);
    // n grays, those already there kept and the new ones 0 (nothing
    // changes when there are n): a new size takes storage of the frame's
    // own, its new pages mapped for the writes that follow.
    void resizeZeroed(size_t n);
    // The n grays where they lie: bytes that stay unchanged and readable
    // until the frame reads other grays or keeps these (keepOwnCopy).
    // Only where they are aligned and in the host's order (inPlaceAllowed).
    void readFrom(const uint16_t* grays, size_t n);
    static bool inPlaceAllowed(const uint8_t* bytes);
    // n grays in storage of the frame's own, for a reader that writes every
    // one of them.
    std::span<uint16_t> ownForFill(size_t n);
    // The grays, in storage of the frame's own, to be written.
    std::span<uint16_t> writable();
    // Before the bytes it reads in place go: the frame takes a copy.
    void keepOwnCopy() {
        if (readInPlace()) writable();
        placed_ = nullptr;
    }
    // Drops the grays (an object that ends).
    void release();

private:
    // n grays in storage of the frame's own: those held kept, new ones 0.
    void takeOwn(size_t n);
    // The repair left to be made, made on a copy of the frame's own.
    void makeRepair() const;
    void point(const uint16_t* at, size_t n, bool zeros) {
        data_ = at;
        size_ = n;
        zeros_ = zeros;
        repair_ = nullptr;
        placed_ = nullptr;
    }

    // Mutable: a frame whose repair is pending makes it when first read,
    // and reads the same grays before and after.
    mutable ZeroedVector<uint16_t> own_;
    mutable const uint16_t* data_ = nullptr;
    size_t size_ = 0;
    bool zeros_ = false;
    mutable Repair repair_ = nullptr;
    // Where the grays of a copy that the pending repair alone made lie.
    mutable const uint16_t* placed_ = nullptr;
    mutable Repair lastRepair_ = nullptr;
    int64_t repairWidth_ = 0;
    int64_t repairHeight_ = 0;
};

}  // namespace thermcore
