#!/usr/bin/env python3
"""Prints the 2^(k/128) table of support/exact_exp.cpp (standard library only).

For k = 0..127, with E = 2^(k/128) to 80 digits: H = E rounded to a double and
T = (E - H) / H rounded to a double, so that E = H * (1 + T) to about 2^-105. Each pair is
written as the bits of T and the bits of H less k << 45 (the exponent step that the
caller adds back with the scale)."""
import struct
from decimal import Decimal, getcontext

getcontext().prec = 80


def bits(d):
    return struct.unpack('<Q', struct.pack('<d', d))[0]


ln2 = Decimal(2).ln()
for k in range(128):
    exact = (ln2 * k / 128).exp()
    h = float(exact)  # correctly rounded through the decimal string
    t = float((exact - Decimal(h)) / Decimal(h))
    print("    0x%016x, 0x%016x," % (bits(t), (bits(h) - (k << 45)) & 0xFFFFFFFFFFFFFFFF))
