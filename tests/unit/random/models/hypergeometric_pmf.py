# The hypergeometric masses that the discrete generator tests bin against,
# from SciPy's exact distribution: one line "lot sample marked k pmf" for
# every k whose mass is at least 1e-12 (the rest of the support is pooled by
# the test). Usage: python3 models/hypergeometric_pmf.py > data/hypergeometric_pmf.txt
import sys

from scipy.stats import hypergeom

# (lot, sample, marked): inversion below a mode of 10 and the rectangle and
# exponential hat from 10 on, near the mode by products (mode below 100)
# and far by log-factorials; marked or sample above half the lot (the
# symmetries), both, and a lot of ten million.
CASES = [
    (20, 7, 5),
    (1000, 100, 90),
    (1000, 100, 100),
    (500, 60, 200),
    (1000, 400, 300),
    (1000, 100, 900),
    (1000, 900, 100),
    (1000, 800, 700),
    (100000, 50000, 20000),
    (10000000, 1000000, 3000000),
]


def main():
    out = sys.stdout
    for lot, sample, marked in CASES:
        # SciPy's order: population, marked items, sample size.
        law = hypergeom(lot, marked, sample)
        lo = max(0, sample - (lot - marked))
        hi = min(sample, marked)
        mode = int((sample + 1) * (marked + 1) // (lot + 2))
        k = mode
        while k > lo and law.pmf(k - 1) >= 1e-12:
            k -= 1
        while k <= hi:
            p = law.pmf(k)
            if p < 1e-12 and k > mode:
                break
            if p >= 1e-12:
                out.write(f"{lot} {sample} {marked} {k} {p:.16g}\n")
            k += 1


if __name__ == "__main__":
    main()
