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
    const uint16_t* data() const { return data_; }
    uint16_t operator[](size_t i) const { return data_[i]; }
    // Whether the grays are read in place from bytes the frame does not own.
    bool readInPlace() const { return size_ != 0 && data_ != own_.data() && !zeros_; }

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
    }
    // Drops the grays (an object that ends).
    void release();

private:
    // n grays in storage of the frame's own: those held kept, new ones 0.
    void takeOwn(size_t n);
    void point(const uint16_t* at, size_t n, bool zeros) {
        data_ = at;
        size_ = n;
        zeros_ = zeros;
    }

    ZeroedVector<uint16_t> own_;
    const uint16_t* data_ = nullptr;
    size_t size_ = 0;
    bool zeros_ = false;
};

}  // namespace thermcore
