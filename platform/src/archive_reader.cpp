/*
 * Reads a binary object archive from a byte span in memory or from a Stream, through one cursor
 * m_pos counted from the archive's start. In stream mode, bytes come through a window buffer that
 * windowAt refills; large byte arrays bypass the window, and comparisons reread both runs from the
 * stream. The primitive, count and string readers check each size against the bytes left and throw
 * ArchiveError on any overrun. readObject decodes object and class tags into a table of entries,
 * so later tags can refer back to classes and objects by index. Created objects stay owned by the
 * reader until adopt hands them out.
 */
#include "platform/archive_reader.h"

#include "archive_tags.h"
#include "byte_io.h"
#include "platform/codepage.h"
#include "platform/huge_page_bytes.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <cstring>
#include <string_view>

namespace platform {

using namespace detail;

// Memory mode: take returns pointers straight into data, so those bytes must stay alive for as
// long as the reader is used.
ArchiveReader::ArchiveReader(QByteArrayView data, const ArchiveClassRegistry& registry, ArchiveDocument* document)
    : m_data(reinterpret_cast<const std::uint8_t*>(data.data())),
      m_size(static_cast<std::size_t>(data.size())),
      m_registry(registry),
      m_document(document)
{
    // readObject treats tag 0 as a null reference and refuses class index 0, so this slot never
    // holds a real entry.
    m_entries.push_back({}); // index 0: no object
}

// Stream mode: offsets are relative to the stream's position at construction, so an archive may
// start partway into a stream.
ArchiveReader::ArchiveReader(Stream& stream, const ArchiveClassRegistry& registry, ArchiveDocument* document)
    : m_size(0),
      m_stream(&stream),
      m_streamStart(stream.position()),
      m_registry(registry),
      m_document(document)
{
    // This is the number of bytes from the start position to the end. The min keeps it at zero
    // rather than wrapping when the position is already past the end, e.g. a size of 100 at
    // position 120 gives 0.
    const std::uint64_t size = stream.size() - std::min(stream.size(), m_streamStart);
    // Where size_t is narrower than 64 bits, a stream longer than it can count is refused up front
    // as end of data.
    if (size > std::numeric_limits<std::size_t>::max())
        fail(ArchiveErrorCode::EndOfData);
    m_size = static_cast<std::size_t>(size);
    m_entries.push_back({}); // index 0: no object
}

ArchiveReader::~ArchiveReader() = default;

namespace {

// What a stream reader reads at once: records are small, file copies are
// read past the window.
constexpr std::size_t kWindowSize = 64 * 1024;

} // namespace

void ArchiveReader::readFromStream(void* out, std::size_t size)
{
    readFromStreamAt(m_pos, out, size);
}

void ArchiveReader::readFromStreamAt(std::size_t pos, void* out, std::size_t size)
{
    // Every read seeks first, because other reads may have moved the stream. A failed seek or a
    // short read is reported at the archive offset pos.
    if (!m_stream->seek(m_streamStart + pos) || !m_stream->readExact(out, size))
        fail(ArchiveErrorCode::EndOfData, pos);
}

const std::uint8_t* ArchiveReader::windowAt(std::size_t size)
{
    // Refills when the cursor is before the window or when the requested run would spill past the
    // window's end. Example: a 65536-byte window at 0, with the cursor at 65530 and a size of 8,
    // needs bytes up to 65538, so a new window starts at 65530.
    if (m_pos < m_windowAt || m_pos - m_windowAt + size > m_window.size()) {
        // Reads at least size bytes, normally a full 64 KiB, but never more than is left unless
        // size itself is larger; callers have already checked size against remaining().
        const std::size_t n = std::max(size, std::min(kWindowSize, remaining()));
        // A window that grew past four default windows for one long run is freed rather than kept,
        // so a single big string does not hold that memory for the rest of the read.
        if (m_window.capacity() > 4 * kWindowSize && n <= kWindowSize)
            std::vector<std::uint8_t>().swap(m_window); // a long string's window is not kept
        m_window.resize(n);
        m_windowAt = m_pos;
        readFromStream(m_window.data(), n);
    }
    return m_window.data() + (m_pos - m_windowAt);
}

// Errors given without an offset are reported at the cursor, which may already be past the start
// of the value that failed.
void ArchiveReader::fail(ArchiveErrorCode code) const { throw ArchiveError(code, m_pos); }
void ArchiveReader::fail(ArchiveErrorCode code, std::size_t offset) const { throw ArchiveError(code, offset); }

// Checks the length against the bytes left before any pointer is formed. In stream mode, the
// returned pointer is valid only until the next take, because the window may be refilled.
const std::uint8_t* ArchiveReader::take(std::size_t size)
{
    if (size > remaining())
        fail(ArchiveErrorCode::EndOfData);
    const std::uint8_t* p = m_stream != nullptr ? windowAt(size) : m_data + m_pos;
    m_pos += size;
    return p;
}

std::uint8_t ArchiveReader::readU8() { return *take(1); }
std::uint16_t ArchiveReader::readU16() { return loadU16(take(2)); }
std::uint32_t ArchiveReader::readU32() { return loadU32(take(4)); }
std::uint64_t ArchiveReader::readU64() { return loadU64(take(8)); }
// The float is rebuilt from its raw bit pattern, so NaN payloads and signed zeros pass through
// unchanged.
float ArchiveReader::readF32() { return std::bit_cast<float>(readU32()); }
double ArchiveReader::readF64() { return std::bit_cast<double>(readU64()); }

void ArchiveReader::readBytes(void* out, std::size_t size)
{
    const std::uint8_t* p = take(size);
    // An empty read copies nothing, so out is never touched then.
    if (size != 0)
        std::memcpy(out, p, size);
}

QByteArray ArchiveReader::readBytes(std::size_t size)
{
    // Large reads from a stream skip the window: the bytes are read once, directly into an
    // arena-backed array, and the window keeps what it held.
    if (m_stream != nullptr && size > kWindowSize) {
        // Straight into the array: a camera file's copy is not read twice.
        if (size > remaining())
            fail(ArchiveErrorCode::EndOfData);
        // The array is sized but not yet filled; the read below fills it, and a failed read throws
        // before m_pos moves.
        QByteArray bytes = m_arena.NewBytesForFilling(static_cast<qsizetype>(size));
        // Filled in place: the array shares its region with the arena, and
        // data() would detach it into a copy.
        readFromStream(const_cast<char*>(bytes.constData()), size);
        m_pos += size;
        return bytes;
    }
    const std::uint8_t* p = take(size);
    // Smaller reads are copied out of the window or the memory span into a new array.
    return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(size));
}

