#!/usr/bin/env python3
"""Stress check: large legal runs made from the plaice example, one dimension at a time.

Each case enlarges one dimension of examples/plaice and keeps the others at the example's size,
except the bootstrap runs, kept at 12 (the example has 1,000):

  runs       5,000 bootstrap runs (text inputs: recruitment variability only)
  scenarios  100 scenarios (the example's three, repeated)
  ages       100 ages, 1..100 (age-structured inputs extended past the old plus group)
  years      1,000 projection years (scenario records extended with their last value)

Each case runs the program in its own scratch folder under a time limit and reports its exit,
wall time, CPU time (user + system) and peak resident memory. --scale S makes every case a
fraction S of the way from the example's size to the full size (e.g. 0.01 for a quick check).
Standard library only.
"""

import argparse
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(ROOT, "examples", "plaice")
CONTROL = "ple4.ctl"
# Files whose records carry one value per age after their identification fields.
AGE_FILES = {  # name: number of identification fields
    "naa.txt": 2, "faa.txt": 2, "waa.txt": 3, "caa.txt": 3, "discard.txt": 3,
    "m.txt": 1, "selmod.txt": 2,
}
# Example sizes and full stress sizes of each case.
CASES = {
    "runs": (12, 5000),
    "scenarios": (3, 100),
    "ages": (10, 100),
    "years": (13, 1000),
}
# Positions of the control file's groups (one group per non-comment line in the example).
G_RUNS, G_YEARS, G_AGES, G_PLUS, G_MATURITY = 2, 10, 11, 16, 17


def fail(msg):
    print(f"tools/stress.py: error: {msg}", file=sys.stderr)
    sys.exit(2)


def read(name):
    with open(os.path.join(EXAMPLE, name)) as f:
        return f.read()


def data_lines(text):
    """Indices of the lines that are not comments (the control file's groups)."""
    lines = text.split("\n")
    return lines, [i for i, l in enumerate(lines) if l and l[0] not in "!#*"]


def fmt(v):
    return f"{v:.10g}"


def extend_ages(folder, ages):
    """Ages 1..`ages` from the example's 1..10, where age 10 is the plus group.

    F, weights, natural mortality, discard fractions, selectivity modifiers and maturity at the
    added ages repeat the example's age-10 value. Numbers and catches go on from age 10 with the
    year's survival exp(-M - F) at age 10 for each further year of age, so every added age is a
    smaller share of the old fish and the oldest age is the new plus group.
    """
    old = 10
    m10 = float(read("m.txt").split()[-1])
    f10 = {}  # calendar year -> F at age 10
    for line in read("faa.txt").splitlines():
        v = line.split()
        if v:
            f10[v[1]] = float(v[-1])
    for name, ids in AGE_FILES.items():
        out = []
        for line in read(name).splitlines():
            v = line.split()
            if not v:
                continue
            head, vals = v[:ids], [float(x) for x in v[ids:]]
            if len(vals) != old:
                fail(f"{name}: expected {old} ages in '{line}'")
            extra = []
            if name in ("naa.txt", "caa.txt"):
                year = head[1] if name == "naa.txt" else head[2]
                s = math.exp(-m10 - f10[year])
                x = vals[-1]
                for _ in range(ages - old):
                    x *= s
                    extra.append(x)
            else:
                extra = [vals[-1]] * (ages - old)
            out.append(" ".join(v + [fmt(x) for x in extra]))
        with open(os.path.join(folder, name), "w") as f:
            f.write("\n".join(out) + "\n")


def rewrite_scenarios(n_scen, n_years):
    """The example's scenarios, repeated to n_scen, each record given n_years values (the
    example's values, then its last value repeated)."""
    lines = [l for l in read("proj.scn").splitlines() if l.strip() and l[0] not in "!#*"]
    count, pos, scen = int(lines[0].split()[0]), 1, []
    for _ in range(count):
        blocks = []
        for _ in range(2):
            recs = []
            while int(lines[pos].split()[0]) >= 1:
                recs.append(lines[pos].split())
                pos += 1
            blocks.append((recs, lines[pos]))
            pos += 1
        scen.append(blocks)
    out = [f"{n_scen}"]
    for k in range(n_scen):
        out.append(f"# scenario {k + 1}: example scenario {k % count + 1}")
        for recs, end in scen[k % count]:
            for r in recs:
                vals = r[2:]
                vals = (vals + [vals[-1]] * n_years)[:n_years]
                out.append(" ".join(r[:2] + vals))
            out.append(end)
    return "\n".join(out) + "\n"


