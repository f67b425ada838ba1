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
// So a block whose storage fills most of a huge page starts on a huge page:
// its whole huge pages are advised as such, its last part too when it fills
// at least three quarters of one (a 1.85 MB camera file then holds one
// 2 MiB page), and the rest lies on ordinary pages. Smaller blocks are
// ordinary arrays. Either way the pages are mapped for writing in one call.
// Where the system refuses the advice, the block lies on ordinary pages.
//
// The array is an ordinary QByteArray (shared, detached and freed as any):
// its storage is one block of the C library's heap, its header in front.
// Throws std::bad_alloc when no storage can be had, as QByteArray does.
QByteArray NewBytesForFilling(qsizetype size);

} // namespace platform
