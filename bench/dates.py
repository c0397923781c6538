# dates: 10^6 date texts "2024-03-15 14:30:00.250" (one a minute and a half
# apart) read as datetime64[ms] and written back with datetime_as_string.
import time

import numpy as np

n = 1000000
x = np.datetime64("2024-03-15T14:30:00.250") + np.arange(n) * np.timedelta64(61500, "ms")
texts = [str(v).replace("T", " ") for v in x]
t0 = time.perf_counter()
d = np.array(texts, dtype="datetime64[ms]")
s = np.datetime_as_string(d)
t1 = time.perf_counter()
assert s[-1].replace("T", " ") == texts[-1]
print("dates %.6f" % (t1 - t0))
