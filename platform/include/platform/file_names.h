// File names as the file system holds them: bytes. The programs run in a
// UTF-8 locale, where Qt reads every name as UTF-8: a name in other bytes
// (GBK, as archives made on Windows unpack, "\xb1\xa8\xb8\xe6.rpt") is
// skipped by Qt's folder listings and file dialogs, and reaches a QString
// only as U+FFFD, which names no file.
//
// Here such a name is carried in its QString byte for byte: a UTF-8 name
// reads as itself, and each byte of what is not UTF-8 becomes the lone
// surrogate U+DC00 + byte (U+DC80..U+DCFF, which UTF-8 text never holds),
// so that the bytes come back exactly (EncodeFileName) for the system calls
// that open, list, stat or rename the file. A name is shown (ShownFileName)
// with its foreign bytes read as GBK, the code page such names come from.
// Qt's own file classes cannot open such a path: the programs reach those
// files through these functions and platform/regular_file.h.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

class QUrl;

namespace platform {

// The name or path of the file system's bytes, as described above.
QString DecodeFileName(QByteArrayView bytes);
// The bytes of a name or path made by DecodeFileName (or typed: UTF-8).
QByteArray EncodeFileName(QStringView name);
// Whether a name holds bytes that are not UTF-8 (Qt cannot name the file).
bool IsForeignFileName(QStringView name);
// A name or path to show: foreign bytes read as GBK (a byte GBK cannot
// read shows as U+FFFD).
QString ShownFileName(QStringView name);

// Whether anything (a file, a folder, a link's target) stands at the path.
bool FileNameExists(const QString& path);
// Whether a regular file (or a link to one) stands at the path.
bool RegularFileExists(const QString& path);
// Whether a folder (or a link to one) stands at the path.
bool FolderExists(const QString& path);
// The path with every link and "." or ".." resolved (realpath), as above;
// empty when nothing stands there.
QString CanonicalFileName(const QString& path);
// The name a save of path writes its new file at (QSaveFile): path itself,
// or for a name Qt cannot name a hidden stand-in beside it ("." and the
// name's bytes in hexadecimal and ".saving"), renamed over path once
// written. The save's leftovers and locks go by this name.
QString SaveTarget(const QString& path);
// Removes the file (or link) at the path; false when it could not.
bool RemoveFileName(const QString& path);

// The path itself when Qt can name it, else the nearest folder above it
// whose path holds no foreign bytes: where a file dialog, which cannot
// enter such a folder, starts instead.
QString NameableFolder(const QString& path);

// The names (no paths) of every entry of folder, "." and ".." left out, as
// above (a name that is not UTF-8 among them), sorted by their bytes; with
// filesOnly, only what is a file or a link to one. Empty when the folder
// cannot be read. Folder listings of the user's folders go through here or
// their own byte-exact reads: QDir and QDirIterator skip such names.
QStringList FileNamesIn(const QString& folder, bool filesOnly = false);

// The names (no paths) of the entries of folder whose names are not UTF-8,
// sorted by their bytes; with filesOnly, only what is a file or a link to
// one. Empty when the folder cannot be read.
QStringList ForeignFileNames(const QString& folder, bool filesOnly = true);

// What to say about a folder holding such names (files or folders), once
// for the folder: how many there are, the first few as shown, and how to
// rename them all.
QString ForeignFileNamesNote(const QString& folder, const QStringList& names);

// The local file of a file: URL (as a drop or the clipboard carries it) as
// above: its percent-encoded bytes, not a UTF-8 reading of them.
QString LocalFileOfUrl(const QUrl& url);

// The programs' command-line arguments after QApplication has taken its
// own (argv as the application left it), each decoded as above.
QStringList CommandLineArguments(int argc, char** argv);

} // namespace platform
