// Shared pieces of the report designer's tests: one QApplication, a
// start-up in private folders, and a record of the message boxes shown.
#pragma once

#include "rpt_app.h"
#include "skin/message_box.h"
#include "test_path.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class CDI_RptDoc;

void EnsureQApplication();

// A program folder, config folder and defaults folder of its own, and the
// message boxes shown while it lives (answered with OK, but see saveAnswer).
class StartupSandbox {
public:
    StartupSandbox();
    ~StartupSandbox();

    StartupOptions Options() const;
    // Starts an application object (not shown); null when start-up failed.
    std::unique_ptr<CDI_RptApp> Start(StartupOptions options);
    std::unique_ptr<CDI_RptApp> Start() { return Start(Options()); }

    QString ProgramFolder() const { return m_root.filePath(QStringLiteral("program")); }
    QString ConfigFolder() const { return m_root.filePath(QStringLiteral("config")); }
    QString StateFolder() const { return m_root.filePath(QStringLiteral("state")); }
    // Where a recovery copy goes when the state folder and the report's
    // folder take none (the temporary folder's part).
    QString SpareFolder() const { return m_root.filePath(QStringLiteral("spare")); }
    QString DefaultsFolder() const { return suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA); }
    QString Path(const QString& name) const { return m_root.filePath(name); }

    // Writes a file into the program folder (made when missing).
    void WriteProgramFile(const QString& name, const QByteArray& bytes) const;

    std::vector<MessageBoxRequest> messages;
    // The answer to "save the changes?" when a report with unsaved work
    // closes. Not "yes": that would open a save dialog nobody closes.
    int saveAnswer = IDNO_ANSWER;
    // How many of the messages shown came from string stringId.
    int Shown(int stringId) const;
    // Keeps a recovery copy of doc in the state folder, as an ended session
    // leaves one, and has the next start restore it (its report kept
    // unsaved on the way out); false when the copy was not written.
    bool KeepRecoveryCopy(CDI_RptDoc& doc);

private:
    QTemporaryDir m_root;
};

class CMainFrame;

// Drops local files on the main window as a file manager does (they open
// once the drop is over); true when the window took them.
bool DropFiles(CMainFrame& frame, const QStringList& paths);

// Writes bytes as the whole of the file at path, its folder made when
// missing; true when all were written.
bool WriteFile(const QString& path, const QByteArray& bytes);

class CDrawObj;
// The plain text an object holds ("" for none; "<none>" for no object).
QString PlainTextOf(const CDrawObj* obj);

// A field.ini in GBK with CRLF line ends from UTF-8 lines.
QByteArray FieldIni(std::initializer_list<const char*> lines);

// A 24-bit or 8-bit BMP file, one row high, of the given colours (the
// 8-bit form gets a colour table of exactly those colours, pixel i = i).
QByteArray PaletteBmp24(const std::vector<QRgb>& row);
QByteArray PaletteBmp8(const std::vector<QRgb>& table, const std::vector<int>& row);
