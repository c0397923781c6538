# fib: the recursive Fibonacci number fib(27), 40 times.
import time


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


t0 = time.perf_counter()
for r in range(40):
    f = fib(27)
t1 = time.perf_counter()
assert f == 196418
print("fib %.6f" % (t1 - t0))
