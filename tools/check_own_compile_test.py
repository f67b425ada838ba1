#!/usr/bin/env python3
"""The own-compile check (scripts/check-own-compile) on a made-up build: a
batch of three sources, the second of which uses std::vector without
including <vector> (the first includes it, so the batch compiles). The check
must name that source, unless a build without batches (--alone-in) has
compiled it on its own, which it has only when that build made its object.
Run as a test with the source folder as argument."""

import json
import os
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
    if failures:
        return 1
    print(f"check-own-compile: {len(cases)} cases as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
