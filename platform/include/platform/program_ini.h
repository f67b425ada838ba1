// A settings file of the program folder (field.ini) checked before a
// program starts from it. A per-user copy that cannot be read (a folder,
// pipe or device in its place, no permission, too large), is no text (UTF-16,
// random bytes) or lacks what the program needs is named with its cause;
// it is moved aside (kept as "<name>.damaged") and replaced by the installed
// default, and the program starts from the installed default either way.
#pragma once

#include "platform/ini_document.h"

#include <QString>

#include <functional>

namespace platform {

struct ProgramIni {
    IniDocument doc;  // what the program starts from
    QString path;     // the per-user file (read and written from now on)
    QString problem;  // empty, else one sentence in Chinese: the file, its cause and what was done
};

// Why a text read from the file is of no use to a program; empty when it is.
using IniRequirement = std::function<QString(const IniDocument&)>;

// A damaged per-user file of the program folder put right: the file moved
// aside (renamed to "<name>.damaged", or "<name>.damaged-2" and on when
// that is taken) and the installed default copied into its place, made
// writable for the user.
struct DefaultRestore {
    QString aside;       // where the damaged file went; empty when it could not be moved or was not there
    bool copied = false; // the default is in the file's place
};
DefaultRestore RestoreInstalledDefault(const QString& path, const QString& installed);

// The file name of folder (seeded from defaults) checked as above. When the
// installed default is missing or of no use itself, the per-user text is
// returned as it was read (an empty text for a file that cannot be read)
// without a problem: the program says what it lacks in its own words.
ProgramIni LoadProgramIni(const QString& folder, const QString& defaults, const QString& name,
                          const IniRequirement& requirement = {});

} // namespace platform
