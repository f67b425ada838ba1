// The syntax of a PDF file's objects (names, numbers, references, strings,
// arrays, dictionaries, keywords), read from a block of its bytes. Every
// read is checked against the block's end: what does not read within it
// reads as nothing (false, no value).
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <utility>
#include <vector>

class PdfSyntax {
public:
    // A value as it stands in the block: its kind and where its bytes lie.
    struct Value {
        enum Kind { Integer, Real, Name, Reference, String, Array, Dictionary, Keyword };
        Kind kind = Keyword;
        qsizetype from = 0; // its bytes, [from, to)
        qsizetype to = 0;
        qint64 number = 0;  // an integer's value, a reference's object number
    };
    // Keys without their slash, in the block's order.
    using Dictionary = std::vector<std::pair<QByteArray, Value>>;

    explicit PdfSyntax(QByteArrayView bytes) : m_bytes(bytes) {}

    QByteArrayView Bytes() const { return m_bytes; }
    QByteArrayView Bytes(const Value& value) const { return m_bytes.sliced(value.from, value.to - value.from); }

    // Each reads what stands at at (after white space and comments) and
    // moves at past it; at stays when it is not there.
    std::optional<Value> ParseValue(qsizetype& at, int depth = 0) const;
    std::optional<Dictionary> ParseDictionary(qsizetype& at, int depth = 0) const;
    std::optional<qint64> ParseUnsigned(qsizetype& at) const;
    bool ParseKeyword(qsizetype& at, QByteArrayView keyword) const;
    qsizetype SkipSpace(qsizetype at) const;

    static const Value* Find(const Dictionary& dictionary, QByteArrayView key);
    // Whether value is the name (given without its slash).
    bool IsName(const Value* value, QByteArrayView name) const;
    // An integer dictionary entry's value.
    static std::optional<qint64> IntegerEntry(const Dictionary& dictionary, QByteArrayView key);

private:
    QByteArrayView m_bytes;
};
