#!/usr/bin/env python3
"""Camera files for the big-report print and export benchmarks, made with vnigen.

    make_report_images.py DIR COUNT

DIR/IR0000.VNI .. : COUNT 640 x 480 VN410K8 still images with a photo of
their size and measurement records, as the camera writes them, each with
pictures of its own: the warm spot moves and the scene warms a little from
one file to the next.
"""
import array
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import vnigen  # noqa: E402

WIDTH, HEIGHT = 640, 480


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    out, count = argv[1], int(argv[2])
    os.makedirs(out, exist_ok=True)
    base = vnigen._with(vnigen._k8("VN410K8", WIDTH, HEIGHT), pattern="blob")
    grays = array.array("H", base.gray())
    photo = bytes((i * 7 + 3) & 0xFF for i in range(WIDTH * HEIGHT * 4))
    for i in range(count):
        shift = (i * 7) % WIDTH
        warmer = (i * 13) % 900
        moved = array.array("H")
        for y in range(HEIGHT):
            row = grays[y * WIDTH:(y + 1) * WIDTH]
            moved.extend(row[shift:] + row[:shift])
        moved = array.array("H", (min(0xFFFF, g + warmer) for g in moved))
        still = vnigen._with(vnigen._k8("VN410K8", WIDTH, HEIGHT), pattern="blob", ambient100=2000 + i)
        still.with_records = True
        still.gray = moved.tobytes  # the picture of this file
        still.add_photo(raw=photo)
        path = os.path.join(out, "IR%04d.VNI" % i)
        if not os.path.exists(path):
            vnigen.write(path, still.bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
