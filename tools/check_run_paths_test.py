#!/usr/bin/env python3
"""The run-path check (tools/check-run-paths) on entries it must flag and
entries it must leave, and its ELF reader against programs the C compiler
links with known run paths (and readelf, where there is one): run as a test
with the source folder and a C compiler as arguments."""

import os
import shutil
import subprocess
import sys
import tempfile

from check_cases import finish, load_check

UNSAFE = [
    (":", ["", ""]),
    (":::", ["", "", "", ""]),
    ("$ORIGIN/../lib:", [""]),
    (":$ORIGIN", [""]),
    ("/usr/lib::$ORIGIN", [""]),
    ("lib:$ORIGIN", ["lib"]),
    ("../thermcore", ["../thermcore"]),
    ("./", ["./"]),
]
SAFE = ["$ORIGIN", "$ORIGIN/../lib", "${ORIGIN}/../lib", "/usr/lib/x86_64-linux-gnu:$ORIGIN/../thermcore"]


def link(compiler, folder, name, run_path):
    """A program linked with run_path (none when None); its path."""
    source = os.path.join(folder, "main.c")
    with open(source, "w") as f:
        f.write("int main(void) { return 0; }\n")
    out = os.path.join(folder, name)
    flags = [] if run_path is None else [f"-Wl,-rpath,{run_path}", "-Wl,--enable-new-dtags"]
    subprocess.run([compiler, source, "-o", out] + flags, check=True)
    return out


def readelf_run_path(path):
    """The run path readelf reads, or None without readelf."""
    if shutil.which("readelf") is None:
        return None
    out = subprocess.run(["readelf", "-d", path], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "(RUNPATH)" in line:
            return line.split("[", 1)[1].rsplit("]", 1)[0]
    return ""


def main():
    if len(sys.argv) != 3:
        print("usage: check_run_paths_test.py SOURCE_DIR C_COMPILER", file=sys.stderr)
        return 2
    check = load_check(sys.argv[1], "check-run-paths")
    compiler = sys.argv[2]
    failures = []
    for run_path, entries in UNSAFE:
        if check.unsafe_entries(run_path) != entries:
            failures.append(f"{run_path}: {check.unsafe_entries(run_path)}, not {entries}")
    failures += [f"flagged: {p}" for p in SAFE if check.unsafe_entries(p)]

    with tempfile.TemporaryDirectory() as root:
        tree = os.path.join(root, "build")
        os.makedirs(os.path.join(tree, "CMakeFiles"))
        os.makedirs(os.path.join(tree, "tools"))
        programs = {
            "trailing": "$ORIGIN/../lib:",
            "padded": ":::::::",
            "relative": "lib:$ORIGIN",
            "origin": "$ORIGIN/../lib",
            "absolute": "/opt/kestrel/lib:$ORIGIN",
            "none": None,
        }
        paths = {name: link(compiler, tree, name, run_path) for name, run_path in programs.items()}
        # The reader reads what the linker wrote (and what readelf reads).
        for name, run_path in programs.items():
            with open(paths[name], "rb") as f:
                read = check.run_paths(f.read())
            want = [] if run_path is None else [("RUNPATH", run_path)]
            if read != want:
                failures.append(f"{name}: read {read}, linked {want}")
            shown = readelf_run_path(paths[name])
            if shown is not None and shown != (run_path or ""):
                failures.append(f"{name}: readelf shows [{shown}], linked [{run_path}]")
        # Not ELF, cut short, a link to a flagged program, CMake's own
        # folder: looked past without a finding or a failure.
        with open(paths["trailing"], "rb") as f:
            whole = f.read()
        for name, data in (("cut.so", whole[: len(whole) // 3]), ("head.so", whole[:64]), ("empty.so", b""),
                           ("script", b"#!/bin/sh\n")):
            with open(os.path.join(tree, "tools", name), "wb") as f:
                f.write(data)
        os.symlink(paths["padded"], os.path.join(tree, "tools", "link"))
        shutil.copy(paths["trailing"], os.path.join(tree, "CMakeFiles", "a.out"))
        # (A file cut short may still hold its run path: either way is fine.)
        found = sorted(os.path.basename(p) for p, _, _ in check.check([tree]) if not p.endswith("cut.so"))
        if found != ["padded", "relative", "trailing"]:
            failures.append(f"tree: found {found}")
        # A list: only the files it names, those not built passed over.
        listed = os.path.join(root, "elf-files.txt")
        with open(listed, "w") as f:
            f.write("\n".join([paths["padded"], paths["origin"], os.path.join(tree, "not-built")]) + "\n")
        found = [os.path.basename(p) for p, _, _ in check.check_list(listed)]
        if found != ["padded"]:
            failures.append(f"list: found {found}")
    return finish(failures)


if __name__ == "__main__":
    sys.exit(main())