def make_case(folder, case, size):
    for name in os.listdir(EXAMPLE):
        if os.path.isfile(os.path.join(EXAMPLE, name)):  # not the sources' subfolder
            shutil.copy(os.path.join(EXAMPLE, name), folder)
    lines, g = data_lines(read(CONTROL))
    first, last, proj_end = (int(x) for x in lines[g[G_YEARS]].split())
    n_scen, n_years = CASES["scenarios"][0], proj_end - last
    # The example has 1,000 bootstrap runs; the other cases keep the small count they were
    # measured with, so that each case enlarges one dimension only.
    lines[g[G_RUNS]] = str(CASES["runs"][0])
    if case == "runs":
        lines[g[G_RUNS]] = str(size)
    elif case == "scenarios":
        n_scen = size
    elif case == "ages":
        extend_ages(folder, size)
        lines[g[G_AGES]] = f"1 {size}"
        plus = float(lines[g[G_PLUS]])
        lines[g[G_PLUS]] = fmt(plus - 10 + size)  # the mean age of the plus group moves with it
        mat = lines[g[G_MATURITY]].split()
        lines[g[G_MATURITY]] = " ".join(mat + [mat[-1]] * (size - len(mat)))
    elif case == "years":
        n_years = size
        lines[g[G_YEARS]] = f"{first} {last} {last + size}"
    with open(os.path.join(folder, CONTROL), "w") as f:
        f.write("\n".join(lines))
    with open(os.path.join(folder, "proj.scn"), "w") as f:
        f.write(rewrite_scenarios(n_scen, n_years))


def run(program, folder, limit):
    """Runs the program in `folder`; returns (status, wall s, cpu s, peak KiB)."""
    with open(os.path.join(folder, "stdin.txt")) as stdin, \
            open(os.path.join(folder, "console.log"), "w") as log:
        start = time.monotonic()
        p = subprocess.Popen([program], cwd=folder, stdin=stdin, stdout=log,
                             stderr=subprocess.STDOUT, start_new_session=True)
        status = None
        while True:
            pid, code, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() - start > limit:
                os.killpg(p.pid, signal.SIGKILL)
                pid, code, usage = os.wait4(p.pid, 0)
                status = f"TIMEOUT ({limit:.0f}s)"
                break
            time.sleep(0.05)
        wall = time.monotonic() - start
    p.returncode = os.waitstatus_to_exitcode(code)
    if status is None:
        if p.returncode != 0:
            status = f"FAILED (exit {p.returncode})"
        elif not os.path.exists(os.path.join(folder, "SSBIO-1.STA")):
            status = "FAILED (no summaries)"
        else:
            status = "ok"
    return status, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                 epilog="cases: " + ", ".join(CASES))
    ap.add_argument("--program", default=os.path.join(ROOT, "build", "gcc", "new-hakecast"),
                    help="program to run (default: build/gcc/new-hakecast)")
    ap.add_argument("--scale", type=float, default=1.0,
                    help="fraction of the way from the example's size to the full size "
                         "(default 1; 0.01 for a quick check)")
    ap.add_argument("--cases", default=",".join(CASES),
                    help="comma-separated cases to run (default: all)")
    ap.add_argument("--timeout", type=float, default=600.0,
                    help="seconds allowed per case (default 600)")
    ap.add_argument("--keep", metavar="DIR",
                    help="keep each case's run folder under DIR instead of removing it")
    a = ap.parse_args()
    program = os.path.abspath(a.program)
    if not os.access(program, os.X_OK):
        fail(f"no program at {program} (build it, or give --program)")
    if not 0.0 < a.scale <= 1.0:
        fail("--scale must lie in (0, 1]")
    cases = [c for c in a.cases.split(",") if c]
    for c in cases:
        if c not in CASES:
            fail(f"unknown case '{c}' (cases: {', '.join(CASES)})")

    print(f"program {program}, scale {a.scale:g}, limit {a.timeout:.0f}s per case")
    print(f"{'case':<10} {'size':>6} {'result':<18} {'wall s':>8} {'CPU s':>8} {'peak MiB':>9}")
    bad = 0
    for case in cases:
        base, full = CASES[case]
        size = base + round((full - base) * a.scale)
        folder = tempfile.mkdtemp(prefix=f"hake-stress-{case}-")
        try:
            make_case(folder, case, size)
            status, wall, cpu, kib = run(program, folder, a.timeout)
        finally:
            if a.keep:
                os.makedirs(a.keep, exist_ok=True)
                dest = os.path.join(a.keep, case)
                shutil.rmtree(dest, ignore_errors=True)
                shutil.move(folder, dest)
            else:
                shutil.rmtree(folder, ignore_errors=True)
        bad += status != "ok"
        print(f"{case:<10} {size:>6} {status:<18} {wall:>8.1f} {cpu:>8.1f} {kib / 1024:>9.1f}",
              flush=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
