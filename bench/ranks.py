# ranks: the ranks of 10^7 uniform random numbers (argsort, then the ranks
# scattered), of 10^6 eight-character byte strings and of 10^6 normal numbers
# inside a function, of 10^6 integers drawn from 1,000, of 2 x 10^6 uniform
# numbers and of 10^6 integers drawn from 100 inside a function (five
# times), of 10^7 integers drawn from 10^6 and of 8 x 10^6 normal numbers
# inside a function; the row order of a 10^6 x 3 table by all its columns
# (lexsort), of a 10^6 x 2 table led by a byte-string column, of a 10^5 x 5
# table inside a function (ten times) and of a 10^6 x 5 table of small
# integers; five quantiles (np.quantile) of 10^7 normal numbers, of each
# column of a 10^6 x 4 matrix, of 10^5 numbers inside a function (twenty
# times), of 10^7 integers drawn from 1,000, of 2 x 10^6 uniform numbers, of
# 10^6 integers drawn from 100 inside a function (ten times), of 4 x 10^6
# uniform numbers and of 2 x 10^6 normal numbers inside a function (five
# times).
import time

import numpy as np

rng = np.random.default_rng(1)
p = [0.01, 0.25, 0.5, 0.75, 0.99]


def ranked(x):
    r = np.empty(len(x))
    r[np.argsort(x)] = np.arange(1, len(x) + 1)
    return r


def ranked_times(x, times):
    for _ in range(times):
        r = ranked(x)
    return r


def table_order(x, times):
    for _ in range(times):
        i = np.lexsort(x.T[::-1])
    return i


def quantiles(x, times):
    for _ in range(times):
        q = np.quantile(x, p, axis=0)
    return q


def timed(key, f):
    t0 = time.perf_counter()
    f()
    print("%s %.6f" % (key, time.perf_counter() - t0))


x = rng.random(10_000_000)
timed("ranks_rankindx", lambda: ranked(x))
w = np.char.mod("%08d", np.floor(rng.random(1_000_000) * 1e8).astype(np.int64)).astype("S8")
timed("ranks_rankindx_text", lambda: ranked(w))
x = rng.standard_normal(1_000_000)
timed("ranks_rankindx_proc", lambda: ranked(x))
x = np.floor(rng.random(1_000_000) * 1000)
timed("ranks_rankindx_ties", lambda: ranked(x))
x = rng.random(2_000_000)
timed("ranks_rankindx_mid", lambda: ranked(x))
x = np.floor(rng.random(1_000_000) * 100)
timed("ranks_rankindx_ties_proc", lambda: ranked_times(x, 5))
x = np.floor(rng.random(10_000_000) * 1_000_000)
timed("ranks_rankindx_big_ties", lambda: ranked(x))
x = rng.standard_normal(8_000_000)
timed("ranks_rankindx_big_proc", lambda: ranked(x))

n = 1_000_000
x = np.column_stack([np.floor(rng.random(n) * 100), np.floor(rng.random(n) * 1000), rng.random(n)])
timed("ranks_sortindmc", lambda: np.lexsort(x.T[::-1]))
t = np.char.mod("%04d", np.floor(rng.random(n) * 1e4).astype(np.int64)).astype("S4")
v = rng.standard_normal(n)
timed("ranks_sortindmc_text", lambda: np.lexsort((v, t)))
x = np.column_stack([np.floor(rng.random((100_000, 4)) * 10), rng.random(100_000)])
timed("ranks_sortindmc_proc", lambda: table_order(x, 10))
x = np.floor(rng.random((n, 5)) * 10)
timed("ranks_sortindmc_wide", lambda: np.lexsort(x.T[::-1]))

x = rng.standard_normal(10_000_000)
timed("ranks_quantile", lambda: np.quantile(x, p))
x = rng.standard_normal((1_000_000, 4))
timed("ranks_quantile_cols", lambda: quantiles(x, 1))
x = rng.standard_normal(100_000)
timed("ranks_quantile_proc", lambda: quantiles(x, 20))
x = np.floor(rng.random(10_000_000) * 1000)
timed("ranks_quantile_ties", lambda: np.quantile(x, p))
x = rng.random(2_000_000)
timed("ranks_quantile_mid", lambda: np.quantile(x, p))
x = np.floor(rng.random(1_000_000) * 100)
timed("ranks_quantile_ties_proc", lambda: quantiles(x, 10))
x = rng.random(4_000_000)
timed("ranks_quantile_4m", lambda: np.quantile(x, p))
x = rng.standard_normal(2_000_000)
timed("ranks_quantile_mid_proc", lambda: quantiles(x, 5))
