// One QApplication for the skin tests, and a skin of a given style made
// current.
#pragma once

#include "skin/skin_colors.h"

#include <memory>

void EnsureQApplication();
// A skin built from preset styleNum and made the current one.
std::unique_ptr<skin::SkinState> MakeSkin(int styleNum = 0);
// Saves a screenshot for looking at, beside the test binary.
void SaveShot(const QImage& image, const char* name);

#include <QTemporaryDir>

// The user's settings (a file dialog's QtProject.conf among them) kept in a
// folder of the test's own while it lives; the usual folder again after, so
// that a later test of the same process writes none into a removed folder.
class TemporarySettingsFolder {
public:
    TemporarySettingsFolder();
    ~TemporarySettingsFolder();
    TemporarySettingsFolder(const TemporarySettingsFolder&) = delete;
    TemporarySettingsFolder& operator=(const TemporarySettingsFolder&) = delete;

private:
    QTemporaryDir m_folder;
};

// What a file dialog test runs under, while it lives: Chinese texts (Qt's
// own buttons and titles translated), every file dialog fitted as the
// programs' are (skin::FitEveryFileDialog), the user's settings in a folder
// of its own.
class ChineseFileDialogs {
public:
    ChineseFileDialogs();
    ~ChineseFileDialogs();
    ChineseFileDialogs(const ChineseFileDialogs&) = delete;
    ChineseFileDialogs& operator=(const ChineseFileDialogs&) = delete;

private:
    TemporarySettingsFolder m_settings;
};

#include <QString>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QApplication>
#include <QElapsedTimer>

// Turns the event loop until done() holds, or ms have passed; whether it
// holds.
template <class Condition>
bool AwaitEvents(Condition done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}
