#!/usr/bin/env python3
"""Writes the tables of exact_log (src/support/exact_log_table.cpp) from Python's decimal
logarithm at 120 digits: for each of 128 subintervals a short reciprocal c (8 significant bits,
so that m c - 1 is exact) and -log c as three doubles, ln 2 split for exact products with the
exponent, and the series coefficients 1/k as three doubles.
Usage: tools/log_table.py > src/support/exact_log_table.cpp"""
from decimal import Decimal, getcontext
from fractions import Fraction
import struct

getcontext().prec = 120


def bits(d):
    return struct.unpack('<Q', struct.pack('<d', d))[0]


def three(v):
    """v (Decimal) as hi + mid + lo, each the nearest double to what is left."""
    out = []
    for _ in range(3):
        d = float(v)
        out.append(d)
        v -= Decimal(d)
    return out


def reciprocal(i):
    """The subinterval of the mantissa m in [1, 2) that starts at 1 + i/128, its reduced form
    (m itself, or m/2 from 1 + 53/128 up) and the short c with m c near 1."""
    lo, hi = Fraction(128 + i, 128), Fraction(129 + i, 128)
    if i >= 53:
        lo, hi = lo / 2, hi / 2
    if i in (0, 127):  # the subintervals next to 1: log(m) = log1p(m - 1), no table term
        c = Fraction(1)
    else:
        centre = (lo + hi) / 2
        q = 256 if i < 53 else 128  # c in (1/2, 1] or (1, 2): 8 significant bits either way
        c = Fraction(round(q / centre), q)
    # |m c - 1| < 2^-7 for m in [lo, hi) keeps m c - 1 exact (a multiple of 2^-60).
    assert abs(lo * c - 1) < Fraction(1, 128) and abs(hi * c - 1) <= Fraction(1, 128), (i, c)
    return c


def main():
    print("// Made by tools/log_table.py: the tables of exact_log.")
    print('#include "support/exact_log.hpp"\n')
    print("namespace hake::log_detail {\n")
    print("// For the subinterval i: c, then -log c as hi, mid, lo.")
    print("const double kTable[128][4] = {")
    for i in range(128):
        c = reciprocal(i)
        cd = float(c)
        assert Fraction(cd) == c
        t = three(-(Decimal(c.numerator) / Decimal(c.denominator)).ln())
        print("    {%s, %s, %s, %s}," % tuple(float.hex(v) for v in [cd] + t))
    print("};\n")
    ln2 = Decimal(2).ln()
    # The high part of ln 2 keeps 42 bits, so that e * hi is exact for |e| < 2^11.
    hi = float(Fraction(round(Fraction(ln2) * 2 ** 42), 2 ** 42))
    rest = three(ln2 - Decimal(hi))
    print("const double kLn2[4] = {%s, %s, %s, %s};\n" % tuple(float.hex(v) for v in [hi] + rest))
    print("// (-1)^(k+1) / k for k = 1 .. %d as hi, mid, lo." % 18)
    print("const double kSeries[18][3] = {")
    for k in range(1, 19):
        v = Decimal((-1) ** (k + 1)) / Decimal(k)
        print("    {%s, %s, %s}," % tuple(float.hex(x) for x in three(v)))
    print("};\n")
    print("}  // namespace hake::log_detail")


if __name__ == "__main__":
    main()
