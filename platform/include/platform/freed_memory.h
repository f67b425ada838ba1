// How the program's memory allocator keeps the blocks it is given back.
#pragma once

namespace platform {

// Keeps freed blocks of up to a few MiB (a picture converted for a page,
// its palette form, its compressed rows) for the next such block, instead
// of giving them back to the system at each free: otherwise each next
// picture of a print or an export takes fresh pages, which the system
// clears and maps one fault at a time (in a virtual machine that cost more
// than the picture's own work). Blocks above 4 MiB still come from and go
// back to the system; at most 32 MiB free at the top of a heap is kept.
// Called once at start, before threads are started.
void KeepFreedBlocksForReuse();

} // namespace platform
