"""dlcsvload called alone: liborvik loaded through ctypes, the comma file of
numbers read into the matrix `calls` times, the processor time of each call
(time.thread_time: the loader runs on the calling thread, and the BLAS threads that the library starts spin on their own) printed, then the best.

    python3 bench/csvload_alone.py LIBORVIK FILE [CALLS]
"""
import ctypes
import sys
import time

lib = ctypes.CDLL(sys.argv[1])
lib.orvik_block_claim.restype = ctypes.c_uint64
lib.orvik_block_claim.argtypes = [ctypes.c_void_p, ctypes.c_int]
libc = ctypes.CDLL(None)
path = sys.argv[2].encode()
calls = int(sys.argv[3]) if len(sys.argv) > 3 else 10


def cell(x=0.0):
    return ctypes.c_double(x)


def pointer_in(c):
    return ctypes.cast(ctypes.c_void_p(int.from_bytes(bytes(c), "little")), ctypes.c_void_p)


best = None
for _ in range(calls):
    cells = [cell() for _ in range(4)]  # status, codes, texts, report rows
    mode, kind = cell(2), cell(1)
    lists = [(ctypes.c_double * 1)(0), cell(0)] * 3
    sep = ctypes.create_string_buffer(b",", 8)
    quote = ctypes.create_string_buffer(b'"', 8)
    skip, header, first, rows = cell(0), cell(0), cell(0), cell(-1)
    out = [cell() for _ in range(10)]
    args = [ctypes.byref(c) for c in cells] + [path, ctypes.byref(mode), ctypes.byref(kind)]
    for k in range(3):
        args += [lists[2 * k], ctypes.byref(lists[2 * k + 1])]
    args += [sep, quote] + [ctypes.byref(c) for c in (skip, header, first, rows)]
    args += [ctypes.byref(c) for c in out]
    t = time.thread_time()
    lib.dlcsvload(*args)
    t = time.thread_time() - t
    if cells[0].value != 0 or out[8].value == 0:
        sys.exit("dlcsvload failed: status %g" % cells[0].value)
    for c in (out[0], out[2], out[4], out[7], cells[1], cells[2]):
        p = int.from_bytes(bytes(c), "little")
        if p:
            # The library hands each block over once it is claimed.
            lib.orvik_block_claim(ctypes.c_void_p(p), 1)
            libc.free(ctypes.c_void_p(p))
    print("csvload_call %.4f" % t)
    best = t if best is None else min(best, t)
print("csvload_alone %.4f" % best)
