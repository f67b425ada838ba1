#include "frame_storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "memory_prefault.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define THERMCORE_FRAME_GUARDS 1
#else
#define THERMCORE_FRAME_GUARDS 0
#endif

namespace thermcore {

namespace {

constexpr size_t kPage = 4096;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Under the address sanitizer every frame has a poisoned page behind it, and
// what is not handed out is poisoned too: a write past a frame is caught
// even where the next frame lies.
constexpr size_t kGuard = THERMCORE_FRAME_GUARDS ? kPage : 0;

void poison([[maybe_unused]] void* at, [[maybe_unused]] size_t size) {
#if THERMCORE_FRAME_GUARDS
    ASAN_POISON_MEMORY_REGION(at, size);
#endif
}

void unpoison([[maybe_unused]] void* at, [[maybe_unused]] size_t size) {
#if THERMCORE_FRAME_GUARDS
    ASAN_UNPOISON_MEMORY_REGION(at, size);
#endif
}

// A fresh mapping of size bytes (a multiple of the page size) starting on a
// huge page boundary, or nullptr.
uint8_t* mapAligned(size_t size) {
    const size_t span = size + kHugePageBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto from = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = roundUp(from, kHugePageBytes);
    if (start > from) munmap(raw, start - from);
    const uintptr_t end = from + span;
    if (end > start + size) munmap(reinterpret_cast<void*>(start + size), end - (start + size));
    return reinterpret_cast<uint8_t*>(start);
}

void unmap(void* at, size_t size) {
    unpoison(at, size);  // the addresses may be mapped again for someone else
    munmap(at, size);
}

// Huge pages where the system gives them; refused, ordinary ones.
void adviseHuge(void* at, size_t size) {
    if (size != 0) (void)madvise(at, size, MADV_HUGEPAGE);
}

// A frame of its own: how much is mapped and how much of it is advised.
struct OwnRegion {
    size_t mapped = 0;
    size_t advised = 0;
};
OwnRegion ownRegionFor(size_t size) {
    const size_t whole = size / kHugePageBytes * kHugePageBytes;
    const size_t tail = size - whole;
    if (tail >= kHugePageBytes / 4 * 3) return {whole + kHugePageBytes, whole + kHugePageBytes};
    return {roundUp(size, kPage), whole};
}

// The shared regions: each is filled from its start on and goes back whole
// when its last frame does, but for one empty region kept for the next
// frames (a program that opens one image after another would otherwise map
// and clear a region for each). Frames placed in the kept region are
// cleared where earlier frames lay.
class SharedRegions {
public:
    void* allocate(size_t size) {
        const size_t need = roundUp(size, kPage) + kGuard;
        std::lock_guard<std::mutex> lock(mutex_);
        auto region = std::find_if(regions_.begin(), regions_.end(),
                                   [&](const Region& r) { return kHugePageBytes - r.used >= need; });
        if (region == regions_.end()) {
            uint8_t* base = mapAligned(kHugePageBytes);
            if (base == nullptr) throw std::bad_alloc();
            adviseHuge(base, kHugePageBytes);
            poison(base, kHugePageBytes);
            regions_.push_back({base, 0, 0, 0});
            region = regions_.end() - 1;
        }
        uint8_t* frame = region->base + region->used;
        unpoison(frame, size);
        if (region->used < region->written) std::memset(frame, 0, std::min(size, region->written - region->used));
        region->used += need;
        ++region->live;
        prefaultForWriting(frame, size);
        return frame;
    }

    void free(void* data, size_t size) {
        auto* base = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(data) & ~(kHugePageBytes - 1));
        std::lock_guard<std::mutex> lock(mutex_);
        const auto region =
            std::find_if(regions_.begin(), regions_.end(), [&](const Region& r) { return r.base == base; });
        if (region == regions_.end()) std::abort();  // not a frame of these regions
        poison(data, size);
        if (--region->live != 0) return;
        const bool anotherEmpty = std::any_of(regions_.begin(), regions_.end(),
                                              [&](const Region& r) { return r.live == 0 && r.base != base; });
        if (anotherEmpty) {
            unmap(region->base, kHugePageBytes);
            regions_.erase(region);
        } else {
            region->written = std::max(region->written, region->used);
            region->used = 0;
        }
    }

    size_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return regions_.size();
    }

private:
    struct Region {
        uint8_t* base = nullptr;
        size_t used = 0;     // frames are placed from here on
        size_t live = 0;     // frames placed and not freed
        size_t written = 0;  // below this, earlier frames may have left their bytes
    };
    std::mutex mutex_;
    std::vector<Region> regions_;
};

// Made once and never destroyed: frames may be freed while the program ends.
SharedRegions& shared() {
    static auto* regions = new SharedRegions;
    return *regions;
}

}  // namespace

void* allocateFrameStorage(size_t size) {
    if (size < kSharedFrameMin) {
        void* p = std::calloc(size == 0 ? 1 : size, 1);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    if (size <= kSharedFrameMax) return shared().allocate(size);
    const OwnRegion own = ownRegionFor(size);
    uint8_t* base = mapAligned(own.mapped);
    if (base == nullptr) throw std::bad_alloc();
    adviseHuge(base, own.advised);
    prefaultForWriting(base, own.mapped);
    poison(base, own.mapped);
    unpoison(base, size);
    return base;
}

void freeFrameStorage(void* data, size_t size) noexcept {
    if (data == nullptr) return;
    if (size < kSharedFrameMin) {
        std::free(data);
    } else if (size <= kSharedFrameMax) {
        shared().free(data, size);
    } else {
        unmap(data, ownRegionFor(size).mapped);
    }
}

size_t sharedFrameRegions() { return shared().count(); }

}  // namespace thermcore
