/*
 * Hooks the app to the two ways a session ends: the terminating signals write recovery copies, and
 * Qt's commit-data request asks whether the session may end.
 */
#include "session_end.h"

#include "rpt_app.h"

#include "platform/quit_on_signals.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>

void InstallSessionEnd(QGuiApplication& qapp, platform::QuitOnSignals& quitOnSignals, CDI_RptApp& app)
{
    quitOnSignals.setOnSignal([&app](int signalNumber) {
        if (signalNumber == SIGTERM || signalNumber == SIGHUP || signalNumber == SIGINT)
            app.WriteRecoveryCopies();
    });
    QObject::connect(&qapp, &QGuiApplication::commitDataRequest, &qapp, [&app](QSessionManager& manager) {
        const bool interactive = manager.allowsInteraction();
        const bool keep = app.CommitSessionData(interactive);
        // release lets the logout continue after questions; cancel stops it when CommitSessionData
        // returns false.
        if (interactive)
            manager.release();
        if (!keep)
            manager.cancel();
    });
}
