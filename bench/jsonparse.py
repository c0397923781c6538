# jsonparse: pandas read_json(orient="records") and json.loads of the same
# array of 10^5 objects with five members (three numbers, two strings) that
# bench/jsonparse.ov parses; five parses each, timed together.
import io
import json
import time

import pandas as pd

n = 100000
rows = [{"a": float(i), "b": i / 7, "c": (i % 97) * 1.5, "s": "k%d" % (i % 50),
         "t": "w%d" % (i % 13)} for i in range(1, n + 1)]
text = json.dumps(rows, separators=(",", ":"), sort_keys=True)


def five(fn):
    t0 = time.perf_counter()
    for _ in range(5):
        r = fn()
    return time.perf_counter() - t0, r


tp, frame = five(lambda: pd.read_json(io.StringIO(text), orient="records"))
tl, objs = five(lambda: json.loads(text))
assert frame.shape == (n, 5) and len(objs) == n
print("pandas %.6f" % tp)
print("loads %.6f" % tl)
