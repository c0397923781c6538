#!/usr/bin/env python3
"""Writes the viewer's test pictures with the canvas tests' independent writer
of the vector format. Usage: make_pictures.py OUTDIR"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "graphics",
                                "canvas"))
import wqm_writer as w  # noqa: E402


def pictures():
    # A cross of black lines on the white page: a horizontal line at y 1560
    # and a vertical one at x 2048, 40 units wide (three pixels on a 640-pixel view); then a box around the
    # upper left quarter (five segments of one polyline: 4 lineto, 1 moveto).
    cross = (w.command("GT", w.integer(40)) + w.line(0, 1560, 4095, 1560) +
             w.line(2048, 0, 2048, 3119))
    box = (bytes([w.GS]) + w.address(200, 200) + w.address(1800, 200) + w.address(1800, 1400) +
           w.address(200, 1400) + w.address(200, 200))
    yield "cross.wqm", w.header() + cross + w.end()
    yield "cross_box.wqm", w.header() + cross + box + w.end()
    yield "not_a_picture.wqm", b"%!PS-Adobe-3.0\n" * 4
    # Thin lines: GT 3 (half a page unit wide on a 640-pixel view) across
    # the page at y 1560 and GT 0 down it at x 1024; a wide GT 40 line at
    # y 2600 beside them.
    thin = (w.command("GT", w.integer(3)) + w.line(0, 1560, 4095, 1560) +
            w.command("GT", w.integer(0)) + w.line(1024, 0, 1024, 3119) +
            w.command("GT", w.integer(40)) + w.line(0, 2600, 4095, 2600))
    yield "thin.wqm", w.header() + thin + w.end()


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for name, data in pictures():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
