#!/usr/bin/env python3
"""Folders of camera files for the browser's benchmarks, made with vnigen.

    make_bench_folders.py DIR

DIR/one.vni          a 640 x 480 VN410K8 still image (the blob picture) with
                     a photo of its size, as the camera writes them
DIR/folder1000/      1000 such images, IR0000.VNI .. IR0999.VNI, each a file
                     of its own with content of its own (the ambient
                     temperature differs)
DIR/folder500/       the first 500 of them (hard links, or copies)
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import vnigen  # noqa: E402


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    out = argv[1]
    # The photo's pixels, made once (the default pattern of add_photo).
    photo = bytes((i * 7 + 3) & 0xFF for i in range(640 * 480 * 4))

    def image(i):
        still = vnigen._with(vnigen._k8("VN410K8", 640, 480), pattern="blob", ambient100=2000 + i)
        return still.add_photo(raw=photo).bytes()

    vnigen.write(os.path.join(out, "one.vni"), image(0))
    for sub in ("folder1000", "folder500"):
        shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
        os.makedirs(os.path.join(out, sub))
    for i in range(1000):
        name = "IR%04d.VNI" % i
        path = os.path.join(out, "folder1000", name)
        with open(path, "wb") as f:
            f.write(image(i))
        if i < 500:
            link = os.path.join(out, "folder500", name)
            try:
                os.link(path, link)
            except OSError:
                shutil.copyfile(path, link)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
