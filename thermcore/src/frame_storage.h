// Zeroed storage for frame buffers, laid out for the system's huge pages.
#pragma once

#include <cstddef>

namespace thermcore {

// The size of a huge page (x86-64, 64-bit ARM with 4 KiB pages).
inline constexpr size_t kHugePageBytes = size_t{2} << 20;
// Frames from this size up share huge pages with others (up to half a
// huge page) or start on their own (larger ones); smaller ones come from
// the C library.
inline constexpr size_t kSharedFrameMin = size_t{64} << 10;
inline constexpr size_t kSharedFrameMax = kHugePageBytes / 2;

// size bytes that read 0, for a buffer the program fills at once (a gray
// frame). A new page costs a fault as it is first written, and that costs
// more than the filling (most of all in a virtual machine); a region aligned
// to 2 MiB and advised for huge pages takes one fault for 2 MiB instead of
// 512. So frames of kSharedFrameMin to kSharedFrameMax bytes are placed one
// after another in shared 2 MiB regions (three 640 x 480 gray frames to a
// region). A region goes back to the system when the last frame placed in
// it is freed, but one empty region is kept for the frames that follow.
// A frame is fresh memory, which the system hands out zeroed, or lies in
// the kept region, where it is cleared. Larger frames start a region of
// their own: its whole huge pages are advised, its last part too when it
// fills at least three quarters of one. The pages are mapped for writing at
// once. Where the system refuses the advice, the frames lie on ordinary
// pages. Safe from any thread.
//
// Throws std::bad_alloc when no memory can be had. Free with
// freeFrameStorage and the same size.
void* allocateFrameStorage(size_t size);
void freeFrameStorage(void* data, size_t size) noexcept;

// How many shared regions are held now, the empty one kept included (for
// the tests).
size_t sharedFrameRegions();

}  // namespace thermcore
