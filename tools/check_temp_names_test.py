#!/usr/bin/env python3
"""The temporary-name check (tools/check-temp-names) on lines it must find
and lines it must leave: run as a test with the source folder as argument."""

import os
import sys
import tempfile

from check_cases import finish, line_cases, load_check

FOUND = [
    'const QString path = QDir::temp().filePath(QStringLiteral("bench_1mb.rtf"));',
    'QFile f(QDir::temp().absoluteFilePath("report.rpt"));',
    'const QString out = QDir::tempPath() + QStringLiteral("/out.pdf");',
    'auto p = std::filesystem::temp_directory_path() / "fixture.vni";',
    'const QString t = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/x";',
    'std::FILE* f = std::fopen("/tmp/shared.bin", "wb");',
    'QFile log(QStringLiteral("/tmp/pagewright.log"));',
    'QDir(suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR "/word-export")).removeRecursively();',
]
LEFT = [
    'QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pagewright-XXXXXX"));',
    'std::string pattern = (std::filesystem::temp_directory_path() / "usbloader-test-XXXXXX").string();',
    'auto p = std::filesystem::temp_directory_path() / ("pipes-" + std::to_string(getpid()));',
    'char name[] = "/tmp/loader-lock-test-XXXXXX";',
    'QTemporaryDir images{QStringLiteral("/tmp/ir-XXXXXX")};',
    '// QDir::temp().filePath("in a comment")',
    '/* "/tmp/in a block comment" */ int x = 0;',
    'return QDir::tempPath();',
    'const QString folder = dir.filePath(QStringLiteral("tmp/out.pdf"));',
]


def main():
    if len(sys.argv) != 2:
        print("usage: check_temp_names_test.py SOURCE_DIR", file=sys.stderr)
        return 2
    check = load_check(sys.argv[1], "check-temp-names")
    failures = line_cases(check, FOUND, LEFT)
    # A line inside a block comment over several lines is left.
    if check.findings("a.cpp", '/*\n QDir::temp().filePath("x")\n*/\n'):
        failures.append("found in a block comment")
    # A build-tree folder emptied through a variable set from it just before;
    # a variable of the test's own folder, or set long before, is left.
    emptied = 'const QString out = suite::test::qTestPath(ARTIFACTS "/docx");\nQDir(out).removeRecursively();\n'
    if len(check.findings("a.cpp", emptied)) != 1:
        failures.append("a build-tree folder emptied through a variable not found")
    own = 'const QString out = scratch.path();\nQDir(out).removeRecursively();\n'
    far = 'QString out = suite::test::qTestPath(A);\n' + 'x();\n' * 5 + 'QDir(out).removeRecursively();\n'
    for name, text in (("own folder", own), ("set long before", far)):
        if check.findings("a.cpp", text):
            failures.append(f"{name}: found")
    # A tree with one fixed name and one stale exception; a test's and a
    # benchmark's sources are looked at as the programs' are.
    with tempfile.TemporaryDirectory() as root:
        for folder in ("platform/tests", "bench/common"):
            os.makedirs(os.path.join(root, folder))
        with open(os.path.join(root, "platform", "tests", "t.cpp"), "w") as f:
            f.write('QFile f(QDir::temp().filePath("kept"));\nQFile g(QDir::temp().filePath("shared"));\n')
        with open(os.path.join(root, "bench", "common", "b.cpp"), "w") as f:
            f.write('auto p = std::filesystem::temp_directory_path() / "bench.bin";\n')
        unexplained, unused = check.check(root, [("platform/tests/t.cpp", 'filePath("kept")', "test"),
                                                 ("platform/tests/gone.cpp", "/tmp/", "test")])
        if sorted(u.split(": ")[0] for u in unexplained) != ["bench/common/b.cpp:1", "platform/tests/t.cpp:2"]:
            failures.append(f"tree: unexplained {unexplained}")
        if unused != ['platform/tests/gone.cpp: "/tmp/"']:
            failures.append(f"tree: unused {unused}")
    return finish(failures)


if __name__ == "__main__":
    sys.exit(main())
