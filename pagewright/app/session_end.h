// How the report designer ends when it is not the user who ends it:
// - the desktop's logout asks first, as the exit command does: every
//   report with unsaved work is offered for saving, and a cancel cancels
//   the logout where the session lets the program do so (Qt's commit-data
//   request); a session that allows no questions gets recovery copies;
// - SIGTERM and SIGHUP (what an ending session sends, or kill) and SIGINT
//   (Ctrl+C in the terminal the program was started from) write every
//   report with unsaved work to its recovery copy, while every window is
//   still there, and then end the program's loops (a question open then
//   counts as Cancel).
#pragma once

class CDI_RptApp;
class QGuiApplication;

namespace platform {
class QuitOnSignals;
}

void InstallSessionEnd(QGuiApplication& qapp, platform::QuitOnSignals& quitOnSignals, CDI_RptApp& app);
