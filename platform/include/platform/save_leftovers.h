// The temporary copies an interrupted save leaves beside a file. A save
// writes the new file as "<name>.XXXXXX" (six random letters) in the
// file's folder and renames it over the file; killed between the two, the
// whole new copy stays there under that name, as large as the file.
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

namespace platform {

// The leftovers of the file at path now.
QStringList SaveLeftovers(const QString& path);
// Removes them; returns how many went.
int RemoveSaveLeftovers(const QString& path);

// The scratch files of the writers that replace a file only once the new
// one is whole (platform::ReplacingFile: a print into a file, a workbook, a
// picture) are named ".<name>.XXXXXX.part.<suffix>" beside the file <name>
// they replace (six random letters; <suffix> is <name>'s own, left out when
// it has none). One killed before its end leaves that file behind.
//
// The template QTemporaryFile takes for the scratch file of path.
QString ScratchFileTemplate(const QString& path);
// The leftovers in folder: entries named so, regular files of this user
// that no running program holds open (a write in progress is never
// touched).
QStringList ScratchLeftovers(const QString& folder);
// Removes them; returns how many went.
int RemoveScratchLeftovers(const QString& folder);

} // namespace platform