// Consumes bytes only when the next run equals the given bytes. On a mismatch, or when too few
// bytes are left, it returns false with the cursor where it started.
bool ArchiveReader::skipBytesEqualTo(QByteArrayView bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size > remaining())
        return false;
    const auto* want = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (m_stream == nullptr) {
        if (size != 0 && std::memcmp(m_data + m_pos, want, size) != 0)
            return false;
        m_pos += size;
        return true;
    }
    const std::size_t at = m_pos;
    // In stream mode the run is compared one window-sized chunk at a time, so a long comparison
    // never asks windowAt for more than 64 KiB at once.
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(kWindowSize, size - done);
        if (std::memcmp(windowAt(n), want + done, n) != 0) {
            // Undoes the chunks already matched, so a failed comparison consumes nothing.
            m_pos = at;
            return false;
        }
        m_pos += n;
        done += n;
    }
    return true;
}

// Consumes the next size bytes if they equal the size bytes that start at the earlier offset at.
bool ArchiveReader::skipBytesEqualToEarlier(std::size_t at, std::size_t size)
{
    // The earlier run must end at or before the cursor, and the next run must fit in what is left:
    // with at 10 and the cursor at 30, a size of 20 passes and a size of 21 is refused. The checks
    // are written as subtractions so that no sum can overflow.
    if (at > m_pos || size > m_pos - at || size > remaining())
        return false;
    if (m_stream == nullptr) {
        if (size != 0 && std::memcmp(m_data + at, m_data + m_pos, size) != 0)
            return false;
        m_pos += size;
        return true;
    }
    // Both runs come from the stream again, a window of each at a time, into
    // the reader's two comparison windows, made once and used over and over
    // (never cleared: each is read whole before it is compared); whatever
    // the earlier run was read into is not touched.
    if (m_compare == nullptr)
        m_compare = std::make_unique_for_overwrite<std::uint8_t[]>(2 * kWindowSize);
    std::uint8_t* earlier = m_compare.get();
    std::uint8_t* next = earlier + kWindowSize;
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(kWindowSize, size - done);
        readFromStreamAt(at + done, earlier, n);
        readFromStreamAt(m_pos + done, next, n);
        // The cursor moves only after the whole run has matched, so a mismatch consumes nothing.
        if (std::memcmp(earlier, next, n) != 0)
            return false;
        done += n;
    }
    m_pos += size;
    return true;
}

