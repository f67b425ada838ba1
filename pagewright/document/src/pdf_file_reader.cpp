/*
 * Reads a PDF through bounded random-access reads of the device. The tail gives the "startxref"
 * offset, and ReadTable parses the one classic cross-reference section and trailer found there,
 * keeping each object's offset. ReadObject and IntegerObject read a fixed window at a stored
 * offset and check its "n g obj" header before parsing. Stream finds the raw stream after an
 * object's dictionary, reading an indirect /Length through IntegerObject. Until ReadTable
 * succeeds, ObjectCount is 0, so every object read returns no value.
 */
#include "pdf_file_reader.h"

#include <QIODevice>

#include <algorithm>

namespace {

// "startxref" lies within this many bytes of the end.
constexpr qint64 kTailBytes = 1024;
// The table and trailer take at most this many bytes (20 a listed object).
constexpr qint64 kMaxTableBytes = qint64(64) << 20;
// The most objects a table may list.
constexpr qint64 kMaxObjects = qint64(1) << 22;
// An integer object ("n g obj m endobj") is shorter than this.
constexpr qint64 kIntegerWindow = 64;

} // namespace

QByteArray PdfFileReader::Read(qint64 at, qint64 length) const
{
    const qint64 size = m_file.size();
    // Empty for a start outside the file, a non-positive length or a failed seek; reads stop at
    // the end: size 100, at 90, length 64 gives 10 bytes.
    if (at < 0 || at >= size || length <= 0 || !m_file.seek(at))
        return {};
    return m_file.read(std::min(length, size - at));
}

bool PdfFileReader::IsComplete() const
{
    const qint64 size = m_file.size();
    // In a file shorter than 1024 bytes the tail starts at 0 and is the whole file.
    const qint64 tailAt = std::max<qint64>(0, size - kTailBytes);
    const QByteArray tail = Read(tailAt, kTailBytes);
    const qsizetype keyword = tail.lastIndexOf("startxref");
    if (keyword < 0 || !tail.trimmed().endsWith("%%EOF"))
        return false;
    // 9 is the length of "startxref", so the offset is read just after the keyword.
    qsizetype at = keyword + 9;
    const std::optional<qint64> table = PdfSyntax(tail).ParseUnsigned(at);
    if (!table || *table >= size)
        return false;
    const QByteArray bytes = Read(*table, 16);
    at = 0;
    return PdfSyntax(bytes).ParseKeyword(at, "xref");
}

bool PdfFileReader::ReadTable()
{
    const qint64 size = m_file.size();
    const qint64 tailAt = std::max<qint64>(0, size - kTailBytes);
    const QByteArray tail = Read(tailAt, kTailBytes);
    const PdfSyntax tailSyntax(tail);
    const qsizetype keyword = tail.lastIndexOf("startxref");
    if (keyword < 0)
        return false;
    qsizetype at = keyword + 9;
    const std::optional<qint64> table = tailSyntax.ParseUnsigned(at);
    // The cap bounds the single read below, which takes everything from the table to the end of
    // the file, trailer included.
    if (!table || *table >= size || size - *table > kMaxTableBytes)
        return false;
    const QByteArray bytes = Read(*table, size - *table);
    const PdfSyntax syntax(bytes);
    at = 0;
    if (!syntax.ParseKeyword(at, "xref"))
        return false;
    std::vector<qint64> offsets;
    // Each pass reads one subsection header "first count" and its entries, until "trailer" is
    // reached.
    while (!syntax.ParseKeyword(at, "trailer")) {
        const std::optional<qint64> first = syntax.ParseUnsigned(at);
        const std::optional<qint64> count = syntax.ParseUnsigned(at);
        // An entry takes 20 bytes.
        if (!first || !count || *first + *count > kMaxObjects || *count > (bytes.size() - at) / 18)
            return false;
        // New slots start at -1, so objects no entry marks "n" stay free; a later subsection
        // overwrites an earlier overlapping one.
        if (offsets.size() < std::size_t(*first + *count))
            offsets.resize(std::size_t(*first + *count), -1);
        for (qint64 i = 0; i < *count; ++i) {
            const std::optional<qint64> offset = syntax.ParseUnsigned(at);
            const std::optional<qint64> generation = syntax.ParseUnsigned(at);
            if (!offset || !generation)
                return false;
            if (syntax.ParseKeyword(at, "n")) {
                if (*offset >= size)
                    return false;
                offsets[std::size_t(*first + i)] = *offset;
            } else if (!syntax.ParseKeyword(at, "f")) {
                return false;
            }
        }
    }
    std::optional<PdfSyntax::Dictionary> trailer = syntax.ParseDictionary(at);
    // /Size must equal one past the highest listed object: subsections "0 5" and "7 2" give 9
    // slots, so /Size must be 9.
    if (!trailer || PdfSyntax::Find(*trailer, "Prev") != nullptr || PdfSyntax::Find(*trailer, "XRefStm") != nullptr ||
        PdfSyntax::IntegerEntry(*trailer, "Size") != qint64(offsets.size()))
        return false;
    // Members change only after every check passed, so a failed ReadTable leaves them as they
    // were.
    m_tableOffset = *table;
    m_trailerBytes = bytes;
    m_trailer = std::move(*trailer);
    m_offsets = std::move(offsets);
    return true;
}

