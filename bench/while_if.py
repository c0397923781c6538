# while_if: a while loop of 5*10^7 passes counting the multiples of 3 with an
# if on k % 3 == 0 (plain CPython, no NumPy).
import time

n = 50000000
k = 0
c = 0
t0 = time.perf_counter()
while k < n:
    k = k + 1
    if k % 3 == 0:
        c = c + 1
t1 = time.perf_counter()
assert c == 16666666
print("while_if %.6f" % (t1 - t0))