// A count takes two bytes, or six when the first two are 0xFFFF, which escapes to a 32-bit count.
// minElementSize rejects a count whose elements could not fit in the bytes left: with 100 bytes
// left and elements of at least 8 bytes, any count above 12 fails as BadCount at the count's own
// offset. Zero skips this check.
std::uint32_t ArchiveReader::readCount(std::size_t minElementSize)
{
    const std::size_t at = m_pos;
    const std::uint16_t small = readU16();
    const std::uint32_t count = small != 0xFFFF ? small : readU32();
    if (minElementSize != 0 && count > remaining() / minElementSize)
        fail(ArchiveErrorCode::BadCount, at);
    return count;
}

// The length prefix escalates: one byte when below 0xFF, otherwise two bytes when below 0xFFFF,
// otherwise four bytes. A two-byte 0xFFFE marks UTF-16 text, and the prefix then starts over from
// a single byte. Example: 0xFF, then 0xFFFE, then a byte 5 means 5 wide characters.
std::size_t ArchiveReader::readStringLength(bool* wide)
{
    *wide = false;
    std::uint8_t shortLength = readU8();
    if (shortLength < 0xFF)
        return shortLength;
    std::uint16_t length = readU16();
    if (length == 0xFFFE) {
        // UTF-16 text: the length starts over in characters.
        *wide = true;
        shortLength = readU8();
        if (shortLength < 0xFF)
            return shortLength;
        length = readU16();
    }
    if (length < 0xFFFF)
        return length;
    return readU32();
}

QString ArchiveReader::readString()
{
    const std::size_t at = m_pos;
    bool wide = false;
    const std::size_t length = readStringLength(&wide);
    const std::size_t unit = wide ? 2 : 1;
    // Checked by division so that length * unit cannot overflow before take sees it; the error
    // points at the prefix, not at the text.
    if (length > remaining() / unit)
        fail(ArchiveErrorCode::BadCount, at);
    const std::uint8_t* p = take(length * unit);
    // Narrow strings are decoded as GBK; for wide ones, each 16-bit unit becomes one QChar as
    // read.
    if (!wide)
        return fromGbk(QByteArrayView(reinterpret_cast<const char*>(p), static_cast<qsizetype>(length)));
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (std::size_t i = 0; i < length; ++i)
        text[static_cast<qsizetype>(i)] = QChar(loadU16(p + 2 * i));
    return text;
}

// Returns a string's GBK bytes: narrow strings come back raw, without decoding. Wide strings are
// parsed again by readString and encoded to GBK, so both kinds come out in the same encoding.
QByteArray ArchiveReader::readStringBytes()
{
    const std::size_t at = m_pos;
    bool wide = false;
    const std::size_t length = readStringLength(&wide);
    if (!wide) {
        if (length > remaining())
            fail(ArchiveErrorCode::BadCount, at);
        return readBytes(length);
    }
    // Rewinds to the prefix so that readString parses the string again from the start.
    m_pos = at;
    return toGbk(readString());
}

// The table of classes and objects, slot 0 included, is capped at kMaxMapCount entries, so an
// archive cannot grow it without bound.
void ArchiveReader::addEntry(Entry entry)
{
    if (m_entries.size() >= kMaxMapCount)
        fail(ArchiveErrorCode::TooManyObjects);
    m_entries.push_back(entry);
}

