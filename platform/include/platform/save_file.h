// Every file the programs write at a name the user chose (a report, a
// picture, a template, a copy, a printed or exported file) is written as a
// new file and renamed over the name once whole. What stands at the name
// first is looked at by WriteTargetRefusal: a pipe, a device or a socket is
// never replaced by a file (a program reading the pipe, or the device,
// would silently lose it and a regular file take its place).
//
// SaveFile is QSaveFile with that check: open() refuses such a name, its
// errorString() saying why in the user's words. Writers that cannot take a
// QIODevice go through platform::ReplacingFile, which makes the same check.
#pragma once

#include <QSaveFile>
#include <QString>

namespace platform {

// Why no file may be written at path: something other than a regular file
// or a folder stands there (itself or at the end of its links). Empty when
// a file may be written there (nothing stands there, a regular file does,
// or a folder, which refuses the write itself).
QString WriteTargetRefusal(const QString& path);

class SaveFile : public QSaveFile {
public:
    explicit SaveFile(const QString& name, QObject* parent = nullptr) : QSaveFile(name, parent) {}
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // False, nothing written, when WriteTargetRefusal refuses the name.
    bool open(OpenMode flags) override;
};

} // namespace platform
