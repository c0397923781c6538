#!/usr/bin/env python3
"""Slow reference model of the MT2203 family with Python integers: the
32-bit Mersenne twister of 69 words with 5 unused bits of the oldest word
(degree 2203), middle word 34, tempering shifts 12, 7, 15, 18, seeded by
init_genrand, with each member's twist vector and masks read from the
committed table (platform/mkl/vsl/mt2203_table.inc).

    mt2203.py MEMBER SEED COUNT   prints COUNT tempered words, one per line
    mt2203.py check [MEMBER...]   checks, for the members given (default:
                                  the first two and the last of the table),
                                  that the characteristic polynomial is
                                  primitive: the minimal polynomial of one
                                  output bit (Berlekamp-Massey over 4406
                                  bits) has degree 2203, no linear factor,
                                  and x^(2^2203) = x modulo it; as 2203 and
                                  2^2203 - 1 are prime, that is primitivity;
                                  and that data/mt2203_5_1234.txt is the
                                  model's output for member 5, seed 1234.

The check works on bit 0 of the tempered words of another seed than the
search's, with polynomials as Python integers, so it shares no code and no
method detail with the search it checks.
"""
import os
import re
import sys

N, M, R = 69, 34, 5
P = 32 * N - R
UPPER = (0xFFFFFFFF << R) & 0xFFFFFFFF
LOWER = ~UPPER & 0xFFFFFFFF
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                     "../../../../platform/mkl/vsl/mt2203_table.inc")


def read_table():
    rows = {}
    with open(TABLE) as f:
        for line in f:
            m = re.match(r"\{(\d+), 0x([0-9A-F]+)u, 0x([0-9A-F]+)u, 0x([0-9A-F]+)u\}", line)
            if m:
                rows[int(m.group(1))] = tuple(int(g, 16) for g in m.groups()[1:])
    return rows


def words(params, seed, count):
    a, b, c = params
    x = [seed & 0xFFFFFFFF]
    for i in range(1, N):
        x.append((1812433253 * (x[-1] ^ (x[-1] >> 30)) + i) & 0xFFFFFFFF)
    out = []
    k = 0
    for _ in range(count):
        y = (x[k] & UPPER) | (x[(k + 1) % N] & LOWER)
        x[k] = x[(k + M) % N] ^ (y >> 1) ^ (a if y & 1 else 0)
        z = x[k]
        k = (k + 1) % N
        z ^= z >> 12
        z ^= (z << 7) & b
        z ^= (z << 15) & c
        z ^= z >> 18
        out.append(z & 0xFFFFFFFF)
    return out


def berlekamp_massey(bits):
    """The minimal polynomial (bit i: coefficient of x^i) of the sequence."""
    c, b, L, m = 1, 1, 0, 1
    n = len(bits)
    # Bit j of rev is bits[n - 1 - j]: rev >> (n - 1 - k) holds bits[k - i]
    # at bit i, so the discrepancy is one parity.
    rev = int("".join(str(v) for v in bits), 2)
    for k in range(n):
        d = bin(c & (rev >> (n - 1 - k))).count("1") & 1
        if d == 0:
            m += 1
        elif 2 * L <= k:
            c, b, L, m = c ^ (b << m), c, k + 1 - L, 1
        else:
            c ^= b << m
            m += 1
    # The connection polynomial reversed to degree L.
    return int(format(c, "0%db" % (L + 1))[::-1], 2), L


SPREAD = [int("".join(ch + "0" for ch in format(v, "08b"))[:-1] or "0", 2) for v in range(256)]


def square(a):
    r = 0
    for i, byte in enumerate(a.to_bytes((a.bit_length() + 7) // 8 or 1, "little")):
        r |= SPREAD[byte] << (16 * i)
    return r


def x_power_2p_is_x(f):
    """x^(2^P) == x modulo f (degree P), 16 bits of reduction at a time."""
    low = f ^ (1 << P)
    # table[h] = h(x) * x^P mod f for 16-bit h.
    base = [low]
    for _ in range(15):
        t = base[-1] << 1
        if t >> P:
            t ^= f
        base.append(t)
    table = [0] * 65536
    for h in range(1, 65536):
        lb = h & -h
        table[h] = table[h ^ lb] ^ base[lb.bit_length() - 1]
    r = 2
    for _ in range(P):
        s = square(r)
        top = s.bit_length()
        i = P + ((top - P - 1) // 16) * 16 if top > P else P - 16
        while i >= P:
            h = (s >> i) & 0xFFFF
            if h:
                s ^= (h << i) ^ (table[h] << (i - P))
            i -= 16
        r = s
    return r == 2


def primitive(params):
    bits = [w & 1 for w in words(params, 20261227, 2 * P)]
    f, degree = berlekamp_massey(bits)
    if degree != P:
        return False
    if not (f & 1) or bin(f).count("1") % 2 == 0:  # x or x + 1 divides f
        return False
    return x_power_2p_is_x(f)


def main():
    table = read_table()
    if sys.argv[1] == "check":
        members = [int(m) for m in sys.argv[2:]] or sorted(table)[:2] + sorted(table)[-1:]
        bad = [m for m in members if not primitive(table[m])]
        if len(set(table[m][0] for m in table)) != len(table):
            print("two members share a twist vector")
            return 1
        for m in bad:
            print("member %d: characteristic polynomial not primitive" % m)
        data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../data/mt2203_5_1234.txt")
        with open(data) as f:
            if [int(v) for v in f.read().split()] != words(table[5], 1234, 1000):
                print("data/mt2203_5_1234.txt is not the model's output")
                return 1
        return 1 if bad else 0
    member, seed, count = (int(v) for v in sys.argv[1:4])
    for w in words(table[member], seed, count):
        print(w)
    return 0


if __name__ == "__main__":
    sys.exit(main())
