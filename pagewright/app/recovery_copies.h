// The recovery copies of reports: when the program must end without asking
// (SIGTERM or SIGHUP, what a closing desktop session sends), each report
// with unsaved work is written into the per-user state folder, never over
// the user's file. The next start offers each copy: restored, it opens as
// an unsaved report named after the original, or it is discarded.
//
// A copy is two files in "<state>/recovery": the report "<n>.rpt" and, once
// that is whole, "<n>.source", two UTF-8 lines: the original's path (empty
// for a report never saved) and the report's title. Copies without their
// description are unfinished and are never offered.
#pragma once

#include <QString>

#include <vector>

class CDI_RptDoc;

class RecoveryCopies {
public:
    struct Copy {
        QString report;   // the copy
        QString source;   // its description
        QString original; // the report's own file, empty when it had none
        QString title;    // the report's title
    };

    // stateFolder: the per-user state folder (the copies are in its
    // "recovery" folder).
    explicit RecoveryCopies(const QString& stateFolder);

    const QString& Folder() const { return m_folder; }
    // Writes a copy of the document as it is now; false with the cause in
    // *error when it could not be.
    bool Write(CDI_RptDoc& doc, QString* error = nullptr);
    // The whole copies there, oldest first.
    std::vector<Copy> List() const;
    // Removes a copy (both its files).
    static void Discard(const Copy& copy);

private:
    QString m_folder;
};
