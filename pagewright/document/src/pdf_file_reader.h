// Reading a PDF file as this program's PDF writer writes it: the cross-
// reference table the file ends with, its trailer, and the dictionaries and
// streams of its objects. Every offset is checked against the file's bytes:
// a file of another form, or a damaged one, reads as nothing (false, no
// value), never past its end.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <utility>
#include <vector>

class PdfFileReader {
public:
    // A value as it stands in the file: its kind and where its bytes lie.
    struct Value {
        enum Kind { Integer, Real, Name, Reference, String, Array, Dictionary, Keyword };
        Kind kind = Keyword;
        qsizetype from = 0; // its bytes, [from, to)
        qsizetype to = 0;
        qint64 number = 0;  // an integer's value, a reference's object number
    };
    // Keys without their slash, in the file's order.
    using Dictionary = std::vector<std::pair<QByteArray, Value>>;

    explicit PdfFileReader(QByteArrayView file) : m_file(file) {}

    // Reads the table and trailer "startxref" names. False for a file whose
    // table is not one classic section (a cross-reference stream, an update
    // with /Prev) or does not read.
    bool ReadTable();
    // What startxref gives, the trailer, its /Size.
    qsizetype TableOffset() const { return m_tableOffset; }
    const Dictionary& Trailer() const { return m_trailer; }
    int ObjectCount() const { return int(m_offsets.size()); }

    // Object n's dictionary, when it is an object in use whose value is a
    // dictionary; *end is where the dictionary ends.
    std::optional<Dictionary> ObjectDictionary(int n, qsizetype* end = nullptr) const;
    // The stream of the object whose dictionary ends at end, as stored (not
    // decoded); its /Length may be an indirect integer.
    std::optional<QByteArrayView> Stream(const Dictionary& dictionary, qsizetype end) const;

    static const Value* Find(const Dictionary& dictionary, QByteArrayView key);
    QByteArrayView Bytes(const Value& value) const { return m_file.sliced(value.from, value.to - value.from); }
    // An integer, or a reference to an object that is one.
    std::optional<qint64> IntegerOf(const Value& value) const;
    // Whether value is the name (without its slash).
    bool IsName(const Value* value, QByteArrayView name) const;

private:
    std::optional<Value> ParseValue(qsizetype& at, int depth) const;
    std::optional<Dictionary> ParseDictionary(qsizetype& at, int depth) const;
    qsizetype SkipSpace(qsizetype at) const;
    std::optional<qint64> ParseUnsigned(qsizetype& at) const;
    bool ParseKeyword(qsizetype& at, QByteArrayView keyword) const;

    QByteArrayView m_file;
    qsizetype m_tableOffset = -1;
    Dictionary m_trailer;
    std::vector<qsizetype> m_offsets; // -1: free
};
