#!/usr/bin/env python3
"""The member-initializer check (tools/check-member-initializers) on classes
whose members it must find and members it must leave: run as a test with the
source folder as argument."""

import os
import sys
import tempfile

from check_cases import finish, load_check

# (source, the members found as Class::member).
FOUND = [
    # A window's pointer set in its constructor's body: an event that comes
    # from a base class's constructor reads it before.
    ("class Frame : public QWidget {\n Q_OBJECT\npublic:\n explicit Frame(QWidget* parent);\n"
     " bool eventFilter(QObject* o, QEvent* e) override;\nprivate:\n QScrollBar* m_bar;\n};\n"
     "Frame::Frame(QWidget* parent) : QWidget(parent) { m_bar = new QScrollBar(this); }\n",
     ["Frame::m_bar"]),
    ("struct S { int x; unsigned long n; double d; };", ["S::x", "S::n", "S::d"]),
    ("struct S { bool shown; const char* name; };", ["S::shown", "S::name"]),
    ("enum class Mode { A, B };\nstruct S { Mode mode; Qt::PenStyle pen; };", ["S::mode", "S::pen"]),
    ("using Gray = std::uint16_t;\ntypedef unsigned int COLOR;\nstruct S { Gray g; COLOR c; std::size_t n; };",
     ["S::g", "S::c", "S::n"]),
    ("struct S { int a = 0, b; int* p = nullptr, *q; };", ["S::b", "S::q"]),
    ("struct S { QLabel* labels[4]; float staged[8][2]; };", ["S::labels", "S::staged"]),
    ("struct S { void (*callback)(int); };", ["S::callback"]),
    ("struct S { std::uint8_t bits : 4; mutable int cache; };", ["S::bits", "S::cache"]),
    ("class A {\npublic:\n A() : m_x(1) {}\n int m_x;\n int m_y;\n};", ["A::m_y"]),
    ("class A {\npublic:\n A();\n A(int v);\nprivate:\n int m_x;\n};\nA::A() : m_x(0) {}\nA::A(int v) {}\n",
     ["A::m_x"]),
    ("class A {\npublic:\n A() = default;\n A(const A&) = default;\n int m_x;\n};", ["A::m_x"]),
    ("class Outer {\n struct Inner { int v; };\n Inner* m_inner;\n};", ["Inner::v", "Outer::m_inner"]),
    ("void f() {\n struct Local { int v; };\n Local l;\n}", ["Local::v"]),
    ("template <typename T>\nclass Box {\n T* m_item;\n};", ["Box::m_item"]),
]

# Sources none of whose members may be found.
LEFT = [
    "struct S { int x = 0; int y{}; QWidget* w{nullptr}; bool b{false}; int a[4]{}; int* p = nullptr; };",
    "struct S { static int count; static constexpr int k = 1; static inline bool s = false; };",
    "struct S { const int k; int& ref; int* const fixed; };",
    "struct S { QString name; std::vector<int*> v; std::unique_ptr<Foo> p; QPointer<QWidget> w;\n"
    " std::atomic<bool> flag; std::function<void(int)> fn; std::array<int, 2> pair; Qt::Alignment align; };",
    "class A {\npublic:\n int count() const;\n virtual QWidget* widget() = 0;\n bool event(QEvent* e) override;\n"
    " int f() { int local; return local; }\n A& operator=(const A&) = delete;\nsignals:\n void changed(int v);\n};",
    "class A {\n friend class B;\n using Base::Base;\n typedef int Count;\n enum Kind { One, Two };\n};",
    "union U { int i; float f; };",
    "class A {\npublic:\n A() : m_x(0), m_p{nullptr} {}\n explicit A(int v) : Base<int>(v), m_x(v), m_p(&m_x) {}\n"
    " A(const A&) = default;\nprivate:\n int m_x;\n int* m_p;\n};",
    "class A {\npublic:\n A();\nprivate:\n int m_x;\n};\nA::A() : m_x(0) { }\n",
    "#ifdef __cplusplus\nextern \"C\" {\n#endif\nstruct CApi { int width; };\n",
    "// struct S { int x; };\nconst char* text = \"struct S { int x; };\";\n",
    "enum class E : int { A, B };\nstruct S { E e = E::A; Qt::PenStyle pen = Qt::SolidLine; };",
    "struct S { unsigned bit : 1 = 0; unsigned other : 3 {}; };",
    "struct S { int x = 0; };\nS make() { S s; s.x = 1; return s; }",
]


def main():
    if len(sys.argv) != 2:
        print("usage: check_member_initializers_test.py SOURCE_DIR", file=sys.stderr)
        return 2
    check = load_check(sys.argv[1], "check-member-initializers")
    failures = []
    for source, expected in FOUND:
        found = check.findings("a.h", source)
        if sorted(found) != sorted(expected):
            failures.append(f"found {found}, not {expected}, in:\n{source}")
    for source in LEFT:
        found = check.findings("a.h", source)
        if found:
            failures.append(f"found {found} in:\n{source}")
    # A constructor defined in another source counts; a tree's tests are left
    # out; an exception that matches no member is reported.
    with tempfile.TemporaryDirectory() as root:
        for folder in ("platform/include", "platform/src", "platform/tests"):
            os.makedirs(os.path.join(root, folder))
        files = {
            "platform/include/a.h": "class A {\npublic:\n A();\nprivate:\n int m_x;\n bool m_y;\n};\n",
            "platform/src/a.cpp": "#include \"a.h\"\nA::A() : m_x(0) {}\n",
            "platform/src/b.cpp": "namespace {\nstruct Row { int kept; };\n}\n",
            "platform/tests/t.cpp": "struct Case { int value; };\n",
        }
        for path, text in files.items():
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        unexplained, unused = check.check(root, [("platform/src/b.cpp", "Row::kept", "test"),
                                                 ("platform/src/gone.cpp", "Gone::member", "test")])
        if unexplained != ["platform/include/a.h:6: A::m_y (bool) has no initializer"]:
            failures.append(f"tree: unexplained {unexplained}")
        if unused != ["platform/src/gone.cpp: the exception for Gone::member matches no member"]:
            failures.append(f"tree: unused {unused}")
    return finish(failures)


if __name__ == "__main__":
    sys.exit(main())
