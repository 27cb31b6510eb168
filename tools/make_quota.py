#!/usr/bin/env python3
"""Writes the whole-run timing case: one stock under a binding catch limit.

One stock, one fleet, ages 1-10 (10 = plus group), 1991-2020, simulated forward with a
Beverton-Holt relation and lognormal recruitment deviations. Abundance and F at age go into
binary results files (one record for the assessment, one per bootstrap replicate, each replicate
with its own recruitment and initial numbers); weights, catches, natural mortality, selectivity
modifiers, spawner-recruit parameters and discard fractions are text files. Each scenario holds
the fleet to a catch limit below its last landings for every projection year, so the limit binds
in every year of every run. Only the standard library is used.

    python3 tools/make_quota.py --out /tmp/quota                     # 200 replicates, 20 years
    python3 tools/make_quota.py --out /tmp/q800 --boots 800 --scenarios 2
"""
import argparse
import math
import os
import random
import struct

AGES = list(range(1, 11))  # 10 is the plus group
Y0, Y1 = 1991, 2020
M = 0.2
MAT = [0.0, 0.1, 0.4, 0.8, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0]
ALPHA, BETA = 50000.0, 20.0  # recruits (thousands) = ALPHA*S/(S+BETA), S in thousand tonnes
SIGMA = 0.4


def weight(age):
    """Mean weight (kg) at age from a von Bertalanffy length curve and a cube law."""
    length = 80.0 * (1.0 - math.exp(-0.2 * (age + 0.5 + 0.5)))
    return 1.0e-5 * length ** 3


SEL = [1.0 / (1.0 + math.exp(-1.5 * (a - 3.0))) for a in AGES]


def apical_f(year):
    t = year - Y0
    return 0.3 + 0.4 * min(t, 15) / 15.0 - 0.2 * max(0, t - 15) / 14.0


def simulate(rng, n_init_cv):
    """One history: numbers and F at age by year, and catches at age."""
    w = [weight(a) for a in AGES]
    n = {Y0: []}
    for i, a in enumerate(AGES):
        base = ALPHA * 0.7 * math.exp(-0.5 * i)
        if a == AGES[-1]:
            base *= 2.0
        n[Y0].append(base * math.exp(rng.gauss(0.0, n_init_cv)))
    f_at, catch = {}, {}
    for y in range(Y0, Y1 + 1):
        f = [apical_f(y) * s for s in SEL]
        z = [M + x for x in f]
        f_at[y] = f
        catch[y] = [f[i] / z[i] * n[y][i] * (1.0 - math.exp(-z[i])) for i in range(len(AGES))]
        if y == Y1:
            break
        ssb = sum(n[y][i] * MAT[i] * w[i] for i in range(len(AGES))) / 1000.0
        nxt = [ALPHA * ssb / (ssb + BETA) * math.exp(rng.gauss(0.0, SIGMA))]
        for i in range(len(AGES) - 1):
            nxt.append(n[y][i] * math.exp(-z[i]))
        nxt[-1] += n[y][-1] * math.exp(-z[-1])
        n[y + 1] = nxt
    return n, f_at, catch


def binary_record(values_by_year):
    """One record: ages outermost, then years; 4-byte little-endian reals."""
    out = bytearray()
    for i in range(len(AGES)):
        for y in range(Y0, Y1 + 1):
            out += struct.pack("<f", values_by_year[y][i])
    return bytes(out)


def row(values):
    return " ".join("%.6g" % v for v in values)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True, help="directory to write")
    ap.add_argument("--boots", type=int, default=200, help="bootstrap replicates (default 200)")
    ap.add_argument("--ahead", type=int, default=20, help="projection years (default 20)")
    ap.add_argument("--scenarios", type=int, default=1, help="scenarios, each a lower limit (default 1)")
    ap.add_argument("--seed", type=int, default=7, help="simulation seed")
    args = ap.parse_args()
    if args.boots < 1 or args.ahead < 1 or not 1 <= args.scenarios <= 5:
        ap.error("--boots and --ahead must be positive and --scenarios 1 to 5")
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)

    base_n, base_f, catch = simulate(rng, 0.0)
    with open(os.path.join(args.out, "n.bin"), "wb") as fn, \
         open(os.path.join(args.out, "f.bin"), "wb") as ff:
        fn.write(binary_record(base_n))
        ff.write(binary_record(base_f))
        for _ in range(args.boots):
            n, f, _ = simulate(rng, 0.2)
            fn.write(binary_record(n))
            ff.write(binary_record(f))

    def write(name, text):
        with open(os.path.join(args.out, name), "w") as fh:
            fh.write(text)

    w = [weight(a) for a in AGES]
    years = range(Y0, Y1 + 1)
    write("waa.txt", "".join(" 1 %d %d %s\n" % (g, y, row(w)) for g in range(2) for y in years))
    write("caa.txt", "".join(" 1 1 %d %s\n" % (y, row(catch[y])) for y in years))
    write("discard.txt", "".join(" 1 1 %d %s\n" % (y, row([0] * len(AGES))) for y in years))
    write("m.txt", " 1 " + row([M] * len(AGES)) + "\n")
    write("selmod.txt", " 1 1 " + row([1] * len(AGES)) + "\n")
    write("sr.txt", " 1 -1 %g %g %g 0 0\n" % (ALPHA, BETA, SIGMA))

    # Limits in thousand tonnes, below the last year's landings so that they bind.
    landed = sum(catch[Y1][i] * w[i] for i in range(len(AGES))) / 1000.0
    scen = ["# catch limits %d-%d\n%d\n" % (Y1 + 1, Y1 + args.ahead, args.scenarios)]
    for s in range(args.scenarios):
        share = 0.7 - 0.1 * s
        scen.append("# %d: limit at %d%% of the last landings, F limit 1.0\n" % (s + 1, 100 * share)
                    + "1 1 %s\n0\n" % " ".join(["%.3f" % (share * landed)] * args.ahead)
                    + "1 1 %s\n0\n" % " ".join(["1.0"] * args.ahead))
    write("proj.scn", "".join(scen))

    ctl = """# Timing case (tools/make_quota.py): one stock, one fleet, binding catch limit
# model type, areas
1
1
# bootstrap replicates (records 2.. of the binary files), confidence level, seed
{boots}
90
-4711
# recruitments replaced, box for benchmarks, sex type and fraction (unused)
0
1
0
0.5
# weights from the weight file
2
# years: first, last assessment, last projection
{y0} {y1} {y2}
# first age and plus group
1 10
# selectivity years
{s1} {y1}
# recruitment years, spawning-stock years
{r1} {y1} {y0} {b2}
# lognormal recruitment errors
1
# one fleet
1
# mean age of the plus group
12.0
# maturity at ages 1..10
{mat}
# growth: stock (spawning at the start of the year), catches mid-year
1 80 0.2 -1.0 1 1.0E-5 3 0 0
1 80 0.2 -1.0 1 1.0E-5 3 6 0
# files: scenarios, then abundance and F as binary results files
0 proj.scn
1 n.bin
1 f.bin
0 waa.txt
0 caa.txt
0 m.txt
0 selmod.txt
0 sr.txt
-1 none
0 discard.txt
""".format(boots=args.boots, y0=Y0, y1=Y1, y2=Y1 + args.ahead, s1=Y1 - 2, r1=Y0 + 1,
           b2=Y1 - 1, mat=row(MAT))
    write("quota.ctl", ctl)
    write("stdin.txt", "quota.ctl\n")


if __name__ == "__main__":
    main()
