#include "platform/freed_memory.h"

#include <malloc.h>

namespace platform {

void KeepFreedBlocksForReuse()
{
#if defined(__GLIBC__)
    // Thresholds set here stay where they are: glibc no longer moves them
    // as blocks come and go. Both are in bytes.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace platform
