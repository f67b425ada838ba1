// The recovery copies of reports: when the program must end without asking
// (SIGTERM, SIGHUP or SIGINT: a closing desktop session, kill, Ctrl+C in
// the terminal), each report with unsaved work is written into the per-user
// state folder, never over the user's file. The next start offers the
// copies: restored, one opens as an unsaved report named after the
// original, or it is discarded.
//
// A copy is two files: the report "<n>.rpt" and, once that is whole,
// "<n>.source", two UTF-8 lines: the original's path (empty for a report
// never saved) and the report's title. Copies without their description are
// unfinished and are never offered. A copy's name is taken with an
// exclusive create, so that programs ended at the same moment (a logout
// ends them all) never write into one name.
//
// Where the state folder takes no copy (not writable, a plain file in its
// place, a full disk, a read-only home), the copy goes to the report's own
// folder, beside the report ("<report>.recovery-<n>.rpt"), then to the spare
// folders: a private folder in the temporary folder, then one in the runtime
// folder (which the session's end removes, so it comes last). A copy beside
// a report leaves a note ("<n>.where", its description's path) in the
// first own folder that takes one, and the folders of the recent reports
// are looked through as well, so that the next start finds it. Only when
// no place takes a copy are the edits lost.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CDI_RptDoc;

// One copy found at a start.
struct RecoveryCopyEntry {
    QString report;          // the copy
    QString source;          // its description
    QString original;        // the report's own file, empty when it had none
    QString title;           // the report's title
    QDateTime written;       // when the copy was written (local time)
    QString note;            // the note that led to it, empty when none did
    bool elsewhere = false;  // not in the state folder's recovery folder
};

class RecoveryCopies {
  public:
    using Copy = RecoveryCopyEntry;
    // Where a copy went, or why none could be written.
    struct Written {
        QString report;          // the copy, empty when no place took it
        bool elsewhere = false;  // in a second place
        QString refusals;        // each place that took no copy, and why (a line each)
        explicit operator bool() const { return !report.isEmpty(); }
    };

    // stateFolder: the per-user state folder (the copies are in its
    // "recovery" folder). spareFolders: where a copy goes when neither the
    // state folder nor the report's own folder takes it (nullopt: the
    // program's, SpareFolders()). stamp: the first part of a new copy's name
    // (unset: the time, to the millisecond).
    explicit RecoveryCopies(const QString& stateFolder,
                            std::optional<QStringList> spareFolders = std::nullopt,
                            std::function<QString()> stamp = {});

    // The private folders of this user in the temporary folder and in the
    // runtime folder ($XDG_RUNTIME_DIR, when set).
    static QStringList SpareFolders();

    const QString& Folder() const { return m_folder; }
    const QStringList& Spares() const { return m_spares; }
    // Writes a copy of the document as it is now, into the first place that
    // takes it whole.
    Written Write(CDI_RptDoc& doc);
    // The whole copies there, oldest first: the own folders' and those
    // beside reports that a note points to or that lie in reportFolders.
    std::vector<Copy> List(const QStringList& reportFolders = {}) const;
    // Removes a copy (both its files, and its note).
    static void Discard(const Copy& copy);
    // Removes what writes of copies killed before their end left: the
    // scratch files of the own folders, and the "<file>.XXXXXX" (six
    // letters) of a copy's report, description or note that earlier
    // versions wrote before renaming, in the own folders and, for copies
    // beside reports, in reportFolders. A file some running program holds
    // open (a copy being written at this moment) is left. Returns how many
    // went.
    int RemoveLeftovers(const QStringList& reportFolders = {}) const;

  private:
    // A new copy named prefix + stamp + "-<n>" in folder, claimed whole:
    // the written copy's path, empty with *why set when the folder took none.
    QString WriteInto(const QString& folder, const QString& prefix, CDI_RptDoc& doc,
                      const QString& original, QString* why) const;
    // A note in the first own folder that takes one.
    void LeaveNote(const QString& source) const;
    QStringList OwnFolders() const;

    QString m_folder;
    QStringList m_spares;
    std::function<QString()> m_stamp;
};
