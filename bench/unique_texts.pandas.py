# unique_texts: pandas' unique of 10^6 strings drawn from 100,000 ("w" and a
# number), of 10^6 drawn from 1,000, and inside a function of 10^5 drawn
# from 10,000, ten times (in the order first met; Orvik's are sorted too).
# peer: pandas
import time

import numpy as np
import pandas as pd

rng = np.random.default_rng(1)


def texts(n, m):
    return pd.Series(np.char.add("w", np.floor(rng.random(n) * m).astype(np.int64).astype(str))).astype(object)


def distinct(x, times):
    for _ in range(times):
        u = pd.unique(x)
    return u


for key, n, m in (("unique_texts", 1_000_000, 100_000), ("unique_texts_few", 1_000_000, 1000)):
    x = texts(n, m)
    t0 = time.perf_counter()
    u = pd.unique(x)
    print("%s %.6f" % (key, time.perf_counter() - t0))

x = texts(100_000, 10_000)
t0 = time.perf_counter()
u = distinct(x, 10)
print("unique_texts_proc %.6f" % (time.perf_counter() - t0))
