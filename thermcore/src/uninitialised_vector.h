// Vectors whose resize leaves new elements of a trivial type unwritten: for
// large buffers that the next step writes in full, so that growing them
// does not first clear every byte. resize(n, value) still fills.
//
// ZeroedVector takes its storage from allocateFrameStorage (frame_storage.h),
// so new storage reads 0 without being written by the program: large blocks
// are fresh pages, which are zero already, laid out for huge pages. Elements
// regained within the capacity (after a shrink) keep what they held:
// resizeZeroed() clears those.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame_storage.h"

namespace thermcore {

template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using UninitialisedVector = std::vector<T, UninitialisedAllocator<T>>;

template <typename T>
struct ZeroedAllocator {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    using value_type = T;

    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateFrameStorage(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { freeFrameStorage(p, n * sizeof(T)); }

    // The storage holds the elements already (zero); nothing is written.
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using ZeroedVector = std::vector<T, ZeroedAllocator<T>>;

// Resizes v to n elements, every new one 0: new storage is zero as it comes,
// elements regained within the capacity are cleared.
template <typename T>
void resizeZeroed(ZeroedVector<T>& v, size_t n) {
    const size_t had = v.size();
    const bool newStorage = n > v.capacity();
    v.resize(n);
    if (!newStorage && n > had) std::fill(v.begin() + static_cast<std::ptrdiff_t>(had), v.end(), T{});
}

}  // namespace thermcore
