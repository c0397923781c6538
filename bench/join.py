# join: pandas merge (how="left" and "inner") of 10^6 left rows with 10^5
# right rows on one number key and on one categorical key, and duplicated()
# of 10^6 rows; the whole and its three parts, each repeated (5 rounds of the
# merges, 50 of duplicated) and printed as the seconds of one round.
# peer: pandas
import time

import numpy as np
import pandas as pd

n, m = 1000000, 100000
i = np.arange(n)
j = np.arange(m)
L = pd.DataFrame({"k": (i * 7919) % m + 1, "lv": i.astype(float)})
R = pd.DataFrame({"k": (j * 104729) % m + 1, "rv": j.astype(float)})
Lc = L.assign(k=L.k.astype(str).astype("category"))
Rc = R.assign(k=R.k.astype(str).astype("category"))
t0 = time.perf_counter()
for _ in range(5):
    a = L.merge(R, on="k", how="left")
    b = L.merge(R, on="k", how="inner")
t1 = time.perf_counter()
for _ in range(5):
    c = Lc.merge(Rc, on="k", how="left")
    d = Lc.merge(Rc, on="k", how="inner")
t2 = time.perf_counter()
for _ in range(50):
    e = L.duplicated(subset=["k"])
t3 = time.perf_counter()
assert len(a) == n and len(b) == n and len(c) == n and len(d) == n and len(e) == n
tn, tc, td = (t1 - t0) / 5, (t2 - t1) / 5, (t3 - t2) / 50
print("join %.6f" % (tn + tc + td))
print("join_number %.6f" % tn)
print("join_category %.6f" % tc)
print("join_duplicated %.6f" % td)
