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

} // namespace platform
