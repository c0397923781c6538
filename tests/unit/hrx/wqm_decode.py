#!/usr/bin/env python3
"""A reader of vector graphics (.wqm) files, written from the stream's reading
rules: it prints what a picture draws, one event a line:
    move X Y | draw X Y | colour INDEX | rgb VALUE | width W | background ...
up to the first BEL.

    wqm_decode.py FILE
"""
import sys

ESC, GS, BEL = 0x1B, 0x1D, 0x07


def decode(data):
    out = []
    i = 0
    n = len(data)
    hy = ly = hx = ex = 0
    sixties = 0
    first60 = 0
    move = False

    def integer(j):
        groups = 0
        while j < n and data[j] >= 0x40:
            groups = groups * 64 + (data[j] & 63)
            j += 1
        if j >= n or data[j] < 0x20:
            return groups * 16, j
        low = data[j]
        value = groups * 16 + (low & 15)
        return (-value if low < 0x30 else value), j + 1

    while i < n:
        c = data[i]
        if c == BEL:
            break
        if c == ESC:
            sixties = 0
            if i + 1 < n and not (0x41 <= data[i + 1] <= 0x5A):
                i += 2  # a two-byte sequence: ESC FF, ESC %
                continue
            cmd = bytes(data[i + 1:i + 3]).decode("latin-1")
            j = i + 3
            if cmd == "TG":
                for _ in range(6):
                    _, j = integer(j)
            elif cmd == "ML":
                v, j = integer(j)
                out.append("colour %d" % v)
            elif cmd == "MT":
                _, j = integer(j)
            elif cmd == "RA":
                _, j = integer(j)
                v, j = integer(j)
                _, j = integer(j)
                out.append("background %d" % v)
            elif cmd == "ZL":
                v, j = integer(j)
                out.append("rgb %d" % v)
            elif cmd == "ZT":
                _, j = integer(j)
            elif cmd == "ZR":
                _, j = integer(j)
                v, j = integer(j)
                _, j = integer(j)
                out.append("background rgb %d" % v)
            elif cmd == "GT":
                v, j = integer(j)
                out.append("width %d" % v)
            elif cmd == "GU":
                out.append("width 0")
            else:
                while j < n and data[j] >= 0x20:
                    j += 1
            i = j
            continue
        if c == GS:
            move = True
        elif 0x60 <= c <= 0x7F:
            if sixties == 0:
                first60 = c
                ly = c
            else:
                ex = first60
                ly = c
            sixties += 1
        elif 0x20 <= c <= 0x3F:
            if sixties:
                hx = c
            else:
                hy = c
        elif 0x40 <= c <= 0x5F:
            x = 4 * (32 * (hx & 31) + (c & 31)) + (ex & 3)
            y = 4 * (32 * (hy & 31) + (ly & 31)) + ((ex >> 2) & 3)
            out.append("%s %d %d" % ("move" if move else "draw", x, y))
            move = False
            sixties = 0
        i += 1
    return out


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        for line in decode(f.read()):
            print(line)
