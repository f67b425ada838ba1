#!/usr/bin/env python3
"""The own-compile check (scripts/check-own-compile) on a made-up build: a
batch of three sources, the second of which uses std::vector without
including <vector> (the first includes it, so the batch compiles). The check
must name that source, unless a build without batches (--alone-in) has
compiled it on its own, which it has only when that build made its object.
The same over a precompiled header that brings <vector>: the first source
of a batch, a source outside the batches and a source the build generated
all rely on it there, and are named.
Run as a test with the source folder as argument."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCES = {
    "first.cpp": "#include <vector>\nint first() { return static_cast<int>(std::vector<int>(3).size()); }\n",
    "relies.cpp": "int relies() { return static_cast<int>(std::vector<char>(2).size()); }\n",
    "whole.cpp": "#include <string>\nint whole() { return static_cast<int>(std::string(\"ab\").size()); }\n",
}


def batch_build(root, compiler):
    """A build folder whose only compile command is one batch of the sources."""
    build = root / "batched"
    batch = build / "CMakeFiles" / "lib.dir" / "Unity" / "unity_0_cxx.cxx"
    batch.parent.mkdir(parents=True)
    batch.write_text("".join(f'#include "{root / name}"\n' for name in SOURCES))
    command = f"{compiler} -std=c++20 -Wall -o CMakeFiles/lib.dir/Unity/unity_0_cxx.cxx.o -c {batch}"
    (build / "compile_commands.json").write_text(
        json.dumps([{"directory": str(build), "command": command, "file": str(batch)}]))
    return build


def alone_build(root, compiler, made):
    """A build folder without batches that compiles every source on its own
    and has made the objects of the sources named in `made`."""
    build = root / "alone"
    entries = []
    for name in SOURCES:
        obj = f"CMakeFiles/lib.dir/{name}.o"
        entries.append({"directory": str(build), "file": str(root / name),
                        "command": f"{compiler} -std=c++20 -o {obj} -c {root / name}"})
        if name in made:
            (build / obj).parent.mkdir(parents=True, exist_ok=True)
            (build / obj).write_bytes(b"")
    build.mkdir(exist_ok=True)
    (build / "compile_commands.json").write_text(json.dumps(entries))
    return build


def pch_build(root, compiler, form, layout):
    """A build folder that compiles over a precompiled header holding
    <vector>: relies.cpp first in a batch, alone, or (moc) a source the
    build generated that relies on it. The header is included the way g++
    builds include it (form "include") or clang's (form "clang")."""
    build = root / "batched"
    header = build / "CMakeFiles" / "lib.dir" / "cmake_pch.hxx"
    header.parent.mkdir(parents=True)
    header.write_text("#include <vector>\n")
    if form == "include":
        pch = f"-Winvalid-pch -include {header}"
    else:
        subprocess.run([compiler, "-std=c++20", "-x", "c++-header", str(header), "-Xclang", "-emit-pch",
                        "-o", f"{header}.pch"], check=True)
        pch = f"-Winvalid-pch -Xclang -include-pch -Xclang {header}.pch -Xclang -include -Xclang {header}"
    if layout == "batch":
        compiled = build / "CMakeFiles" / "lib.dir" / "Unity" / "unity_0_cxx.cxx"
        compiled.parent.mkdir(parents=True)
        compiled.write_text(f'#include "{root / "relies.cpp"}"\n#include "{root / "whole.cpp"}"\n')
    elif layout == "alone":
        compiled = root / "relies.cpp"
    else:
        compiled = build / "lib_autogen" / "mocs_compilation.cpp"
        compiled.parent.mkdir(parents=True)
        compiled.write_text((root / "relies.cpp").read_text())
    own = build / "CMakeFiles" / "lib.dir" / "cmake_pch.hxx.cxx"
    own.write_text(f'#include "{header}"\n')
    entries = [
        {"directory": str(build), "file": str(compiled),
         "command": f"{compiler} -std=c++20 -Wall {pch} -o CMakeFiles/lib.dir/a.o -c {compiled}"},
        # The header's own compile is not a source to check.
        {"directory": str(build), "file": str(own),
         "command": f"{compiler} -std=c++20 -Xclang -emit-pch -Xclang -include -Xclang {header} -x c++-header "
                    f"-o CMakeFiles/lib.dir/cmake_pch.hxx.pch -c {own}"},
    ]
    (build / "compile_commands.json").write_text(json.dumps(entries))
    return build


