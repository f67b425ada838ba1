// Which reports the running instances of the program have open, so that an
// instance opening a report another one holds can say so: each open report
// has a mark file in the per-user state folder ("<state>/open", named by a
// hash of the report's canonical path), and every instance holding the
// report keeps a shared lock on it. The lock ends with its holder, however
// that ends, so a mark left by a killed program holds nothing.
#pragma once

#include <QString>

#include <memory>

class ReportOpenMarks {
public:
    explicit ReportOpenMarks(const QString& stateFolder);

    // Marks path as held for as long as the returned token lives; null when
    // no mark could be made (nothing else depends on it).
    std::shared_ptr<void> Claim(const QString& path) const;
    // Whether an open file (of another instance, or a claim this one holds)
    // marks path now.
    bool IsHeld(const QString& path) const;

private:
    QString MarkPath(const QString& path) const;

    QString m_folder;
};
