#!/usr/bin/env python3
"""The check of work beside the report designer's window
(tools/check-work-beside-window) on lines it must find and lines it must
leave: run as a test with the source folder as argument."""

import os
import sys
import tempfile

from check_cases import finish, line_cases, load_check

FOUND = [
    "RunAnswering([&] { doc.Serialize(ar); });",
    "AnsweringWindow answering;",
    "std::thread worker([this] { Export(); });",
    "m_thread = std::jthread([&] { Render(); });",
    "auto done = std::async(std::launch::async, work);",
    "QThread* t = QThread::create([] {});",
    "QtConcurrent::run([&] { PrintOnDevice(doc, device); });",
    "QThreadPool::globalInstance()->start(task);",
    "exporter->moveToThread(&thread);",
    "class PrintThread : public QThread {",
    "pthread_create(&id, nullptr, run, nullptr);",
]
LEFT = [
    "const unsigned n = std::thread::hardware_concurrency();",
    "std::this_thread::yield();",
    "const std::thread::id owner = std::this_thread::get_id();",
    "doc.RunAside([&] { printed = PrintOnDevice(doc, device, first, last, pdfFile); });",
    "RunBeside(PagesPreparation(doc, to + 1, to + run, last, shown), drawRun);",
    "RunTogether(preparations);",
    "return app == nullptr || QThread::currentThread() == app->thread();",
    "// RunAnswering here would answer the window under the work",
    '/* std::thread in a block comment */ int x = 0;',
    'qWarning("std::async is not used");',
]


def main():
    if len(sys.argv) != 2:
        print("usage: check_work_beside_window_test.py SOURCE_DIR", file=sys.stderr)
        return 2
    check = load_check(sys.argv[1], "check-work-beside-window")
    failures = line_cases(check, FOUND, LEFT)
    if check.findings("a.cpp", "/*\n std::thread t;\n*/\n"):
        failures.append("found in a block comment")
    # A tree: a use in the document library, one in the app, one allowed,
    # one in a test (left), and a stale allowance.
    with tempfile.TemporaryDirectory() as root:
        for folder in ("pagewright/document/src", "pagewright/app", "pagewright/document/tests"):
            os.makedirs(os.path.join(root, folder))
        files = {
            "pagewright/document/src/aside.cpp": "void A() {\n    RunAnswering(work);\n}\n",
            "pagewright/document/src/other.cpp": "AnsweringWindow answering;\nRunAnswering(work, answering);\n",
            "pagewright/app/print.cpp": "int x;\nstd::thread t([] {});\n",
            "pagewright/document/tests/t.cpp": "std::thread t([] {});\nRunAnswering(work);\n",
        }
        for name, text in files.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        unexplained, unused = check.check(root, [("pagewright/document/src/aside.cpp", "RunAnswering", "built here"),
                                                 ("pagewright/document/src/gone.cpp", "AnsweringWindow", "gone")])
        expected = ["pagewright/app/print.cpp:2", "pagewright/document/src/other.cpp:1",
                    "pagewright/document/src/other.cpp:2"]
        if sorted(u.split(": ")[0] for u in unexplained) != expected:
            failures.append(f"tree: unexplained {unexplained}")
        if unused != ["pagewright/document/src/gone.cpp: AnsweringWindow"]:
            failures.append(f"tree: unused {unused}")
    return finish(failures)


if __name__ == "__main__":
    sys.exit(main())
