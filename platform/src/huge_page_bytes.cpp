#include "platform/huge_page_bytes.h"

#include "platform/memory_prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace platform {

namespace {

using ByteArrayData = QTypedArrayData<char>;

// Where QByteArray keeps its characters behind its header, as its own
// allocation places them (ByteArrayData::dataStart).
constexpr std::size_t kCharacterAlignment = alignof(ByteArrayData::AlignmentDummy);
constexpr std::size_t kByteArrayHeaderSize = (sizeof(QArrayData) + kCharacterAlignment - 1) / kCharacterAlignment * kCharacterAlignment;

std::size_t RoundDownToMultiple(std::size_t n, std::size_t to) { return n / to * to; }

} // namespace

QByteArray NewBytesForFilling(qsizetype size)
{
    if (size <= 0)
        return QByteArray();
    // Header, characters and the terminating 0.
    const std::size_t need = kByteArrayHeaderSize + std::size_t(size) + 1;
    const std::size_t advised = RoundDownToMultiple(need, kHugePageSize);
    if (advised == 0) {
        QByteArray bytes(size, Qt::Uninitialized);
        PrefaultForWriting(bytes.data(), std::size_t(size));
        return bytes;
    }
    // The block owns every huge page it is advised on: a page shared with
    // another block would stay when this one is freed.
    void* block = nullptr;
    if (posix_memalign(&block, kHugePageSize, need) != 0)
        throw std::bad_alloc();
    // Refused where the system has no transparent huge pages: then the
    // block simply lies on ordinary pages.
    (void)madvise(block, advised, MADV_HUGEPAGE);
    PrefaultForWriting(block, need);

    // The header QByteArray's own allocation writes: one reference, no
    // options, the capacity in characters. Freeing the last reference gives
    // the block back with free(), which takes a posix_memalign block.
    auto* header = static_cast<ByteArrayData*>(::new (block) QArrayData);
    header->ref_.storeRelaxed(1);
    header->flags = {};
    header->alloc = size;
    char* characters = ByteArrayData::dataStart(header, kCharacterAlignment);
    characters[size] = '\0';
    return QByteArray(QByteArray::DataPointer(header, characters, size));
}

namespace {

// A region's size: room for a report's camera files a dozen at a time.
constexpr std::size_t kArenaRegionSize = 16 * kHugePageSize;
// Arrays start on cache lines.
constexpr std::size_t kArenaAlignment = 64;

} // namespace

HugePageArena::~HugePageArena() { release(); }

void HugePageArena::release()
{
    // The arrays placed in the region hold it while they live; freeing the
    // last of them gives the region back with free().
    if (m_region != nullptr && !m_region->deref())
        std::free(m_region);
    m_region = nullptr;
    m_next = m_end = nullptr;
}

QByteArray HugePageArena::NewBytesForFilling(qsizetype size)
{
    if (size < qsizetype(kHugePageSize / 2))
        return platform::NewBytesForFilling(size);
    // The characters and the terminating 0.
    const std::size_t need = std::size_t(size) + 1;
    if (m_region == nullptr || std::size_t(m_end - m_next) < need) {
        release();
        const std::size_t regionSize =
            std::max(kArenaRegionSize, (kByteArrayHeaderSize + need + kHugePageSize - 1) / kHugePageSize * kHugePageSize);
        void* block = nullptr;
        if (posix_memalign(&block, kHugePageSize, regionSize) != 0)
            throw std::bad_alloc();
        // Refused where the system has no transparent huge pages: then the
        // region simply lies on ordinary pages.
        (void)madvise(block, regionSize, MADV_HUGEPAGE);
        // The header QByteArray's own allocation writes, with the arena's
        // reference: freeing the last reference gives the region back with
        // free(), which takes a posix_memalign block.
        auto* header = static_cast<ByteArrayData*>(::new (block) QArrayData);
        header->ref_.storeRelaxed(1);
        header->flags = {};
        header->alloc = qsizetype(regionSize - kByteArrayHeaderSize);
        m_region = header;
        m_next = ByteArrayData::dataStart(header, kCharacterAlignment);
        m_end = static_cast<char*>(block) + regionSize;
    }
    char* characters = m_next;
    PrefaultForWriting(characters, need);
    characters[size] = '\0';
    const std::size_t used = (need + kArenaAlignment - 1) / kArenaAlignment * kArenaAlignment;
    m_next += std::min(used, std::size_t(m_end - m_next));
    m_region->ref();
    return QByteArray(QByteArray::DataPointer(static_cast<ByteArrayData*>(m_region), characters, size));
}

} // namespace platform
