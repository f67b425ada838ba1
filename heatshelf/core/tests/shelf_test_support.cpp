#include "shelf_test_support.h"
#include "run_to_end.h"
#include "test_application.h"
#include "test_path.h"

#include <QGuiApplication>

#include <cstdlib>
#include <ctime>

namespace heatshelf_test {

void ensureApplication() {
    // No window is shown: the program runs the same from a terminal, with
    // or without a display, as under ctest.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static char name[] = "heatshelf_core_tests";
    suite::test::EnsureApplication<QGuiApplication>(name);
}

namespace {
const auto* const kTeardown = suite::test::DeleteApplicationAfterTests();

// The file times the tests expect are written in Central European time,
// whatever zone the machine is in; set before any test reads a time.
const bool kBerlinTime = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    return true;
}();
} // namespace

QString fixture(const QString& name) {
    return suite::test::qTestPath(HEATSHELF_FIXTURE_DIR) + QLatin1Char('/') + name;
}

QString thermcoreFixtureDir() { return suite::test::qTestPath(THERMCORE_FIXTURE_DIR); }

QString defaultDataDir() { return suite::test::qTestPath(SUITE_DEFAULT_DATA); }

int run(const QString& program, const QStringList& args, QByteArray* out) {
    if (out != nullptr) out->clear();
    return suite::test::RunToEnd(program, args, out);
}

int extractCheck(const QStringList& args, QByteArray* out) {
    return run(QStringLiteral(SUITE_PYTHON), QStringList{suite::test::qTestPath(THERMCORE_EXTRACT_CHECK)} + args, out);
}

}  // namespace heatshelf_test
