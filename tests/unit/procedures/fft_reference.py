#!/usr/bin/python3
"""fftmdll, fftpaddll, otof, ftoo, trans and ctrans of the run-time library:
transforms against numpy.fft on split complex storage, padding against NumPy
slicing, the storage conversions and transpositions against NumPy's own
layouts. Usage: fft_reference.py LIBORVIK"""
import ctypes
import sys

import numpy as np

lib = ctypes.CDLL(sys.argv[1])
P = ctypes.c_void_p
failed = 0


def check(ok, what):
    global failed
    failed += not ok
    print(("ok " if ok else "FAIL ") + what)


def d(v):
    return ctypes.byref(ctypes.c_double(v))


def i64(v):
    return ctypes.byref(ctypes.c_int64(v))


def ptr(a):
    return a.ctypes.data_as(P)


def fftm(z, sign):
    shape = z.shape
    data = np.concatenate([z.real.ravel(), z.imag.ravel()])
    sizes = np.array(shape, float)
    rc = lib.fftmdll(ptr(data), ptr(sizes), d(len(shape)), d(sign))
    n = data.size // 2
    return rc, (data[:n] + 1j * data[n:]).reshape(shape), sizes


rng = np.random.default_rng(3)
for shape in [(1,), (2,), (8,), (4, 16), (2, 4, 8), (32, 2)]:
    z = rng.standard_normal(shape) + 1j * rng.standard_normal(shape)
    rc, f, sizes = fftm(z, -1)
    ref = np.fft.fftn(z)
    scale = np.abs(ref).max()
    check(rc == 0 and np.abs(f - ref).max() <= 1e-13 * scale, f"sign -1 on {shape}")
    check(list(sizes.view(np.int64)) == list(shape), f"sizes as 64-bit integers {shape}")
    rc, g, _ = fftm(z, 1)
    check(np.abs(g - np.fft.ifftn(z) * z.size).max() <= 1e-13 * scale, f"sign +1 on {shape}")
    _, back, _ = fftm(f, 1)
    check(np.abs(back - z * z.size).max() <= 1e-12 * z.size, f"pair gives n_tot times {shape}")

# Sizes that are not powers of two: status 1, data and sizes untouched.
for shape in [(3,), (4, 6), (0,)]:
    data = np.arange(2.0 * max(1, np.prod(shape)))
    before = data.copy()
    sizes = np.array(shape, float)
    rc = lib.fftmdll(ptr(data), ptr(sizes), d(len(shape)), d(-1))
    check(rc == 1 and np.array_equal(data, before) and list(sizes) == list(shape),
          f"size {shape} refused")

# Padding: a 2 x 3 array into 4 x 5 (sizes listed fastest first).
x = np.arange(1.0, 7.0)
out = np.zeros(20)
padded = np.array([4.0, 5.0])
unpadded = np.array([3.0, 2.0])
lib.fftpaddll(ptr(out), ptr(padded), ptr(x), ptr(unpadded), ptr(np.zeros(2)), d(2))
want = np.zeros((4, 5))
want[:2, :3] = x.reshape(2, 3)
check(np.array_equal(out, want.ravel()) and list(padded) == [5, 1], "padding 2 x 3 into 4 x 5")
out = np.zeros(6)
padded = np.array([2.0, 3.0])
lib.fftpaddll(ptr(out), ptr(padded), ptr(x), ptr(np.array([3.0, 2.0])), ptr(np.zeros(2)), d(2))
check(np.array_equal(out, x), "unpadded sizes equal to the padded ones")
out = np.full(6, 9.0)
padded = np.array([2.0, 3.0])
lib.fftpaddll(ptr(out), ptr(padded), ptr(x), ptr(np.array([0.0, 2.0])), ptr(np.zeros(2)), d(2))
check(np.all(out == 9) and list(padded) == [3, 1], "an empty input: strides only")

# Split to interleaved and back.
z = rng.standard_normal(7) + 1j * rng.standard_normal(7)
data = np.concatenate([z.real, z.imag])
lib.otof(ptr(data), ptr(np.zeros(7)), i64(7))
check(np.array_equal(data, z.view(np.float64)), "otof gives interleaved pairs")
lib.ftoo(ptr(data), ptr(np.zeros(7)), i64(7))
check(np.array_equal(data, np.concatenate([z.real, z.imag])), "ftoo restores split storage")


def transpose(a, m, n, mn, iwrk, complex_=False):
    st = ctypes.c_int64(99)
    move = np.zeros(max(iwrk, 1))
    fn = lib.ctrans if complex_ else lib.trans
    fn(ptr(a), i64(m), i64(n), i64(mn), ptr(move), i64(iwrk), ctypes.byref(st))
    return st.value


a = np.arange(1.0, 7.0)
st = transpose(a, 2, 3, 6, 3)
check(st == 0 and list(a) == [1, 3, 5, 2, 4, 6], f"trans 2 x 3 {a}")
for m, n, iwrk in [(3, 5, 4), (7, 4, 1), (10, 13, 130), (6, 6, 2), (2, 50, 10), (31, 17, 3)]:
    col = rng.standard_normal(m * n)
    a = col.copy()
    st = transpose(a, m, n, m * n, iwrk)
    check(st == 0 and np.array_equal(a, col.reshape(n, m).T.ravel()), f"trans {m} x {n}")
    zc = rng.standard_normal(m * n) + 1j * rng.standard_normal(m * n)
    c = zc.view(np.float64).copy()
    st = transpose(c, m, n, m * n, iwrk, True)
    check(st == 0 and np.array_equal(c.view(np.complex128), zc.reshape(n, m).T.ravel()),
          f"ctrans {m} x {n}")
a = np.arange(6.0)
check(transpose(a, 2, 3, 5, 3) == -1 and list(a) == list(range(6)), "mn not m n")
check(transpose(a, 2, 3, 6, 0) == -2 and list(a) == list(range(6)), "no move array")
check(transpose(a, 1, 6, 999, 0) == 0 and list(a) == list(range(6)), "one row")
sys.exit(1 if failed else 0)
