#include "pdf_file_reader.h"

#include <limits>

namespace {

// Nesting of arrays and dictionaries read at most; deeper reads as nothing.
constexpr int kMaxDepth = 32;
// "startxref" lies within this many bytes of the end.
constexpr qsizetype kTailBytes = 1024;
// The most objects a table may list.
constexpr qint64 kMaxObjects = 1 << 23;

bool IsSpace(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

bool IsRegular(char c) { return !IsSpace(c) && !IsDelimiter(c); }

} // namespace

qsizetype PdfFileReader::SkipSpace(qsizetype at) const
{
    while (at < m_file.size()) {
        const char c = m_file[at];
        if (c == '%') {
            while (at < m_file.size() && m_file[at] != '\n' && m_file[at] != '\r')
                ++at;
        } else if (IsSpace(c)) {
            ++at;
        } else {
            break;
        }
    }
    return at;
}

std::optional<qint64> PdfFileReader::ParseUnsigned(qsizetype& at) const
{
    qsizetype p = SkipSpace(at);
    qint64 value = 0;
    const qsizetype start = p;
    while (p < m_file.size() && m_file[p] >= '0' && m_file[p] <= '9') {
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (m_file[p] - '0');
        ++p;
    }
    if (p == start || (p < m_file.size() && IsRegular(m_file[p])))
        return std::nullopt;
    at = p;
    return value;
}

bool PdfFileReader::ParseKeyword(qsizetype& at, QByteArrayView keyword) const
{
    const qsizetype p = SkipSpace(at);
    if (m_file.size() - p < keyword.size() || m_file.sliced(p, keyword.size()) != keyword)
        return false;
    const qsizetype end = p + keyword.size();
    if (end < m_file.size() && IsRegular(m_file[end]))
        return false;
    at = end;
    return true;
}

std::optional<PdfFileReader::Value> PdfFileReader::ParseValue(qsizetype& at, int depth) const
{
    if (depth > kMaxDepth)
        return std::nullopt;
    qsizetype p = SkipSpace(at);
    if (p >= m_file.size())
        return std::nullopt;
    Value value;
    value.from = p;
    const char c = m_file[p];
    if (c == '/') {
        ++p;
        while (p < m_file.size() && IsRegular(m_file[p]))
            ++p;
        value.kind = Value::Name;
    } else if (c == '<' && p + 1 < m_file.size() && m_file[p + 1] == '<') {
        if (!ParseDictionary(p, depth + 1))
            return std::nullopt;
        value.kind = Value::Dictionary;
    } else if (c == '<') {
        const qsizetype close = m_file.indexOf('>', p);
        if (close < 0)
            return std::nullopt;
        p = close + 1;
        value.kind = Value::String;
    } else if (c == '(') {
        int open = 0;
        for (; p < m_file.size(); ++p) {
            if (m_file[p] == '\\')
                ++p;
            else if (m_file[p] == '(')
                ++open;
            else if (m_file[p] == ')' && --open == 0)
                break;
        }
        if (p >= m_file.size())
            return std::nullopt;
        ++p;
        value.kind = Value::String;
    } else if (c == '[') {
        ++p;
        while (true) {
            p = SkipSpace(p);
            if (p >= m_file.size())
                return std::nullopt;
            if (m_file[p] == ']')
                break;
            if (!ParseValue(p, depth + 1))
                return std::nullopt;
        }
        ++p;
        value.kind = Value::Array;
    } else if (IsRegular(c)) {
        const qsizetype start = p;
        while (p < m_file.size() && IsRegular(m_file[p]))
            ++p;
        const QByteArrayView token = m_file.sliced(start, p - start);
        bool whole = false;
        const qint64 number = token.toLongLong(&whole);
        if (whole && token[0] != '+' && token[0] != '-') {
            value.kind = Value::Integer;
            value.number = number;
            // "n g R": a reference.
            qsizetype q = p;
            const std::optional<qint64> generation = ParseUnsigned(q);
            if (generation && ParseKeyword(q, "R")) {
                value.kind = Value::Reference;
                p = q;
            }
        } else {
            bool real = false;
            static_cast<void>(token.toDouble(&real));
            value.kind = real || whole ? Value::Real : Value::Keyword;
        }
    } else {
        return std::nullopt;
    }
    value.to = p;
    at = p;
    return value;
}

std::optional<PdfFileReader::Dictionary> PdfFileReader::ParseDictionary(qsizetype& at, int depth) const
{
    if (depth > kMaxDepth)
        return std::nullopt;
    qsizetype p = SkipSpace(at);
    if (m_file.size() - p < 2 || m_file[p] != '<' || m_file[p + 1] != '<')
        return std::nullopt;
    p += 2;
    Dictionary dictionary;
    while (true) {
        p = SkipSpace(p);
        if (m_file.size() - p >= 2 && m_file[p] == '>' && m_file[p + 1] == '>')
            break;
        const std::optional<Value> key = ParseValue(p, depth);
        if (!key || key->kind != Value::Name)
            return std::nullopt;
        const std::optional<Value> value = ParseValue(p, depth);
        if (!value)
            return std::nullopt;
        dictionary.emplace_back(Bytes(*key).sliced(1).toByteArray(), *value);
    }
    at = p + 2;
    return dictionary;
}

bool PdfFileReader::ReadTable()
{
    const qsizetype tail = std::max<qsizetype>(0, m_file.size() - kTailBytes);
    const qsizetype keyword = m_file.lastIndexOf(QByteArrayView("startxref"));
    if (keyword < tail)
        return false;
    qsizetype at = keyword + 9;
    const std::optional<qint64> table = ParseUnsigned(at);
    if (!table || *table >= m_file.size())
        return false;
    at = qsizetype(*table);
    if (!ParseKeyword(at, "xref"))
        return false;
    std::vector<qsizetype> offsets;
    while (!ParseKeyword(at, "trailer")) {
        const std::optional<qint64> first = ParseUnsigned(at);
        const std::optional<qint64> count = ParseUnsigned(at);
        // An entry takes 20 bytes.
        if (!first || !count || *first + *count > kMaxObjects || *count > (m_file.size() - at) / 18)
            return false;
        if (offsets.size() < std::size_t(*first + *count))
            offsets.resize(std::size_t(*first + *count), -1);
        for (qint64 i = 0; i < *count; ++i) {
            const std::optional<qint64> offset = ParseUnsigned(at);
            const std::optional<qint64> generation = ParseUnsigned(at);
            if (!offset || !generation)
                return false;
            if (ParseKeyword(at, "n")) {
                if (*offset >= m_file.size())
                    return false;
                offsets[std::size_t(*first + i)] = qsizetype(*offset);
            } else if (!ParseKeyword(at, "f")) {
                return false;
            }
        }
    }
    std::optional<Dictionary> trailer = ParseDictionary(at, 0);
    if (!trailer || Find(*trailer, "Prev") != nullptr || Find(*trailer, "XRefStm") != nullptr)
        return false;
    const Value* size = Find(*trailer, "Size");
    if (size == nullptr || size->kind != Value::Integer || size->number != qint64(offsets.size()))
        return false;
    m_tableOffset = qsizetype(*table);
    m_trailer = std::move(*trailer);
    m_offsets = std::move(offsets);
    return true;
}

std::optional<PdfFileReader::Dictionary> PdfFileReader::ObjectDictionary(int n, qsizetype* end) const
{
    if (n <= 0 || n >= ObjectCount() || m_offsets[std::size_t(n)] < 0)
        return std::nullopt;
    qsizetype at = m_offsets[std::size_t(n)];
    const std::optional<qint64> number = ParseUnsigned(at);
    const std::optional<qint64> generation = ParseUnsigned(at);
    if (number != n || !generation || !ParseKeyword(at, "obj"))
        return std::nullopt;
    std::optional<Dictionary> dictionary = ParseDictionary(at, 0);
    if (dictionary && end != nullptr)
        *end = at;
    return dictionary;
}

std::optional<QByteArrayView> PdfFileReader::Stream(const Dictionary& dictionary, qsizetype end) const
{
    const Value* lengthValue = Find(dictionary, "Length");
    const std::optional<qint64> length = lengthValue != nullptr ? IntegerOf(*lengthValue) : std::nullopt;
    qsizetype at = end;
    if (!length || *length < 0 || !ParseKeyword(at, "stream"))
        return std::nullopt;
    if (at < m_file.size() && m_file[at] == '\r')
        ++at;
    if (at >= m_file.size() || m_file[at] != '\n' || *length > m_file.size() - at - 1)
        return std::nullopt;
    ++at;
    qsizetype after = at + qsizetype(*length);
    if (!ParseKeyword(after, "endstream"))
        return std::nullopt;
    return m_file.sliced(at, qsizetype(*length));
}

const PdfFileReader::Value* PdfFileReader::Find(const Dictionary& dictionary, QByteArrayView key)
{
    for (const auto& [name, value] : dictionary) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

std::optional<qint64> PdfFileReader::IntegerOf(const Value& value) const
{
    if (value.kind == Value::Integer)
        return value.number;
    if (value.kind != Value::Reference || value.number <= 0 || value.number >= ObjectCount() ||
        m_offsets[std::size_t(value.number)] < 0)
        return std::nullopt;
    qsizetype at = m_offsets[std::size_t(value.number)];
    const std::optional<qint64> number = ParseUnsigned(at);
    const std::optional<qint64> generation = ParseUnsigned(at);
    if (number != value.number || !generation || !ParseKeyword(at, "obj"))
        return std::nullopt;
    const std::optional<qint64> integer = ParseUnsigned(at);
    if (!integer || !ParseKeyword(at, "endobj"))
        return std::nullopt;
    return integer;
}

bool PdfFileReader::IsName(const Value* value, QByteArrayView name) const
{
    return value != nullptr && value->kind == Value::Name && Bytes(*value).sliced(1) == name;
}
