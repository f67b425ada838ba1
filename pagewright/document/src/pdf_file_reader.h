// Reading a PDF file as this program's PDF writer writes it: the cross-
// reference table the file ends with, its trailer, and the dictionaries and
// short streams of its objects. Only the bytes asked for are read, each
// object from a window of bytes at its offset: a file of another form, or a
// damaged one, reads as nothing (false, no value), never past its end.
#pragma once

#include "pdf_syntax.h"

#include <QByteArray>

#include <optional>
#include <vector>

class QIODevice;

class PdfFileReader {
public:
    // An object as read: the bytes of its window, its dictionary in them and
    // where the dictionary ends.
    struct Object {
        QByteArray bytes;
        PdfSyntax::Dictionary dictionary;
        qsizetype end = 0;
    };

    // file: open for reading, random access.
    explicit PdfFileReader(QIODevice& file) : m_file(file) {}

    // Reads the table and trailer "startxref" names. False for a file whose
    // table is not one classic section (a cross-reference stream, an update
    // with /Prev) or does not read.
    bool ReadTable();
    // Whether the file was written to its end: it ends with "%%EOF" after a
    // "startxref" that gives where its last table begins ("xref"). A file
    // whose writing stopped (a full disk, a stopped program) is not.
    bool IsComplete() const;
    // What startxref gives, the trailer (its bytes and entries), its /Size.
    qint64 TableOffset() const { return m_tableOffset; }
    const QByteArray& TrailerBytes() const { return m_trailerBytes; }
    const PdfSyntax::Dictionary& Trailer() const { return m_trailer; }
    int ObjectCount() const { return int(m_offsets.size()); }

    // Object n, when it is in use and its value a dictionary that ends
    // within window bytes of its start.
    std::optional<Object> ReadObject(int n, qsizetype window) const;
    // The object's stream as stored (not decoded), when it lies in the
    // object's window; its /Length may be a reference to an integer object.
    std::optional<QByteArrayView> Stream(const Object& object) const;

private:
    QByteArray Read(qint64 at, qint64 length) const;
    // Object number's integer value.
    std::optional<qint64> IntegerObject(qint64 number) const;

    QIODevice& m_file;
    qint64 m_tableOffset = -1;
    QByteArray m_trailerBytes;
    PdfSyntax::Dictionary m_trailer;
    std::vector<qint64> m_offsets; // -1: free
};
