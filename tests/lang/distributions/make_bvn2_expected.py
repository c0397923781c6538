#!/usr/bin/python3
# The reference values of cdfbvn2e.ov: bivariate normal rectangle
# probabilities by mpmath quadrature (Debian's python3-mpmath), and their
# logs. Prints them; the test holds them as written.
import mpmath as mp

mp.mp.dps = 40


def rect(h, dh, k, dk, r):
    h, dh, k, dk, r = (mp.mpf(v) for v in (h, dh, k, dk, r))
    s = mp.sqrt(1 - r * r)
    f = lambda x: mp.npdf(x) * (mp.ncdf((k + dk - r * x) / s) - mp.ncdf((k - r * x) / s))
    # Split the interval: far in the tails the integrand falls steeply.
    return mp.quad(f, mp.linspace(h, h + dh, 41))


cases = [(-1, 2, -0.5, 1), (0, 1, 0, 1), (0.5, 1e-8, 0.2, 1e-8), (2, 0.1, 2, 0.1), (-3, 0.5, 2, 0.5)]
for c in cases:
    p = rect(*c, 0.7)
    print(mp.nstr(p, 17), mp.nstr(mp.log(p), 12))
for c in [(38, 1, 0, 1, 0), (36, 1, 0, 1, 0.3)]:
    p = rect(*c)
    print("far tail", c, mp.nstr(p, 17), mp.nstr(mp.log(p), 12))
print("unit square", mp.nstr((mp.ncdf(1) - 0.5) ** 2, 17), mp.nstr(mp.log((mp.ncdf(1) - 0.5) ** 2), 12))
