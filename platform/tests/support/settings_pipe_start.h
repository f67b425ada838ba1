// The start of a program with a pipe in place of its settings file (or of
// the lock file beside it), for both programs' tests.
#pragma once

#include "child_program.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace suite::test {

// Runs program with a pipe at "config/kestrelworksA/<name>" of its sandbox
// and its start-up probe (probeVariable) armed, which ends it once its main
// window is painted: it must come up within a minute, name the folder on
// standard error and leave the pipe as it was.
inline void ExpectStartPastSettingsPipe(ChildProgram& program, const char* probeVariable, const QString& name)
{
    program.Environment().insert(QString::fromLatin1(probeVariable), QStringLiteral("main"));
    const QString folder = program.Path(QStringLiteral("config/kestrelworksA"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = folder + QLatin1Char('/') + name;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(program.Run({}, 60000)) << "the start waited on the pipe";
    EXPECT_TRUE(program.EndedNormallyWith(0));
    EXPECT_TRUE(program.Process().ReadAllOutput().contains("shown "));
    EXPECT_TRUE(QString::fromLocal8Bit(program.Process().ReadAllErrors()).contains(folder));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace suite::test
