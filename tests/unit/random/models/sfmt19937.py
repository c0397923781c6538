#!/usr/bin/env python3
"""Slow reference model of SFMT19937 (Saito and Matsumoto's SIMD-oriented Fast
Mersenne Twister, exponent 19937), written from the published algorithm with
Python integers: the state as 156 128-bit integers, init_gen_rand seeding,
period certification and the 128-bit recursion.

Prints the first COUNT 32-bit outputs for a seed, one per line:
    sfmt19937.py SEED COUNT
"""
import sys

N = 156
POS1, SL1, SL2, SR1, SR2 = 122, 18, 1, 11, 1
MSK = [0xdfffffef, 0xddfecb7f, 0xbffaffff, 0xbffffff6]
PARITY = [0x00000001, 0x00000000, 0x00000000, 0x13c9e684]
M32 = 0xFFFFFFFF
M128 = (1 << 128) - 1


def lanes(x):
    return [(x >> (32 * i)) & M32 for i in range(4)]


def join(ls):
    return sum(v << (32 * i) for i, v in enumerate(ls))


def recursion(a, b, c, d):
    x = (a << (8 * SL2)) & M128
    y = c >> (8 * SR2)
    bl, dl = lanes(b), lanes(d)
    z = join([(bl[i] >> SR1) & MSK[i] for i in range(4)])
    w = join([(dl[i] << SL1) & M32 for i in range(4)])
    return a ^ x ^ z ^ y ^ w


def init(seed):
    s = [seed & M32]
    for i in range(1, 4 * N):
        prev = s[-1]
        s.append((1812433253 * (prev ^ (prev >> 30)) + i) & M32)
    inner = 0
    for i in range(4):
        inner ^= s[i] & PARITY[i]
    if bin(inner).count("1") % 2 == 0:
        done = False
        for i in range(4):
            for j in range(32):
                if (1 << j) & PARITY[i]:
                    s[i] ^= 1 << j
                    done = True
                    break
            if done:
                break
    return [join(s[4 * k:4 * k + 4]) for k in range(N)]


def outputs(seed, count):
    st = init(seed)
    out = []
    while len(out) < count:
        for i in range(N):
            st[i] = recursion(st[i], st[(i + POS1) % N], st[(i - 2) % N], st[(i - 1) % N])
        for v in st:
            out.extend(lanes(v))
    return out[:count]


if __name__ == "__main__":
    for v in outputs(int(sys.argv[1]), int(sys.argv[2])):
        print(v)
