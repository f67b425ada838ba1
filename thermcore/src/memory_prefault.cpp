#include "memory_prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace thermcore {

void prefaultForWriting(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (data == nullptr || pageSize <= 0) return;
    const auto page = static_cast<uintptr_t>(pageSize);
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + size) & ~(page - 1);
    // The result does not matter: a failure leaves the pages to be mapped
    // as they are written.
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace thermcore
