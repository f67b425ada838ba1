/*
 * Tokenizes PDF object syntax in the bytes a PdfSyntax holds. Each parse takes an offset by
 * reference, skips whitespace and % comments, and moves the offset only on success. Values are not
 * decoded: a Value keeps its kind, the span of its bytes and, for integers and references, the
 * number, and Bytes gives the span back. ParseValue and ParseDictionary call each other for nested
 * arrays and dictionaries, down to a depth limit. Find, IsName and IntegerEntry look things up in
 * a parsed dictionary, a list of name and value pairs in file order.
 */
#include "pdf_syntax.h"

#include <limits>

namespace {

// Nesting of arrays and dictionaries read at most; deeper reads as nothing.
constexpr int kMaxDepth = 32;

// NUL counts as whitespace too.
bool IsSpace(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

bool IsRegular(char c) { return !IsSpace(c) && !IsDelimiter(c); }

} // namespace

qsizetype PdfSyntax::SkipSpace(qsizetype at) const
{
    while (at < m_bytes.size()) {
        const char c = m_bytes[at];
        // A comment runs to the line end; the CR or LF is then skipped as space.
        if (c == '%') {
            while (at < m_bytes.size() && m_bytes[at] != '\n' && m_bytes[at] != '\r')
                ++at;
        } else if (IsSpace(c)) {
            ++at;
        } else {
            break;
        }
    }
    return at;
}

std::optional<qint64> PdfSyntax::ParseUnsigned(qsizetype& at) const
{
    qsizetype p = SkipSpace(at);
    qint64 value = 0;
    const qsizetype start = p;
    while (p < m_bytes.size() && m_bytes[p] >= '0' && m_bytes[p] <= '9') {
        // Stops before value * 10 + 9 could overflow, so a number close to the qint64 maximum
        // fails.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (m_bytes[p] - '0');
        ++p;
    }
    // No digits, or digits that run on into a regular character ("12a", "1.5"), fail with at
    // unchanged.
    if (p == start || (p < m_bytes.size() && IsRegular(m_bytes[p])))
        return std::nullopt;
    at = p;
    return value;
}

bool PdfSyntax::ParseKeyword(qsizetype& at, QByteArrayView keyword) const
{
    const qsizetype p = SkipSpace(at);
    if (m_bytes.size() - p < keyword.size() || m_bytes.sliced(p, keyword.size()) != keyword)
        return false;
    const qsizetype end = p + keyword.size();
    // A match followed by a regular character is a longer word, so "n" does not match "null".
    if (end < m_bytes.size() && IsRegular(m_bytes[end]))
        return false;
    at = end;
    return true;
}

std::optional<PdfSyntax::Value> PdfSyntax::ParseValue(qsizetype& at, int depth) const
{
    if (depth > kMaxDepth)
        return std::nullopt;
    qsizetype p = SkipSpace(at);
    if (p >= m_bytes.size())
        return std::nullopt;
    Value value;
    value.from = p;
    const char c = m_bytes[p];
    if (c == '/') {
        ++p;
        while (p < m_bytes.size() && IsRegular(m_bytes[p]))
            ++p;
        value.kind = Value::Name;
    } else if (c == '<' && p + 1 < m_bytes.size() && m_bytes[p + 1] == '<') {
        // Only the nested dictionary's span is kept; its entries are parsed and dropped.
        if (!ParseDictionary(p, depth + 1))
            return std::nullopt;
        value.kind = Value::Dictionary;
    } else if (c == '<') {
        // A hex string ends at the first '>'; its contents are not checked.
        const qsizetype close = m_bytes.indexOf('>', p);
        if (close < 0)
            return std::nullopt;
        p = close + 1;
        value.kind = Value::String;
    } else if (c == '(') {
        // open counts nesting from the first '(' and a backslash skips the next byte, so the
        // string ends at the matching ')'.
        int open = 0;
        for (; p < m_bytes.size(); ++p) {
            if (m_bytes[p] == '\\')
                ++p;
            else if (m_bytes[p] == '(')
                ++open;
            else if (m_bytes[p] == ')' && --open == 0)
                break;
        }
        if (p >= m_bytes.size())
            return std::nullopt;
        ++p;
        value.kind = Value::String;
    } else if (c == '[') {
        ++p;
        while (true) {
            p = SkipSpace(p);
            if (p >= m_bytes.size())
                return std::nullopt;
            if (m_bytes[p] == ']')
                break;
            if (!ParseValue(p, depth + 1))
                return std::nullopt;
        }
        ++p;
        value.kind = Value::Array;
    } else if (IsRegular(c)) {
        const qsizetype start = p;
        while (p < m_bytes.size() && IsRegular(m_bytes[p]))
            ++p;
        const QByteArrayView token = m_bytes.sliced(start, p - start);
        bool whole = false;
        const qint64 number = token.toLongLong(&whole);
        // A sign makes the token Real below, so Integer and Reference numbers are never negative.
        if (whole && token[0] != '+' && token[0] != '-') {
            value.kind = Value::Integer;
            value.number = number;
            // "n g R": a reference.
            qsizetype q = p;
            const std::optional<qint64> generation = ParseUnsigned(q);
            // Without "g R" ahead p stays after the first number, so "[5 0]" reads as two
            // integers.
            if (generation && ParseKeyword(q, "R")) {
                value.kind = Value::Reference;
                p = q;
            }
        } else {
            bool real = false;
            static_cast<void>(token.toDouble(&real));
            // Words such as true, null or obj read as Keyword.
            value.kind = real || whole ? Value::Real : Value::Keyword;
        }
    } else {
        // Any other delimiter (')', '>', ']', '{', '}') cannot start a value.
        return std::nullopt;
    }
    value.to = p;
    at = p;
    return value;
}

std::optional<PdfSyntax::Dictionary> PdfSyntax::ParseDictionary(qsizetype& at, int depth) const
{
    if (depth > kMaxDepth)
        return std::nullopt;
    qsizetype p = SkipSpace(at);
    if (m_bytes.size() - p < 2 || m_bytes[p] != '<' || m_bytes[p + 1] != '<')
        return std::nullopt;
    p += 2;
    Dictionary dictionary;
    while (true) {
        p = SkipSpace(p);
        if (m_bytes.size() - p >= 2 && m_bytes[p] == '>' && m_bytes[p + 1] == '>')
            break;
        const std::optional<Value> key = ParseValue(p, depth);
        if (!key || key->kind != Value::Name)
            return std::nullopt;
        const std::optional<Value> value = ParseValue(p, depth);
        if (!value)
            return std::nullopt;
        // The key is kept without its '/'; a repeated key is kept twice.
        dictionary.emplace_back(Bytes(*key).sliced(1).toByteArray(), *value);
    }
    at = p + 2;
    return dictionary;
}

const PdfSyntax::Value* PdfSyntax::Find(const Dictionary& dictionary, QByteArrayView key)
{
    for (const auto& [name, value] : dictionary) {
        // The first matching entry wins over a later duplicate.
        if (name == key)
            return &value;
    }
    return nullptr;
}

bool PdfSyntax::IsName(const Value* value, QByteArrayView name) const
{
    // Compares the raw bytes after the slash.
    return value != nullptr && value->kind == Value::Name && Bytes(*value).sliced(1) == name;
}

std::optional<qint64> PdfSyntax::IntegerEntry(const Dictionary& dictionary, QByteArrayView key)
{
    const Value* value = Find(dictionary, key);
    // A Reference or Real entry gives no value here.
    if (value == nullptr || value->kind != Value::Integer)
        return std::nullopt;
    return value->number;
}
