#!/usr/bin/env python3
"""Writes the argument/bit pairs that tests/support/exact_exp_test.cpp checks exact_exp against.

Run it on an x86-64 machine with AVX2 and FMA: the bits come from the C library's exp (Python's
math.exp calls it), whose FMA variant the program matches. The script runs itself once more
with the C library's FMA and AVX2 variants masked and keeps every argument whose two results
differ (up to a limit), so that the table tells the variants apart, together with arguments
spread over the whole range. Usage: tools/exp_pairs.py > tests/support/exp_pairs.txt"""
import math
import os
import random
import struct
import subprocess
import sys

MASK = "glibc.cpu.hwcaps=-AVX2_Usable,-FMA_Usable,-AVX2,-FMA,-FMA4"


def bits(d):
    return struct.unpack('<Q', struct.pack('<d', d))[0]


def value(u):
    return struct.unpack('<d', struct.pack('<Q', u))[0]


def exp_bits(args):
    return [bits(math.exp(value(a))) for a in args]


def candidates():
    rng = random.Random(30)
    ranges = [(-12.0, 2.0, 1500000), (-1.0, 1.0, 500000), (-745.13, 709.78, 30000),
              (-745.13, -708.0, 10000), (-1022.0, -512.0, 2000), (512.0, 709.78, 2000)]
    out = []
    for lo, hi, n in ranges:
        out += [bits(rng.uniform(lo, hi)) for _ in range(n)]
    out += [bits(rng.uniform(-1.0, 1.0) * 2.0 ** -rng.randint(20, 80)) for _ in range(1000)]
    return out


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        args = [int(t, 16) for t in sys.stdin.read().split()]
        print("\n".join("%016x" % b for b in exp_bits(args)))
        return
    args = candidates()
    fused = exp_bits(args)
    env = dict(os.environ, GLIBC_TUNABLES=MASK)
    other = subprocess.run([sys.executable, __file__, "--child"], env=env, check=True,
                           capture_output=True, text=True,
                           input="\n".join("%016x" % a for a in args)).stdout.split()
    other = [int(t, 16) for t in other]
    separating = [i for i in range(len(args)) if fused[i] != other[i]]
    if not separating:
        sys.exit("exp_pairs: the masked C library gives the same bits: no FMA variant here?")
    rng = random.Random(31)
    keep = set(separating[:1500])
    rest = [i for i in range(len(args)) if i not in keep]
    keep.update(rng.sample(rest, 1500))
    print("# argument and exp bits (hex); %d of them differ in the C library's non-FMA exp"
          % min(len(separating), 1500))
    for i in sorted(keep):
        print("%016x %016x" % (args[i], fused[i]))


if __name__ == "__main__":
    main()
