// The one application object of a benchmark program.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

namespace bench {

// Creates the program's application object on the offscreen platform, unless
// one exists; it lives until the process ends. It is always a QApplication:
// the benchmarks of one program share it, and any of them may make widgets.
// platform may give the offscreen platform its options (a screen of a size
// of its own: "offscreen:configfile=..."). BENCH_QPA_PLATFORM in the
// environment replaces it, to measure on a real window system
// (BENCH_QPA_PLATFORM=xcb, with DISPLAY set).
inline void EnsureApplication(const char* programName, const QByteArray& platform = "offscreen")
{
    if (QCoreApplication::instance() != nullptr)
        return;
    const QByteArray chosen = qgetenv("BENCH_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", chosen.isEmpty() ? platform : chosen);
    static QByteArray name(programName);
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
}

} // namespace bench
