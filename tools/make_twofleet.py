#!/usr/bin/env python3
"""Writes a simulated two-fleet stock with bootstrap replicates for new-hakecast.

The stock (ages 1-8, 8 = plus group, 1991-2020) is simulated forward with a Beverton-Holt
relation and autocorrelated lognormal recruitment deviations; two fleets (a trawl with logistic
selectivity that discards small fish, a gillnet with dome-shaped selectivity) take their catches
by the Baranov equation. Abundance and F at age go into binary results files holding one record
for the "assessment" and one per bootstrap replicate (each replicate re-draws the recruitment
deviations and the initial numbers, so its numbers and Fs are consistent with its own cohorts).
The scenario file has catch limits that bind. Only the standard library is used.

    python3 tools/make_twofleet.py --out examples/twofleet            # the bundled example
    python3 tools/make_twofleet.py --out /tmp/big --boots 200 --ahead 20  # the timing case
"""
import argparse
import math
import os
import random
import struct

AGES = list(range(1, 9))  # 8 is the plus group
Y0, Y1 = 1991, 2020
M = 0.2
MAT = [0.0, 0.2, 0.6, 0.9, 1.0, 1.0, 1.0, 1.0]
ALPHA, BETA = 60000.0, 15.0  # recruits (thousands) = ALPHA*S/(S+BETA), S in thousand tonnes
SIGMA, RHO = 0.5, 0.3


def weight(age):
    """Mean weight (kg) at age from a von Bertalanffy length curve and a cube law."""
    length = 70.0 * (1.0 - math.exp(-0.22 * (age + 0.5 + 0.6)))
    return 1.0e-5 * length ** 3


def selectivity():
    trawl = [1.0 / (1.0 + math.exp(-1.8 * (a - 2.6))) for a in AGES]
    gill = [math.exp(-0.5 * ((a - 5.0) / 1.4) ** 2) for a in AGES]
    top = max(gill)
    return [trawl, [g / top for g in gill]]


def apical_f(year):
    """Apical F of the two fleets: effort rising to 2005, then cut back."""
    t = year - Y0
    f1 = 0.2 + 0.3 * min(t, 14) / 14.0 - 0.2 * max(0, t - 14) / 15.0
    f2 = 0.05 + 0.07 * min(t, 20) / 20.0
    return [f1, f2]


