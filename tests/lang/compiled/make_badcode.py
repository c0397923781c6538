#!/usr/bin/env python3
"""Makes badcode.ocg from a compiled program file (argument 1): the distance
of its first IF is set past the end of the code and the byte sum over the
name table and the code is put right, so that only the code-word check can
tell that the file is wrong.

The source file was: x = 5; if x > 1; print "the crafted code ran"; endif;
compiled with: compile "src.orv", "good";
"""
import struct
import sys

IF = 1181

data = bytearray(open(sys.argv[1], "rb").read())
count, names = struct.unpack_from("<II", data, 52)
code_size, code = struct.unpack_from("<II", data, 64)
for p in range(code, code + code_size, 4):
    if struct.unpack_from("<I", data, p)[0] == IF:
        slot = code + ((p + 4 - code + 7) & ~7)
        struct.pack_into("<q", data, slot, 4 * code_size)
        break
else:
    sys.exit("no IF in the code")
total = sum(data[names:names + 48 * count]) + sum(data[code:code + code_size])
struct.pack_into("<I", data, 100, total & 0xFFFFFFFF)
open("badcode.ocg", "wb").write(data)
