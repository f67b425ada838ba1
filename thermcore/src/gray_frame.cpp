#include "gray_frame.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "memory_prefault.h"

namespace thermcore {

namespace {

// At least size bytes of zeros, read-only, for the life of the process:
// untouched pages of an anonymous mapping, which cost no memory while only
// read. Blocks are never unmapped (frames may point into any of them).
const uint16_t* sharedZeros(size_t size) {
    static std::mutex mutex;
    static auto* blocks = new std::vector<std::pair<const void*, size_t>>;
    std::lock_guard lock(mutex);
    for (const auto& [at, bytes] : *blocks) {
        if (bytes >= size) return static_cast<const uint16_t*>(at);
    }
    const size_t bytes = std::max<size_t>(size, size_t{1} << 20);
    void* at = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    blocks->emplace_back(at, bytes);
    return static_cast<const uint16_t*>(at);
}

}  // namespace

void GrayFrame::zeros(size_t n) {
    own_.clear();
    own_.shrink_to_fit();
    if (n == 0) {
        point(nullptr, 0, false);
        return;
    }
    point(sharedZeros(n * sizeof(uint16_t)), n, true);
}

void GrayFrame::resizeZeroed(size_t n) {
    if (n != size_) takeOwn(n);
}

bool GrayFrame::repairLater(Repair repair, int64_t width, int64_t height) {
    if (repair_ != nullptr) return true;
    if (placed_ != nullptr && repair == lastRepair_ && width == repairWidth_ && height == repairHeight_) {
        // The copy holds what the repair makes of the grays where they lie.
        const uint16_t* at = placed_;
        own_.clear();
        own_.shrink_to_fit();
        point(at, size_, false);
        repair_ = repair;
        return true;
    }
    if (!readInPlace() || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) != size_)
        return false;
    repair_ = repair;
    repairWidth_ = width;
    repairHeight_ = height;
    return true;
}

void GrayFrame::makeRepair() const {
    const Repair repair = repair_;
    const uint16_t* at = data_;
    repair_ = nullptr;
    auto* self = const_cast<GrayFrame*>(this);
    self->takeOwn(size_);
    repair(self->own_.data(), repairWidth_, repairHeight_);
    placed_ = at;
    lastRepair_ = repair;
}

void GrayFrame::takeOwn(size_t n) {
    if (repair_ != nullptr) makeRepair();
    if (data_ != own_.data()) {
        // Grays read in place, or zeros: the ones kept are copied.
        ZeroedVector<uint16_t> grays;
        grays.resize(n);
        prefaultForWriting(grays.data(), n * sizeof(uint16_t));
        if (!zeros_) std::copy_n(data_, std::min(n, size_), grays.data());
        own_ = std::move(grays);
    } else {
        const size_t had = own_.capacity();
        thermcore::resizeZeroed(own_, n);
        if (own_.capacity() != had) prefaultForWriting(own_.data(), n * sizeof(uint16_t));
    }
    point(own_.data(), n, false);
}

bool GrayFrame::inPlaceAllowed(const uint8_t* bytes) {
    return std::endian::native == std::endian::little &&
           reinterpret_cast<uintptr_t>(bytes) % alignof(uint16_t) == 0;
}

void GrayFrame::readFrom(const uint16_t* grays, size_t n) {
    own_.clear();
    own_.shrink_to_fit();
    point(grays, n, false);
}

std::span<uint16_t> GrayFrame::ownForFill(size_t n) {
    if (data_ != own_.data() || own_.size() != n) {
        if (data_ != own_.data()) {
            own_.clear();
            own_.shrink_to_fit();
        }
        own_.resize(n);
    }
    point(own_.data(), n, false);
    return own_;
}

std::span<uint16_t> GrayFrame::writable() {
    if (repair_ != nullptr) makeRepair();
    placed_ = nullptr;  // the copy is written from here on
    if (size_ != 0 && data_ != own_.data()) takeOwn(size_);
    return {own_.data(), own_.size()};
}

void GrayFrame::release() {
    own_.clear();
    own_.shrink_to_fit();
    point(nullptr, 0, false);
}

}  // namespace thermcore
