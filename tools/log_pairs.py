#!/usr/bin/env python3
"""Writes the argument/bit pairs that tests/support/exact_log_test.cpp checks exact_log against:
the correctly rounded logarithm, from Python's decimal logarithm at 80 digits (far more than
any double needs: the hardest arguments lie about 2^-118 of their logarithm from a rounding
boundary). Arguments: near 1 (where cancellation is worst), subnormals, every power of two,
the extremes, random ones over the whole range and in (0, 1), and the hardest to round of
those tools/exact_log_check.cpp met (pass its list as arguments).
Usage: tools/log_pairs.py [HARD_FILE...] > tests/support/log_pairs.txt
       tools/log_pairs.py --decide UNDECIDED_FILE   (checks "argument result" lines)"""
from decimal import Decimal, getcontext
import random
import struct
import sys

getcontext().prec = 80


def bits(d):
    return struct.unpack('<Q', struct.pack('<d', d))[0]


def value(u):
    return struct.unpack('<d', struct.pack('<Q', u))[0]


def next_toward(d, up):
    u = bits(d)
    if d == 0.0:
        return value(1) if up else -value(1)
    return value(u + 1 if (d > 0) == up else u - 1)


def log_bits(x):
    """The bits of log(x) rounded to nearest, for a positive finite double x."""
    if x == 1.0:
        return 0
    v = Decimal(x).ln()
    d = float(v)  # correctly rounded from the 80-digit value
    # 80 digits decide it unless v lies within their error of the midpoint next to d.
    other = next_toward(d, v > Decimal(d))
    mid = (Decimal(d) + Decimal(other)) / 2
    if abs(v - mid) <= abs(v) * Decimal(10) ** -75:
        sys.exit("log_pairs: log(%r) too close to a rounding boundary for 80 digits" % x)
    return bits(d)


def arguments(hard_files):
    rng = random.Random(35)
    out = [1.0, value(1), value(0x000fffffffffffff), value(0x0010000000000000),
           value(0x7fefffffffffffff), 2.0, 0.5, 10.0, 0.1]
    for k in range(-1074, 1024):
        out.append(2.0 ** k)
    for k in range(1, 200):  # 1 + k ulp and 1 - k half-ulps
        out += [1.0 + k * 2.0 ** -52, 1.0 - k * 2.0 ** -53]
    for n in range(20, 53):
        out += [1.0 + rng.uniform(-1.0, 1.0) * 2.0 ** -n for _ in range(20)]
    out += [1.0 + rng.uniform(-1.0, 1.0) / 128 for _ in range(400)]
    out += [value(rng.randrange(1, 1 << 52)) for _ in range(300)]  # subnormals
    out += [value(rng.randrange(1 << 52, 0x7ff0000000000000)) for _ in range(1500)]
    out += [rng.random() for _ in range(1500)]
    out += [10.0 ** rng.uniform(-23.0, 23.0) for _ in range(500)]
    for name in hard_files:
        with open(name) as f:
            out += [value(int(line.split()[0], 16)) for line in f if line.strip()]
    seen, kept = set(), []
    for x in out:
        if x > 0.0 and bits(x) not in seen:
            seen.add(bits(x))
            kept.append(x)
    return kept


def decide(name):
    wrong = checked = 0
    with open(name) as f:
        for line in f:
            if not line.strip():
                continue
            xb, yb = (int(t, 16) for t in line.split()[:2])
            checked += 1
            if log_bits(value(xb)) != yb:
                wrong += 1
                print("misrounded: %016x" % xb)
    print("%d arguments decided with 80 digits: %d misrounded" % (checked, wrong))
    return 1 if wrong else 0


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--decide":
        sys.exit(decide(sys.argv[2]))
    args = arguments(sys.argv[1:])
    print("# argument and its correctly rounded log (bits, hex), from an 80-digit logarithm")
    for x in args:
        print("%016x %016x" % (bits(x), log_bits(x)))


if __name__ == "__main__":
    main()
