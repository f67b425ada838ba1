// What one run of the report designer remembers, the next run finds: two
// processes one after the other, on the same settings and program folder.
#include "child_program.h"
#include "test_path.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath().toStdString(); }

} // namespace

// The picture folder is remembered as a file's path, whichever wrote it
// last (an image loading its file, the wizard's 添加); the wizard of the
// next start opens that file's folder, not the home folder, although it
// runs before the program's window is up.
TEST(Restart, TheStartUpWizardsAddOpensTheFolderOfTheLastPicture)
{
    EnsureQApplication();
    struct Case {
        const char* what;
        const char* mode;
    };
    for (const Case c : {Case{"an image showed a file", "show"}, Case{"the wizard's 添加 chose a file", "add"}}) {
        SCOPED_TRACE(c.what);
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_RESTART_CHILD));
        const QString pictures = program.Path(QStringLiteral("home/pics"));
        ASSERT_TRUE(QDir().mkpath(pictures));
        const QString picture = pictures + QStringLiteral("/ir_k8_radio.VNI");
        ASSERT_TRUE(QFile::copy(suite::test::qTestPath(PAGEWRIGHT_IR_FIXTURES "/k8.vni"), picture));
        const QString defaults = suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA);

        ASSERT_TRUE(program.Run({QString::fromLatin1(c.mode), defaults, picture}));
        ASSERT_TRUE(program.EndedNormallyWith(0)) << program.Process().readAllStandardError().toStdString();
        ASSERT_TRUE(program.Run({QStringLiteral("add"), defaults}));
        ASSERT_TRUE(program.EndedNormallyWith(0)) << program.Process().readAllStandardError().toStdString();
        const QString openedIn = QString::fromLocal8Bit(program.Process().readAllStandardOutput()).trimmed();
        EXPECT_EQ(Canonical(openedIn), Canonical(pictures));
    }
}
