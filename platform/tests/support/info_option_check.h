// The answers of a program to --help and --version, asked in a shell
// without a graphical session: each must print on standard output, write
// nothing on standard error, leave nothing in the temporary folder and
// exit 0.
#pragma once

#include "child_program.h"
#include "platform/info_options.h"

#include <gtest/gtest.h>

namespace suite::test {

// Checks both answers of program; help must name every text in mustName.
inline void ExpectInfoAnswersWithoutDisplay(const QString& program, const QString& name,
                                            const QStringList& mustName)
{
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        SCOPED_TRACE(option.toStdString());
        ChildProgram child(program);
        child.WithoutDisplay();
        ASSERT_TRUE(child.Run({option}));
        const QString out = QString::fromUtf8(child.Process().ReadAllOutput());
        EXPECT_TRUE(child.EndedNormallyWith(0)) << child.Process().ExitCode();
        EXPECT_EQ(child.Process().ReadAllErrors().toStdString(), "");
        EXPECT_TRUE(child.TempEntries().isEmpty()) << child.TempEntries().join(QLatin1Char(' ')).toStdString();
        // The version is the last line of both answers.
        const QString version = QString::fromStdString(platform::VersionLine(name.toUtf8().constData()));
        EXPECT_TRUE(out.endsWith(version + QLatin1Char('\n'))) << out.toStdString();
        if (option == QStringLiteral("--help")) {
            // In the programs' language, Chinese.
            EXPECT_TRUE(out.startsWith(QStringLiteral("用法：") + name)) << out.toStdString();
            for (const QString& text : mustName)
                EXPECT_TRUE(out.contains(text)) << text.toStdString() << " in " << out.toStdString();
        } else {
            EXPECT_EQ(out.count(QLatin1Char('\n')), 1) << out.toStdString();
        }
    }
}

} // namespace suite::test
