"""What the tests of the tools/check-* scripts share: the script loaded as a
module (its file name has no .py), and the failures printed as the test's
result."""

import importlib.machinery
import importlib.util
import os


def load_check(source_dir, script):
    """tools/<script> of source_dir as a module."""
    path = os.path.join(source_dir, "tools", script)
    loader = importlib.machinery.SourceFileLoader(script.replace("-", "_"), path)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def finish(failures):
    """Prints each failure; the test's exit status."""
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def line_cases(check, found, left, before=""):
    """The failures of check.findings on single lines: each of found must be
    found, none of left (each seen after the lines before)."""
    failures = [f"not found: {line}" for line in found if not check.findings("a.cpp", line + "\n")]
    failures += [f"found: {line}" for line in left if check.findings("a.cpp", before + line + "\n")]
    return failures
