// What a killed run of a program leaves in the temporary folder goes with
// the program's next start, for both programs' tests: the per-run folders
// (platform/run_folder.h) of a run killed with SIGKILL, while a run still
// going keeps its own.
#pragma once

#include "child_program.h"

#include "platform/run_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace suite::test {

// The per-run folders of prefixes in folder now, by name.
inline QSet<QString> RunFoldersOf(const QString& folder, const std::vector<std::string>& prefixes)
{
    QSet<QString> found;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        for (const std::string& prefix : prefixes) {
            if (platform::IsRunFolderName(QFile::encodeName(name).toStdString(), prefix))
                found.insert(name);
        }
    }
    return found;
}

// Runs of program share one temporary folder, each with a pipe in place of
// its settings file (settingsFile, in its config folder) so that it makes
// every kind of per-run folder, one of each prefix: a run that keeps
// going, a run killed once its folders are there, and a next start. The
// next start removes the killed run's folders, and only those; the folders
// of the two that stay go with their normal ends. prepare sets up each
// run's sandbox (a library path).
inline void ExpectKilledRunsFoldersSweptByNextStart(const QString& program, const std::vector<std::string>& prefixes,
                                                    const QString& settingsFile,
                                                    const std::function<void(ChildProgram&)>& prepare = {})
{
    std::vector<std::unique_ptr<ChildProgram>> runs;
    QString tmp;
    // Started, and up once a folder of every prefix that was not there
    // before is: those are its folders.
    const auto start = [&](const char* what) -> QSet<QString> {
        runs.push_back(std::make_unique<ChildProgram>(program));
        ChildProgram& run = *runs.back();
        if (tmp.isEmpty())
            tmp = run.TempFolder();
        run.Environment().insert(QStringLiteral("TMPDIR"), tmp);
        const QString config = run.Path(QStringLiteral("config/kestrelworksA"));
        EXPECT_TRUE(QDir().mkpath(config));
        EXPECT_EQ(::mkfifo(QFile::encodeName(config + QLatin1Char('/') + settingsFile).constData(), 0600), 0);
        if (prepare)
            prepare(run);
        const QSet<QString> before = RunFoldersOf(tmp, prefixes);
        run.Start();
        QSet<QString> mine;
        const bool up = run.WaitUntil([&] {
            mine = RunFoldersOf(tmp, prefixes) - before;
            for (const std::string& prefix : prefixes) {
                if (std::none_of(mine.begin(), mine.end(), [&](const QString& name) {
                        return name.startsWith(QString::fromStdString(prefix) + QLatin1Char('-'));
                    }))
                    return false;
            }
            return true;
        });
        EXPECT_TRUE(up) << what << " never came up";
        // A run may make more folders of a prefix than its first (the
        // browser one for each image view, as each view is made): its
        // folders are those there once no new one came for a second.
        QElapsedTimer still;
        still.start();
        const bool settled = run.WaitUntil([&] {
            const QSet<QString> now = RunFoldersOf(tmp, prefixes) - before;
            if (now != mine) {
                mine = now;
                still.restart();
            }
            return still.elapsed() >= 1000;
        });
        EXPECT_TRUE(settled) << what << " kept making folders";
        return mine;
    };

    const QSet<QString> going = start("the run that keeps going");
    const QSet<QString> killed = start("the run killed");
    ChildProgram& victim = *runs.back();
    victim.Signal(SIGKILL);
    ASSERT_TRUE(victim.WaitForExit());
    EXPECT_EQ(victim.Process().Status(), SpawnedProcess::ExitStatus::Crashed);
    ASSERT_EQ(RunFoldersOf(tmp, prefixes), going + killed) << "a kill leaves the folders";
    const QSet<QString> next = start("the next start");
    const QSet<QString> now = RunFoldersOf(tmp, prefixes);
    EXPECT_FALSE(now.intersects(killed)) << QStringList(now.values()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(now.contains(going));
    EXPECT_TRUE(now.contains(next));

    // The live ones end as usual, and take theirs along.
    for (std::size_t i : {std::size_t(0), std::size_t(2)}) {
        ASSERT_TRUE(runs[i]->SignalUntilEnded(SIGTERM));
        EXPECT_TRUE(runs[i]->EndedNormallyWith(128 + SIGTERM));
    }
    EXPECT_TRUE(RunFoldersOf(tmp, prefixes).isEmpty())
        << QStringList(RunFoldersOf(tmp, prefixes).values()).join(QLatin1Char(' ')).toStdString();
}

} // namespace suite::test
