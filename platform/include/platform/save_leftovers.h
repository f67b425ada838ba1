// The temporary copies an interrupted save of an earlier version left
// beside a file. Such a save wrote the new file as "<name>.XXXXXX" (six
// random letters) in the file's folder and renamed it over the file; killed
// between the two, the whole new copy stayed there under that name, as
// large as the file.
//
// A file named in bytes Qt cannot name is saved through a stand-in name
// (platform::SaveTarget), whose leftovers are that name's.
//
// A leftover of a file is an entry of its folder named so, a regular file
// of this user that starts as a compound file does, and that no running
// program holds open (a save in progress is never touched). Six letters of
// one case, or a capital and five small ones (".backup", ".Before"), are
// words a user may have chosen and are left alone.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform {

// The leftovers of the file at path now.
QStringList SaveLeftovers(const QString& path);
// Removes them; returns how many went.
int RemoveSaveLeftovers(const QString& path);

// The scratch files of every writer (platform::SaveFile and ReplacingFile,
// the infrared library's ReplacingFile: saves, copies, prints into a file,
// workbooks, pictures) are named ".<name>.XXXXXX.part.<suffix>" beside the
// file <name> they replace (six random letters; <suffix> is <name>'s own,
// left out when it has none). One killed before its end may leave that
// file behind.
//
// Whether name (no folder) is such a scratch file's name.
bool IsScratchFileName(QStringView name);
// The template QTemporaryFile takes for the scratch file of path.
QString ScratchFileTemplate(const QString& path);
// The leftovers in folder: entries named so, regular files of this user
// that no running program holds open (a write in progress is never
// touched). For a folder named in bytes Qt cannot name (GBK), those of the
// nearest folder above it that Qt can name, where its writes keep their
// scratch files.
QStringList ScratchLeftovers(const QString& folder);
// Removes them; returns how many went.
int RemoveScratchLeftovers(const QString& folder);

// Whether suffix is six letters as a temporary file's name ends in
// ("<name>.XXXXXX"), of any case.
bool IsTemporaryLetters(QStringView suffix);
// Of names in folder, the regular files of this user that no running
// program holds open, by path.
QStringList UnheldFilesOfUser(const QString& folder, const QStringList& names);
// Removes the files; returns how many went.
int RemoveFiles(const QStringList& paths);

} // namespace platform
