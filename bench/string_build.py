# string_build: 10^5 numbers formatted with "%.6f" into a list of strings and
# joined into one string, forty times (f-strings and str.join).
import time

n = 100000
x = [i * 1.37 - 5000.25 for i in range(1, n + 1)]
t0 = time.perf_counter()
for r in range(40):
    t = [f"{v:.6f}," for v in x]
    s = "".join(t)
t1 = time.perf_counter()
assert s.endswith("131999.750000,")
print("string_build %.6f" % (t1 - t0))
