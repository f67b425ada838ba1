#!/usr/bin/env python3
"""The README's fuzz table against what scripts/fuzz can build.

Configures a fuzz build (clang, no tests) in a private folder through
`scripts/fuzz --list`, as a fresh clone would, and fails when a target the
table names cannot be built that way, or when the build has a fuzz program
the table leaves out; or when a program compiled by clang++ straight from
the sources is built by one compile (one core) instead of a compile a
source. `scripts/fuzz --help` must print the usage. Exit 77 (a skip)
without clang.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def table_targets(readme):
    """The backticked names in the first column of the Fuzzing section's table."""
    text = open(readme, encoding="utf-8").read()
    section = text.split("\n## Fuzzing\n", 1)[1].split("\n## ", 1)[0]
    names = set()
    for line in section.splitlines():
        cells = line.split("|")
        if len(cells) < 3 or set(cells[1].strip()) <= set("-"):
            continue
        names.update(re.findall(r"`([A-Za-z0-9_]+)`", cells[1]))
    names.discard("target")
    return names


def single_compile_programs(build):
    """Fuzz programs built by a custom command straight from sources (.cpp
    inputs): one compiler call over every source runs on one core."""
    targets = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True, text=True,
                             check=True).stdout
    programs = re.findall(r"^((?:[^ :]*/)?[A-Za-z0-9_]+_fuzz): CUSTOM_COMMAND$", targets, re.M)
    programs = [p for p in programs if not p.startswith("/")]  # the absolute aliases of the same files
    if not programs:
        print("FAIL: the fuzz build has no program compiled by clang++ from the sources")
        return 1
    failures = 0
    for program in programs:
        query = subprocess.run(["ninja", "-C", build, "-t", "query", program], capture_output=True, text=True,
                               check=True).stdout
        inputs = query.split("  input:", 1)[1].split("  outputs:", 1)[0].split()[1:]
        sources = [i for i in inputs if i.endswith(".cpp")]
        if sources or len(inputs) < 2:
            print("FAIL: %s is built by one compile of %d sources" % (program, len(sources)))
            failures += 1
    return failures


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
    if shutil.which("clang") is None or shutil.which("clang++") is None:
        print("clang is not installed")
        return SKIP
    listed = table_targets(os.path.join(source, "README.md"))
    if not listed:
        print("FAIL: no fuzz table in README.md")
        return 1
    failures = 0
    usage = subprocess.run([os.path.join(source, "scripts/fuzz"), "--help"], capture_output=True, text=True,
                           timeout=60)
    if usage.returncode != 0 or "scripts/fuzz TARGET" not in usage.stdout:
        print(usage.stdout + usage.stderr)
        print("FAIL: scripts/fuzz --help exited with %d without its usage" % usage.returncode)
        failures += 1
    with tempfile.TemporaryDirectory(prefix="fuzz-table-") as build:
        env = dict(os.environ, FUZZ_BUILD_DIR=os.path.join(build, "fuzz"))
        run = subprocess.run([os.path.join(source, "scripts/fuzz"), "--list"], env=env, capture_output=True,
                             text=True, timeout=600)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            print("FAIL: scripts/fuzz --list exited with %d" % run.returncode)
            return 1
        failures += single_compile_programs(os.path.join(build, "fuzz"))
    buildable = set(run.stdout.split())
    for name in sorted(listed - buildable):
        print("FAIL: the README names %s, which scripts/fuzz cannot build" % name)
        failures += 1
    for name in sorted(buildable - listed):
        print("FAIL: scripts/fuzz builds %s, which the README's table leaves out" % name)
        failures += 1
    print("%d targets in the table, %d buildable" % (len(listed), len(buildable)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
