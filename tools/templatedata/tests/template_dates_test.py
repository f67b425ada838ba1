#!/usr/bin/env python3
"""The new-report template the build writes, dated by the source.

    template_dates_test.py TEMPLATEDATA

With SOURCE_DATE_EPOCH set, two runs of the tool a second apart write the
same bytes, and the template's summary (read with olefile) gives that time
as its save date and no editing time; without it, the save date is the
clock's. A SOURCE_DATE_EPOCH that is no number of seconds fails the run.
"""

import datetime
import os
import subprocess
import sys
import tempfile
import time

import olefile

EPOCH = 1700000000  # 2023-11-14 22:13:20 UTC


def write(tool, out, epoch):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("SOURCE_DATE_EPOCH", None)
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = epoch
    return subprocess.run([tool, out], env=env, capture_output=True, text=True, timeout=120)


def summary(path):
    with olefile.OleFileIO(path) as ole:
        return ole.get_metadata()


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="templatedata-") as work:
        made = []
        for run in ("first", "second"):
            if made:
                time.sleep(1.1)
            out = os.path.join(work, run)
            result = write(tool, out, str(EPOCH))
            if result.returncode != 0:
                print(result.stderr)
                return 1
            made.append(open(os.path.join(out, "template", "NewTemp.rpt"), "rb").read())
        if made[0] != made[1]:
            failures.append("two runs with one SOURCE_DATE_EPOCH wrote different templates")
        meta = summary(os.path.join(work, "first", "template", "NewTemp.rpt"))
        expected = datetime.datetime(2023, 11, 14, 22, 13, 20)
        if meta.last_saved_time != expected:
            failures.append("save date %s, not %s" % (meta.last_saved_time, expected))
        if meta.total_edit_time not in (0, None):
            failures.append("editing time %s, not none" % meta.total_edit_time)

        before = datetime.datetime.utcnow().replace(microsecond=0) - datetime.timedelta(seconds=1)
        result = write(tool, os.path.join(work, "clock"), None)
        after = datetime.datetime.utcnow() + datetime.timedelta(seconds=1)
        if result.returncode != 0:
            print(result.stderr)
            return 1
        saved = summary(os.path.join(work, "clock", "template", "NewTemp.rpt")).last_saved_time
        if saved is None or not before <= saved <= after:
            failures.append("without SOURCE_DATE_EPOCH the save date is %s, not the clock's" % saved)

        for bad in ("yesterday", "-5", "1e9", "123456789012"):
            result = write(tool, os.path.join(work, "bad"), bad)
            if result.returncode != 2 or "SOURCE_DATE_EPOCH" not in result.stderr:
                failures.append("SOURCE_DATE_EPOCH=%s: exit %d, %r" % (bad, result.returncode, result.stderr))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
