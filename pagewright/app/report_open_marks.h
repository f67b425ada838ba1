// Which reports the running instances of the program have open, so that an
// instance opening a report another one holds can say so: each open report
// has two mark files in the per-user state folder ("<state>/open"), one
// named by a hash of the report's canonical path and one by the device and
// inode of the file (so that a hard link or a bind mount of the same report
// is known too), and every instance holding the report keeps a shared lock
// on both. The lock ends with its holder, however that ends, so a mark left
// by a killed program holds nothing; a holder that lets go removes the marks
// no other instance holds.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class ReportOpenMarks {
public:
    explicit ReportOpenMarks(const QString& stateFolder);

    // The folder that holds the marks.
    const QString& Folder() const { return m_folder; }

    // Marks path as held for as long as the returned token lives; null when
    // no mark could be made, with *problem set to the system's cause.
    std::shared_ptr<void> Claim(const QString& path, QString* problem = nullptr) const;
    // Whether an open file (of another instance, or a claim this one holds)
    // marks path now.
    bool IsHeld(const QString& path) const;

private:
    // The marks of path: by its canonical path, then by its identity when
    // the file is there.
    QStringList MarkPaths(const QString& path) const;

    QString m_folder;
};
