#!/usr/bin/env python3
"""Whole-run benchmark: CPU time per run and scenario on a generated catch-limit case.

Generates the quota case with tools/make_quota.py (one stock, ages 1-10+, binary abundance and
F files, 20 projection years, a catch limit that binds in every year) in a scratch folder, runs
the program on it --repeat times and prints, for each run and for the median, the CPU time
(user + system, from the operating system's accounting of the finished process) and the CPU
time per usable run and scenario. (Peak memory: run the program under /usr/bin/time -v; the
accounting seen from here would include this script's own size.) Only the standard library is
used.

    python3 bench/quota_run.py --program build/perf/new-hakecast
    python3 bench/quota_run.py --program build/perf/new-hakecast --boots 800 --scenarios 2
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", required=True, help="new-hakecast or hakecast to time")
    ap.add_argument("--boots", type=int, default=200, help="bootstrap records (default 200)")
    ap.add_argument("--scenarios", type=int, default=1, help="scenarios (default 1)")
    ap.add_argument("--ahead", type=int, default=20, help="projection years (default 20)")
    ap.add_argument("--repeat", type=int, default=5, help="timed runs (default 5)")
    ap.add_argument("--keep", help="keep the case in this folder")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit("quota_run.py: error: %s is not an executable program" % args.program)

    folder = args.keep or tempfile.mkdtemp(prefix="hakecast-quota.")
    try:
        subprocess.run([sys.executable, os.path.join(HERE, "..", "tools", "make_quota.py"),
                        "--out", folder, "--boots", str(args.boots), "--ahead", str(args.ahead),
                        "--scenarios", str(args.scenarios)], check=True)
        cpus = []
        usable = None
        for i in range(args.repeat + 1):  # the first run warms the caches and is not counted
            with open(os.path.join(folder, "stdin.txt")) as stdin, \
                 open(os.path.join(folder, "console.txt"), "wb") as console:
                proc = subprocess.Popen([program], cwd=folder, stdin=stdin, stdout=console,
                                        stderr=subprocess.STDOUT)
                _, status, usage = os.wait4(proc.pid, 0)  # this process's own accounting
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit("quota_run.py: error: the program exited with %d"
                         % os.waitstatus_to_exitcode(status))
            with open(os.path.join(folder, "console.txt"), "rb") as console:
                m = re.search(rb"usuable bootstrap runs is\s+(\d+)", console.read())
            usable = int(m.group(1)) + 1 if m else args.boots + 1
            cpu = usage.ru_utime + usage.ru_stime
            if i == 0:
                continue
            cpus.append(cpu)
            print("run %d: cpu %.3f s, %.3f ms per run and scenario"
                  % (i, cpu, 1000.0 * cpu / (usable * args.scenarios)))
        med = statistics.median(cpus)
        print("median of %d: cpu %.3f s for %d usable runs x %d scenarios = %.3f ms per run and "
              "scenario" % (len(cpus), med, usable, args.scenarios,
                             1000.0 * med / (usable * args.scenarios)))
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
