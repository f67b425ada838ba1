#include "platform/huge_page_bytes.h"

#include "platform/memory_prefault.h"

#include <sys/mman.h>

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
    const std::size_t whole = RoundDownToMultiple(need, kHugePageSize);
    const std::size_t tail = need - whole;
    const bool roundUp = tail >= kHugePageSize / 4 * 3;
    const std::size_t advised = roundUp ? whole + kHugePageSize : whole;
    if (advised == 0) {
        QByteArray bytes(size, Qt::Uninitialized);
        PrefaultForWriting(bytes.data(), std::size_t(size));
        return bytes;
    }
    // The block owns every huge page it is advised on: a page shared with
    // another block would stay when this one is freed.
    const std::size_t blockSize = roundUp ? advised : need;
    void* block = nullptr;
    if (posix_memalign(&block, kHugePageSize, blockSize) != 0)
        throw std::bad_alloc();
    // Refused where the system has no transparent huge pages: then the
    // block simply lies on ordinary pages.
    (void)madvise(block, advised, MADV_HUGEPAGE);
    PrefaultForWriting(block, blockSize);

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

} // namespace platform