std::optional<PdfFileReader::Object> PdfFileReader::ReadObject(int n, qsizetype window) const
{
    // Object 0 is never read; n must lie in the table and be in use.
    if (n <= 0 || n >= ObjectCount() || m_offsets[std::size_t(n)] < 0)
        return std::nullopt;
    Object object;
    object.bytes = Read(m_offsets[std::size_t(n)], window);
    const PdfSyntax syntax(object.bytes);
    qsizetype at = 0;
    const std::optional<qint64> number = syntax.ParseUnsigned(at);
    const std::optional<qint64> generation = syntax.ParseUnsigned(at);
    // The header must name n itself, so an offset that points at another object reads as nothing.
    if (number != n || !generation || !syntax.ParseKeyword(at, "obj"))
        return std::nullopt;
    std::optional<PdfSyntax::Dictionary> dictionary = syntax.ParseDictionary(at);
    if (!dictionary)
        return std::nullopt;
    object.dictionary = std::move(*dictionary);
    // end lies just past the dictionary's ">>", where Stream looks for "stream".
    object.end = at;
    return object;
}

std::optional<qint64> PdfFileReader::IntegerObject(qint64 number) const
{
    if (number <= 0 || number >= ObjectCount() || m_offsets[std::size_t(number)] < 0)
        return std::nullopt;
    const QByteArray bytes = Read(m_offsets[std::size_t(number)], kIntegerWindow);
    const PdfSyntax syntax(bytes);
    qsizetype at = 0;
    const std::optional<qint64> read = syntax.ParseUnsigned(at);
    const std::optional<qint64> generation = syntax.ParseUnsigned(at);
    if (read != number || !generation || !syntax.ParseKeyword(at, "obj"))
        return std::nullopt;
    // A signed or real value fails here, as ParseUnsigned takes digits only.
    const std::optional<qint64> integer = syntax.ParseUnsigned(at);
    if (!integer || !syntax.ParseKeyword(at, "endobj"))
        return std::nullopt;
    return integer;
}

std::optional<QByteArrayView> PdfFileReader::Stream(const Object& object) const
{
    const PdfSyntax syntax(object.bytes);
    const PdfSyntax::Value* lengthValue = PdfSyntax::Find(object.dictionary, "Length");
    std::optional<qint64> length;
    // Any other kind of /Length, or none, leaves length empty and the stream unread.
    if (lengthValue != nullptr && lengthValue->kind == PdfSyntax::Value::Integer)
        length = lengthValue->number;
    else if (lengthValue != nullptr && lengthValue->kind == PdfSyntax::Value::Reference)
        length = IntegerObject(lengthValue->number);
    qsizetype at = object.end;
    if (!length || *length < 0 || !syntax.ParseKeyword(at, "stream"))
        return std::nullopt;
    const QByteArrayView bytes(object.bytes);
    // After "stream" an optional CR, then a required LF, comes before the data.
    if (at < bytes.size() && bytes[at] == '\r')
        ++at;
    // The data must fit in the window after the LF: in a 2048-byte window with the LF at 100, at
    // most 1947 bytes.
    if (at >= bytes.size() || bytes[at] != '\n' || *length > bytes.size() - at - 1)
        return std::nullopt;
    ++at;
    qsizetype after = at + qsizetype(*length);
    if (!syntax.ParseKeyword(after, "endstream"))
        return std::nullopt;
    // The view points into object.bytes, so it is valid only while that Object lives.
    return bytes.sliced(at, qsizetype(*length));
}
