#!/usr/bin/env python3
"""census_test.py PROBE SOURCE_DIR

The thread census on a program whose tests start known threads and
programs (census_probe.cpp), and tools/thread-census's check of a census
against the list of tests CI runs under ThreadSanitizer."""

import os
import runpy
import subprocess
import sys
import tempfile
import types




EXPECTED = {
    "Census.StartsNothing": 0,
    "Census.StartsTwoThreads": 2,
    "Census.StartsAnAsyncTask": 1,
    "Census.StartsAQThread": 0,  # Qt's own threads are not counted
    "Census.StartsASystemProgram": 0,
    "Census.StartsTheSuitesOwnProgram": 1,
    "CensusSetUp.*": 1,
    "CensusSetUp.StartsNothingItself": 0,
}

# Run apart (their census fails its check): a thread kept past its test.
KEPT_STARTS = {"CensusKept.LeavesAThreadRunning": 1, "CensusKept.EndsTheThreadLeftRunning": 0}
KEPT = {("census_probe", "CensusKept.LeavesAThreadRunning"): 1}

LABELS = "census_probe\n- Other.Case\nalone Census.StartsTheSuitesOwnProgram\n"
COMPLETE = "census_probe Census.StartsTwoThreads\ncensus_probe Census.StartsAnAsyncTask\n" \
           "census_probe Census.StartsTheSuitesOwnProgram\ncensus_probe CensusSetUp.*\n"

# (list, labels, a piece every problem reported must hold; None: no problem)
CASES = [
    (COMPLETE, LABELS, None),
    ("", LABELS, None),  # the program runs whole
    ("census_probe *\n", LABELS, None),
    ("census_probe Census.*\ncensus_probe CensusSetUp.*\n", LABELS, None),
    (COMPLETE.replace("census_probe Census.StartsAnAsyncTask\n", ""), LABELS, "Census.StartsAnAsyncTask"),
    (COMPLETE.replace("census_probe CensusSetUp.*\n", ""), LABELS, "CensusSetUp.*"),
    (COMPLETE + "census_probe Census.Renamed\n", LABELS, "has no test Census.Renamed"),
    (COMPLETE + "census_probe Gone.*\n", LABELS, "has no test Gone.*"),
    # A test the ThreadSanitizer run leaves out need not be listed.
    (COMPLETE.replace("census_probe Census.StartsAnAsyncTask\n", ""), LABELS + "- Census.StartsAnAsyncTask\n", None),
    (COMPLETE.replace("census_probe Census.StartsAnAsyncTask\n", ""), LABELS + "- Census.*\n", None),
]


def main():
    probe, source = sys.argv[1], sys.argv[2]
    census = types.SimpleNamespace(**runpy.run_path(os.path.join(source, "tools", "thread-census")))
    failures = []
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "census")
        os.mkdir(folder)
        empty = census.check(folder, work)
        if not empty or "no census" not in empty[0]:
            failures.append(f"an empty census passed: {empty}")
        def run_probe(into, tests):
            env = dict(os.environ, SUITE_THREAD_CENSUS=into)
            run = subprocess.run([probe, "--gtest_filter=" + tests], env=env, capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"the probe failed: {run.stdout}{run.stderr}")
            return census.read_records(into)

        def expect_starts(found, expected):
            found = found.get("census_probe", {})
            for name, count in expected.items():
                if found.get(name, 0) != count:
                    failures.append(f"{name}: {found.get(name)} starts counted, not {count}")

        found, kept = run_probe(folder, "-CensusKept.*")
        expect_starts(found, EXPECTED)
        if kept:
            failures.append(f"threads kept where none were: {kept}")
        kept_folder = os.path.join(work, "kept")
        found, kept = run_probe(kept_folder, "CensusKept.*")
        expect_starts(found, KEPT_STARTS)
        if kept != KEPT:
            failures.append(f"kept threads {kept}, not {KEPT}")
        os.mkdir(os.path.join(work, "scripts"))
        for listed, labels, expected in CASES:
            with open(os.path.join(work, census.LIST), "w") as f:
                f.write(listed)
            with open(os.path.join(work, census.LABELS), "w") as f:
                f.write(labels)
            problems = census.check(folder, work)
            if expected is None and problems:
                failures.append(f"{listed!r}: {problems}")
            if expected is not None and not any(expected in p for p in problems):
                failures.append(f"{listed!r} with labels {labels!r}: no problem names {expected!r}: {problems}")
        # A kept thread fails the check, whatever the list names.
        with open(os.path.join(work, census.LIST), "w") as f:
            f.write("census_probe *\n")
        problems = census.check(kept_folder, work)
        if not any("CensusKept.LeavesAThreadRunning left 1 thread" in p for p in problems):
            failures.append(f"a thread kept into the next test passed the check: {problems}")
        # What write() writes passes check().
        with open(os.path.join(work, census.LABELS), "w") as f:
            f.write(LABELS)
        census.write(folder, work)
        if census.check(folder, work):
            failures.append(f"the written list fails its check: {census.check(folder, work)}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