def generated_alone_build(root, compiler, made):
    """A build folder without batches that compiles its own copy of the
    generated source, having made its object when `made`."""
    build = root / "alone"
    generated = build / "lib_autogen" / "mocs_compilation.cpp"
    generated.parent.mkdir(parents=True)
    generated.write_text("#include <vector>\n" + (root / "relies.cpp").read_text())
    obj = build / "CMakeFiles" / "lib.dir" / "mocs_compilation.cpp.o"
    if made:
        obj.parent.mkdir(parents=True)
        obj.write_bytes(b"")
    (build / "compile_commands.json").write_text(json.dumps([
        {"directory": str(build), "file": str(generated),
         "command": f"{compiler} -std=c++20 -o {obj} -c {generated}"}]))
    return build


def check_pch(check, compiler):
    """Over a precompiled header no source compiles on its own in the build:
    each is parsed without the header, unless a build without batches (nor
    the header) made its object. Returns the failures."""
    clang = shutil.which("clang++")
    # (the header's form, what relies on it, what the build without batches
    # made, whether the check passes)
    cases = [
        ("include", "batch", None, False),
        ("include", "alone", None, False),
        ("include", "moc", None, False),
        ("include", "batch", {"relies.cpp"}, True),
        ("include", "moc", "generated", True),
        ("include", "moc", "generated, no object", False),
        ("clang", "batch", None, False),
        ("clang", "alone", None, False),
        ("clang", "batch", {"relies.cpp"}, True),
    ]
    failures = 0
    for form, layout, made, passes in cases:
        parser = compiler if form == "include" else clang
        if parser is None:
            print(f"check-own-compile: no clang++, the case {form} {layout} is not run")
            continue
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            for name, text in SOURCES.items():
                (root / name).write_text(text)
            args = [sys.executable, str(check), "--build", str(pch_build(root, parser, form, layout)),
                    "--compiler", parser, "-j", "2"]
            if isinstance(made, str):
                args += ["--alone-in", str(generated_alone_build(root, parser, made == "generated"))]
            elif made is not None:
                args += ["--alone-in", str(alone_build(root, parser, made))]
            done = subprocess.run(args, capture_output=True, text=True)
            expected = "mocs_compilation.cpp" if layout == "moc" else "relies.cpp"
            named = expected in done.stderr
            if (done.returncode == 0) != passes or named == passes or "whole.cpp" in done.stderr:
                failures += 1
                print(f"FAIL: {form} header, {layout}, alone build made {made}: exit {done.returncode}, "
                      f"expected {'0' if passes else '1 naming ' + expected}\n{done.stdout}{done.stderr}")
    return failures


def main():
    source = Path(sys.argv[1]).resolve()
    check = source / "scripts" / "check-own-compile"
    compiler = "c++"
    # (what the build without batches made, whether the check passes)
    cases = [
        (None, False),                   # no such build: every batched source parsed
        ({"first.cpp"}, False),          # it has not made relies.cpp's object
        ({"relies.cpp"}, True),          # it compiled relies.cpp on its own
        ({"relies.cpp", "whole.cpp"}, True),
    ]
    failures = 0
    for made, passes in cases:
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            for name, text in SOURCES.items():
                (root / name).write_text(text)
            args = [sys.executable, str(check), "--build", str(batch_build(root, compiler)), "--compiler", compiler,
                    "-j", "2"]
            if made is not None:
                args += ["--alone-in", str(alone_build(root, compiler, made))]
            done = subprocess.run(args, capture_output=True, text=True)
            named = "relies.cpp" in done.stderr
            if (done.returncode == 0) != passes or named == passes or "whole.cpp" in done.stderr:
                failures += 1
                print(f"FAIL: alone build made {sorted(made) if made else None}: exit {done.returncode}, "
                      f"expected {'0' if passes else '1 naming relies.cpp'}\n{done.stdout}{done.stderr}")
    failures += check_pch(check, compiler)
    if failures:
        return 1
    print("check-own-compile: every case as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
