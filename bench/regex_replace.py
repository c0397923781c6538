# regex_replace: Python's re (sub, the pattern compiled once, without case
# as Orvik's expressions are) of the numbers in 10^6 short texts by "#"; of
# the runs of blanks in 10^5 texts of about 120 characters by one blank; and
# inside a function of the blanks that start and end 10^5 short texts, ten
# times.
# peer: python-re
import re
import time


def trimmed(x, times):
    p = re.compile(r"^\s+|\s+$", re.IGNORECASE)
    for _ in range(times):
        y = [p.sub("", s) for s in x]
    return y


n = 1_000_000
x = ["item%d x%d" % (i % 99991, i % 7) for i in range(1, n + 1)]
t0 = time.perf_counter()
p = re.compile(r"[0-9]+", re.IGNORECASE)
y = [p.sub("#", s) for s in x]
print("regex_replace %.6f" % (time.perf_counter() - t0))

n = 100_000
w = "alpha  beta   gamma    delta "
x = ["%s%d  %s%s   %s" % (w, i, w, w, w) for i in range(1, n + 1)]
t0 = time.perf_counter()
p = re.compile(r" +", re.IGNORECASE)
y = [p.sub(" ", s) for s in x]
print("regex_replace_long %.6f" % (time.perf_counter() - t0))

x = ["  v%d  " % (i % 1000) for i in range(1, n + 1)]
t0 = time.perf_counter()
y = trimmed(x, 10)
print("regex_replace_proc %.6f" % (time.perf_counter() - t0))
