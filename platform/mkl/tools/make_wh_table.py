#!/usr/bin/env python3
"""Makes the parameter table of the Wichmann-Hill family (members 0 .. 272):
four multiplicative congruential components per member, x := a x mod m.

Member N takes the primes number 4N .. 4N+3 of the primes below 2^31 in
descending order, so that no two components of the family share a modulus.
Each multiplier starts from a value in [2^20, 2^30) drawn from a fixed
SplitMix64 sequence and is the first primitive root modulo m from there:
every component then has the full period m - 1 (checked here: m is prime by
a deterministic Miller-Rabin test, and a^((m-1)/q) != 1 for every prime q
dividing m - 1). a * x stays below 2^61, so the generator multiplies in
64 bits.

    python3 make_wh_table.py > ../vsl/wh_table.inc
"""

MEMBERS = 273


def is_prime(n):
    if n < 2:
        return False
    for p in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37):
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for a in (2, 3, 5, 7, 11, 13, 17):  # deterministic below 3.4e14
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def prime_factors(n):
    out, p = [], 2
    while p * p <= n:
        if n % p == 0:
            out.append(p)
            while n % p == 0:
                n //= p
        p += 1 if p == 2 else 2
    if n > 1:
        out.append(n)
    return out


def is_primitive_root(a, m, factors):
    return all(pow(a, (m - 1) // q, m) != 1 for q in factors)


def splitmix64():
    state = 0x5DEECE66D
    while True:
        state = (state + 0x9E3779B97F4A7C15) & (2**64 - 1)
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & (2**64 - 1)
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & (2**64 - 1)
        yield z ^ (z >> 31)


def main():
    primes = []
    n = 2**31 - 1
    while len(primes) < 4 * MEMBERS:
        if is_prime(n):
            primes.append(n)
        n -= 2
    draws = splitmix64()
    print("// Made by platform/mkl/tools/make_wh_table.py: {m1, a1, m2, a2, m3, a3, m4, a4}")
    print("// for the Wichmann-Hill members 0 .. %d; every a is a primitive root modulo" % (MEMBERS - 1))
    print("// its prime m. Do not edit: run the script.")
    for member in range(MEMBERS):
        row = []
        for m in primes[4 * member:4 * member + 4]:
            assert is_prime(m)
            factors = prime_factors(m - 1)
            a = 2**20 + next(draws) % (2**30 - 2**20)
            while not is_primitive_root(a, m, factors):
                a += 1
            assert a * m < 2**61
            row += [m, a]
        print("{" + ", ".join("%du" % v for v in row) + "},")


if __name__ == "__main__":
    main()