def simulate(rng, n_init_cv):
    """One history: numbers and F at age by year, catches by fleet."""
    sel = selectivity()
    w = [weight(a) for a in AGES]
    years = list(range(Y0, Y1 + 1))
    n = {}
    first = []
    for i, a in enumerate(AGES):
        base = ALPHA * 0.8 * math.exp(-0.45 * i) if a < 8 else ALPHA * 0.8 * math.exp(-0.45 * 7) * 1.8
        first.append(base * math.exp(rng.gauss(0.0, n_init_cv)))
    n[Y0] = first
    eps = 0.0
    f_at, catch = {}, {}
    for y in years:
        fa = apical_f(y)
        fg = [[fa[g] * sel[g][i] for i in range(len(AGES))] for g in range(2)]
        f = [fg[0][i] + fg[1][i] for i in range(len(AGES))]
        z = [M + x for x in f]
        f_at[y] = f
        catch[y] = [[fg[g][i] / z[i] * n[y][i] * (1.0 - math.exp(-z[i])) for i in range(len(AGES))]
                    for g in range(2)]
        if y == Y1:
            break
        ssb = sum(n[y][i] * MAT[i] * w[i] for i in range(len(AGES))) / 1000.0  # thousand tonnes
        eps = RHO * eps + math.sqrt(1.0 - RHO * RHO) * rng.gauss(0.0, SIGMA)
        nxt = [ALPHA * ssb / (ssb + BETA) * math.exp(eps)]
        for i in range(len(AGES) - 1):
            nxt.append(n[y][i] * math.exp(-z[i]))
        nxt[-1] += n[y][-1] * math.exp(-z[-1])
        n[y + 1] = nxt
    return n, f_at, catch, eps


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
    ap.add_argument("--boots", type=int, default=50, help="bootstrap replicates (default 50)")
    ap.add_argument("--ahead", type=int, default=15, help="projection years (default 15)")
    ap.add_argument("--scenarios", type=int, default=3, choices=[1, 2, 3])
    ap.add_argument("--seed", type=int, default=20201, help="simulation seed")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    P = args.ahead

    base_n, base_f, catch, last_eps = simulate(rng, 0.0)
    with open(os.path.join(args.out, "n.bin"), "wb") as fn, \
         open(os.path.join(args.out, "f.bin"), "wb") as ff:
        fn.write(binary_record(base_n))
        ff.write(binary_record(base_f))
        for _ in range(args.boots):
            n, f, _, _ = simulate(rng, 0.15)
            fn.write(binary_record(n))
            ff.write(binary_record(f))

    def write(name, text):
        with open(os.path.join(args.out, name), "w") as fh:
            fh.write(text)

    w = [weight(a) for a in AGES]
    lines = []
    for g in range(3):
        for y in range(Y0, Y1 + 1):
            lines.append(" 1 %d %d %s" % (g, y, row(w)))
    write("waa.txt", "\n".join(lines) + "\n")
    lines, disc = [], []
    trawl_discard = [0.6, 0.2, 0.05, 0, 0, 0, 0, 0]
    for g in range(2):
        for y in range(Y0, Y1 + 1):
            lines.append(" 1 %d %d %s" % (g + 1, y, row(catch[y][g])))
            disc.append(" 1 %d %d %s" % (g + 1, y, row(trawl_discard if g == 0 else [0] * 8)))
    write("caa.txt", "\n".join(lines) + "\n")
    write("discard.txt", "\n".join(disc) + "\n")
    write("m.txt", " 1 " + row([M] * 8) + "\n")
    write("selmod.txt", " 1 1 " + row([1] * 8) + "\n 1 2 " + row([1] * 8) + "\n")
    # Beverton-Holt used as given (code -1); the standard deviation as the marginal one.
    write("sr.txt", " 1 -1 %g %g %g %g %.4f\n" % (ALPHA, BETA, SIGMA, RHO, last_eps))

    # Landed yield (tonnes) of each fleet in the last year, to set limits that bind.
    land = [sum(catch[Y1][g][i] * (1 - (trawl_discard[i] if g == 0 else 0)) * w[i]
                for i in range(8)) for g in range(2)]
    def block(entries):
        out = ""
        for g, v in entries:
            out += "1 %d %s\n" % (g, " ".join([v] * P))
        return out + "0\n"
    big = "99999."
    scen = ["# two-fleet projections %d-%d (catch limits in thousand tonnes)\n%d\n"
            % (Y1 + 1, Y1 + P, args.scenarios)]
    scen.append("# 1: status quo F of both fleets, no binding limit\n"
                + block([(1, big), (2, big)]) + block([(1, "-999"), (2, "-999")]))
    if args.scenarios >= 2:
        scen.append("# 2: trawl limited to 70% of its last landings, gillnet at F 0.15\n"
                    + block([(1, "%.3f" % (0.7 * land[0] / 1000)), (2, big)])
                    + block([(1, "0.6"), (2, "0.15")]))
    if args.scenarios >= 3:
        scen.append("# 3: both fleets limited at 60% of their last landings\n"
                    + block([(1, "%.3f" % (0.6 * land[0] / 1000)), (2, "%.3f" % (0.6 * land[1] / 1000))])
                    + block([(1, "0.8"), (2, "0.4")]))
    write("proj.scn", "".join(scen))

    ctl = """# Simulated two-fleet stock (tools/make_twofleet.py), one area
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
1 8
# selectivity years
{s1} {y1}
# recruitment years, spawning-stock years
{r1} {y1} {y0} {b2}
# lognormal recruitment errors
1
# two fleets: trawl and gillnet
2
# mean age of the plus group
10.0
# maturity at ages 1..8
{mat}
# growth: stock (spawning at the start of the year), trawl and gillnet catches mid-year
1 70 0.22 -1.1 1 1.0E-5 3 0 0
1 70 0.22 -1.1 1 1.0E-5 3 6 0
1 70 0.22 -1.1 1 1.0E-5 3 6 0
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
""".format(boots=args.boots, y0=Y0, y1=Y1, y2=Y1 + P, s1=Y1 - 2, r1=Y0 + 1, b2=Y1 - 1,
           mat=row(MAT))
    write("twofleet.ctl", ctl)
    write("stdin.txt", "twofleet.ctl\n")


if __name__ == "__main__":
    main()
