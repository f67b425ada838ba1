#!/usr/bin/env python3
"""The file-open check (tools/check-file-opens) on lines it must find and
lines it must leave: run as a test with the source folder as argument."""

import os
import sys
import tempfile

from check_cases import finish, line_cases, load_check

FOUND = [
    'std::FILE* f = std::fopen(path, "rb");',
    'std::ifstream in(path, std::ios::binary);',
    'const int fd = ::open(name.c_str(), O_RDONLY);',
    'fd = open(path, O_WRONLY | O_CREAT, 0666);',
    'auto s = std::make_unique<QSettings>(path, QSettings::IniFormat);',
    'QSettings settings(path, QSettings::IniFormat);',
    'QLockFile lock(path + ".lock");',
    'QFile::copy(from, to);',
    'QImage image(path);',
    'QImageReader reader(fileName);',
    'QPdfWriter writer(path);',
    'QFile(path).open(QIODevice::ReadOnly);',
    'QSaveFile file(path);',
    'auto out = std::make_unique<QSaveFile>(path);',
    'printer->setOutputFileName(pdf);',
    'image.save(path, "PNG");',
    'return image.save(args[3], "PNG");',
    'QTemporaryFile scratch(folder + "/x-XXXXXX");',
    'auto spill = std::make_unique<QTemporaryFile>();',
    'const int fd = ::mkstemp(name.data());',
    'fd = mkostemps(name.data(), 4, O_CLOEXEC);',
    'if (std::rename(from, to) != 0)',
    '::rename(temporary.constData(), target.constData());',
    'QFile::rename(scratch, path);',
    'std::filesystem::rename(temporary, *path, error);',
    'renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE);',
    'file.rename(newName);',
    'QDir(folder).rename(a, b);',
]
LEFT = [
    '// std::fopen(path, "rb") in a comment',
    'const char* text = "fopen(path)";',
    'bool LibusbTransport::open(int number) {',
    'if (open(*obj) >= 0)',
    'QImageReader reader(&buffer, "bmp");',
    'QPixmap cell = QPixmap::fromImage(argb.copy(x, 0, cw, ch));',
    'buffer.open(QIODevice::ReadOnly);',
    'platform::SaveFile file(path);',
    '#include <QSaveFile>',
    'class SaveFile : public QSaveFile {',
    'explicit SaveFile(const QString& name) : QSaveFile(name) {}',
    'image.save(out.scratchPath(), "PNG");',
    'painter.save();',
    'file.save(ini);',
    'class SaveFile : public QTemporaryFile {',
    '#include <QTemporaryFile>',
    'QTemporaryDir keep(folder);',
    'bool renameFailed() const { return m_renameFailed; }',
    'm_list->renameItem(index);',
]


def main():
    if len(sys.argv) != 2:
        print("usage: check_file_opens_test.py SOURCE_DIR", file=sys.stderr)
        return 2
    check = load_check(sys.argv[1], "check-file-opens")
    failures = line_cases(check, FOUND, LEFT, "QBuffer buffer;\n")
    # The class of a file variable is the one of its last declaration.
    sequence = ("QSaveFile file(path);\nfile.open(QIODevice::WriteOnly);\n"
                "QFile file(other);\nfile.open(QIODevice::ReadOnly);\n"
                "QFile held;\nheld.open(fd, QIODevice::ReadOnly);\n")
    lines = [number for number, _, _ in check.findings("a.cpp", sequence)]
    # (The bare QSaveFile itself is found: it would replace a pipe.)
    if lines != [1, 4, 6]:
        failures.append(f"QFile after QSaveFile, QFile on a descriptor: found on lines {lines}, not [1, 4, 6]")
    if not check.findings("a.cpp", "QFile in;\nin.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);\n"):
        failures.append("QFile handed a descriptor by another name: not found")
    # A tree with one open outside the check and one stale exception.
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "platform", "src"))
        os.makedirs(os.path.join(root, "platform", "tests"))
        with open(os.path.join(root, "platform", "src", "a.cpp"), "w") as f:
            f.write('void f() { std::fopen("x", "rb"); }\nvoid g() { std::fopen(kept, "rb"); }\n')
        with open(os.path.join(root, "platform", "tests", "t.cpp"), "w") as f:
            f.write('void t() { std::fopen("x", "rb"); }\n')
        unexplained, unused = check.check(root, [("platform/src/a.cpp", "std::fopen(kept", "test"),
                                                 ("platform/src/gone.cpp", "fopen", "test")])
        if len(unexplained) != 1 or not unexplained[0].startswith("platform/src/a.cpp:1:"):
            failures.append(f"tree: unexplained {unexplained}")
        if unused != ['platform/src/gone.cpp: "fopen"']:
            failures.append(f"tree: unused {unused}")
    return finish(failures)


if __name__ == "__main__":
    sys.exit(main())