ArchiveObject* ArchiveReader::readObject()
{
    const std::size_t at = m_pos;
    const std::uint16_t tag = readU16();
    // In a small tag, the bits of kClassTag are shifted up 16 places and the rest are kept as the
    // index, so both tag sizes are tested the same way below.
    const std::uint32_t objectTag =
        tag == kBigObjectTag ? readU32()
                             : (static_cast<std::uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag & 0xFFFFu);

    if ((objectTag & kBigClassTag) == 0) {
        // A reference to an object read before (or to no object).
        if (objectTag == 0)
            return nullptr;
        // An index past the table, or one that lands on a class slot, is refused. An object read
        // earlier in this archive is returned again, shared rather than recreated.
        if (objectTag >= m_entries.size() || m_entries[objectTag].object == nullptr)
            fail(ArchiveErrorCode::BadIndex, at);
        return m_entries[objectTag].object;
    }

    const ArchiveClass* cls = nullptr;
    // A new class record carries a schema and a name; the name must be registered and the schema
    // must match exactly. The class takes the next table slot, which later tags name by index.
    if (tag == kNewClassTag) {
        const std::uint16_t schema = readU16();
        const std::uint16_t length = readU16();
        if (length == 0 || length > ArchiveClassRegistry::kMaxNameLength)
            fail(ArchiveErrorCode::BadClass, at);
        const std::uint8_t* name = take(length);
        cls = m_registry.find(std::string_view(reinterpret_cast<const char*>(name), length));
        if (cls == nullptr)
            fail(ArchiveErrorCode::BadClass, at);
        if (cls->schema != schema)
            fail(ArchiveErrorCode::BadSchema, at);
        addEntry({cls, nullptr});
    } else {
        const std::uint32_t index = objectTag & ~kBigClassTag;
        // A class reference must name a slot that holds a class; index 0 and object slots are
        // refused.
        if (index == 0 || index >= m_entries.size() || m_entries[index].cls == nullptr)
            fail(ArchiveErrorCode::BadIndex, at);
        cls = m_entries[index].cls;
    }

    // Depth is checked before the object is created, so nested records stop at kMaxDepth levels
    // instead of recursing through load without limit.
    if (m_depth >= kMaxDepth)
        fail(ArchiveErrorCode::TooDeep, at);
    std::unique_ptr<ArchiveObject> created = cls->create();
    if (!created)
        fail(ArchiveErrorCode::BadClass, at);
    ArchiveObject* object = created.get();
    // Entered before its record, so that the record may refer back to it.
    addEntry({nullptr, object});
    // The reader owns each object until adopt takes it. Objects never adopted are freed with the
    // reader, including those created before a throw.
    m_unadopted.emplace(object, std::move(created));

    // Restores the outer object's schema and depth however load ends, including by an exception,
    // so a failure inside a nested record leaves both as they were.
    struct Nesting {
        ArchiveReader& reader;
        std::uint16_t savedSchema = 0;
        ~Nesting()
        {
            reader.m_objectSchema = savedSchema;
            --reader.m_depth;
        }
    } nesting{*this, m_objectSchema};
    ++m_depth;
    // While the record is parsed, m_objectSchema holds the schema of the class being loaded.
    m_objectSchema = cls->schema;
    object->load(*this);
    return object;
}

bool ArchiveReader::isUnadopted(const ArchiveObject* object) const
{
    return m_unadopted.count(object) != 0;
}

// Transfers ownership of an object this reader created and still holds. It returns null for an
// object already adopted or not made by this reader, so each object is handed out at most once.
// The entry table keeps the raw pointer, so later back-references return the same object.
std::unique_ptr<ArchiveObject> ArchiveReader::adopt(ArchiveObject* object)
{
    const auto it = m_unadopted.find(object);
    if (it == m_unadopted.end())
        return nullptr;
    std::unique_ptr<ArchiveObject> owned = std::move(it->second);
    m_unadopted.erase(it);
    return owned;
}

} // namespace platform
