#include "shelf_test_support.h"
#include "run_to_end.h"
#include "test_application.h"

#include <QGuiApplication>

namespace heatshelf_test {

void ensureApplication() {
    static char name[] = "heatshelf_core_tests";
    suite::test::EnsureApplication<QGuiApplication>(name);
}

namespace {
const auto* const kTeardown = suite::test::DeleteApplicationAfterTests();
} // namespace

QString fixture(const QString& name) {
    return qEnvironmentVariable("HEATSHELF_FIXTURE_DIR") + QLatin1Char('/') + name;
}

int run(const QString& program, const QStringList& args, QByteArray* out) {
    if (out != nullptr) out->clear();
    return suite::test::RunToEnd(program, args, out);
}

int extractCheck(const QStringList& args, QByteArray* out) {
    return run(qEnvironmentVariable("SUITE_PYTHON"),
               QStringList{qEnvironmentVariable("THERMCORE_EXTRACT_CHECK")} + args, out);
}

}  // namespace heatshelf_test
