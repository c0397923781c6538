#!/usr/bin/env python3
"""Writes the vector pictures of the canvas tests, byte by byte from the
format's tables (colour map, integer and address encodings, commands),
independently of the engine's writer. Usage: wqm_writer.py OUTDIR"""
import os
import sys

ESC, GS, BEL, SYN, FF = 0x1B, 0x1D, 0x07, 0x16, 0x0C

# Colour map: index, H, L, S.
COLOUR_MAP = [(0, 0, 0), (0, 100, 0), (120, 50, 100), (240, 50, 100), (0, 50, 100),
              (300, 50, 100), (60, 50, 100), (180, 50, 100), (150, 50, 100),
              (210, 50, 100), (270, 50, 100), (330, 50, 100), (30, 50, 100),
              (90, 50, 100), (0, 33, 0), (0, 60, 0)]


def integer(v):
    """Tektronix integer: 6-bit high groups, then the low byte."""
    m = abs(v)
    groups = []
    rest = m >> 4
    while rest:
        groups.insert(0, rest & 63)
        rest >>= 6
    out = bytes(0x40 + g for g in groups)
    low = (0x30 if v >= 0 else 0x20) + (m & 15)
    return out + bytes([low])


def address(x, y):
    """The full five bytes of a point."""
    return bytes([0x20 + (y >> 7), 0x60 + 4 * (y & 3) + (x & 3), 0x60 + ((y >> 2) & 31),
                  0x20 + (x >> 7), 0x40 + ((x >> 2) & 31)])


def command(letters, *params):
    return bytes([ESC]) + letters.encode() + b"".join(params)


def header():
    out = b""
    for i, (h, l, s) in enumerate(COLOUR_MAP):
        out += command("TG", integer(1), integer(4), integer(i), integer(h), integer(l),
                       integer(s))
    return out


def rgb_start():
    return (command("ZR", integer(1), integer(0), integer(1)) + bytes([ESC, FF, GS]) +
            command("ZT", integer(0)) + command("ZL", integer(0)) + command("%!0") +
            command("GU"))


def background(rgb):
    return command("ZR", integer(1), integer(rgb), integer(1)) + bytes([ESC, FF, GS])


def line(x1, y1, x2, y2):
    return bytes([GS]) + address(x1, y1) + address(x2, y2)


def end():
    return bytes([BEL] + [SYN] * 10)


def pictures():
    lines = (command("ZL", integer(0xFF0000)) + command("GT", integer(3)) +
             line(0, 1555, 4095, 1555) + command("ZL", integer(0x00FF00)) +
             line(2045, 0, 2045, 3119))
    # A polyline continued with a low-X byte only, within one 128-unit
    # column: (1024, 400) -> (1148, 400).
    short = bytes([GS]) + address(1024, 400) + bytes([0x40 + ((1148 >> 2) & 31)])
    yield "rgb_lines.wqm", header() + rgb_start() + background(0x0000FF) + lines + short + end()
    white = command("ZL", integer(0xFFFFFF)) + line(0, 1555, 4095, 1555)
    yield "white_on_white.wqm", header() + rgb_start() + white + end()
    yield "white_on_black.wqm", header() + rgb_start() + background(0) + white + end()
    indexed = (command("RA", integer(1), bytes([0x20]), integer(1)) + bytes([GS]) +
               command("ML", integer(2)) + bytes([GS]) + line(0, 1555, 4095, 1555))
    yield "indexed.wqm", header() + indexed + end()
    text = (command("ZF", b"DejaVu Sans") + command("ZS", integer(400)) +
            command("ZP", b"2048,1560;") + command("ZD", b"HHHH\n"))
    yield "text.wqm", header() + rgb_start() + text + end()
    # Over-long texts, then a line, and no end byte at all.
    long = (command("ZF", b"F" * 3000) + command("ZP", b"1" * 200) + command("ZD", b"x" * 5000) +
            command("GU") + line(0, 1555, 4095, 1555))
    yield "long_texts.wqm", header() + long
    yield "header_only.wqm", header() + end()
    yield "not_a_picture.wqm", b"%!PS-Adobe-3.0\n" * 4
    yield "empty.wqm", b""


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for name, data in pictures():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
