# fgetsat: 10^6 lines of text (27 to 33 bytes each, 31 MB) read into a
# list with readlines on a text file; the mean of five rounds over the same
# open file (set back to its start each time), after one round that brings
# the file into the page cache; the result checked against the lines written.
import os
import tempfile
import time

n = 1_000_000
fd, path = tempfile.mkstemp(prefix="orvik_bench_lines_", suffix=".txt")
with os.fdopen(fd, "w") as f:
    f.writelines("line %d of the benchmark text\n" % i for i in range(1, n + 1))
with open(path) as f:
    lines = f.readlines()
    reps = 5
    t0 = time.perf_counter()
    for _ in range(reps):
        f.seek(0)
        lines = f.readlines()
    t1 = time.perf_counter()
os.unlink(path)
assert len(lines) == n and lines[-1] == "line 1000000 of the benchmark text\n"
print("fgetsat %.6f" % ((t1 - t0) / reps))
