// Byte arrays laid out for the system's huge pages.
#pragma once

#include <QByteArray>

#include <cstddef>

namespace platform {

// The size of a huge page on the systems the program runs on (x86-64 and
// 64-bit ARM with 4 KiB pages).
inline constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

// A byte array of size bytes, not initialised, for a large block that is
// filled right after it is made (a camera file's bytes read from a report).
// Each new page costs a fault as it is first written, which costs far more
// than the filling (most of all in a virtual machine); a region aligned to
// 2 MiB and advised for huge pages takes one fault for 2 MiB instead of 512.
// So a block of at least a huge page starts on a huge page: its whole huge
// pages are advised as such and the rest lies on ordinary pages. The block
// holds exactly its size: a huge page is never taken for a part of one (a
// 1.85 MB camera file would then hold 2 MiB, and the kernel would clear
// the whole of each such page as it maps it). Smaller blocks are ordinary
// arrays. Either way the pages are mapped for writing in one call. Where
// the system refuses the advice, the block lies on ordinary pages.
//
// The array is an ordinary QByteArray (shared, detached and freed as any):
// its storage is one block of the C library's heap, its header in front.
// Throws std::bad_alloc when no storage can be had, as QByteArray does.
QByteArray NewBytesForFilling(qsizetype size);

// Byte arrays for large blocks filled right after they are made (the camera
// files of a report, read one after another), placed one after another in
// shared regions that start on huge pages and are advised for them: each
// array holds exactly its size (and the terminating 0), the pages are
// mapped for writing as each array is made, and a region goes back to the
// system when the arena and the last array placed in it are gone. Blocks of
// less than half a huge page are ordinary arrays.
//
// The arrays are ordinary QByteArrays sharing their region's storage: a
// copy shares, a write to one detaches it into storage of its own, as a
// write to any shared array does. Not safe across threads (one reader's).
class HugePageArena {
public:
    HugePageArena() = default;
    ~HugePageArena();
    HugePageArena(const HugePageArena&) = delete;
    HugePageArena& operator=(const HugePageArena&) = delete;

    // Throws std::bad_alloc when no storage can be had.
    QByteArray NewBytesForFilling(qsizetype size);

private:
    void release();

    QArrayData* m_region = nullptr; // the region arrays are placed in; one reference is the arena's
    char* m_next = nullptr;         // where the next array starts
    char* m_end = nullptr;
};

} // namespace platform
