#!/usr/bin/env python3
"""One recalculation pass of the three 10^5-formula sheets and of W5, ours against sc's, in one run.

sc (Debian package `sc`, a different terminal spreadsheet) is installed with apt-get when it is
missing. For each sheet the script writes an sc file and times `sc -q` on it twice: as it is,
with one `recalc` command appended (sc computes nothing while it loads) and with N + 1 (N is
100, or 5 for W5); the difference over N is one sc pass. Ours are the benchmarks' times for the
same sheets (bench/sheet_bench.cc, bench/recalc_changes_bench.cc, built by `make build`): the
pass over every formula of each sheet built in memory and loaded from a file, and an entry with
Autocalc on in W5. Each side is timed several times and the fastest kept. It prints the times,
each ratio (ours / sc's) and its goal.

Usage: bench/peer_recalc.py [BUILD_DIR] [REPETITIONS]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

def column_name(n):
    name = ""
    while n > 0:
        n, r = divmod(n - 1, 26)
        name = chr(65 + r) + name
    return name


# The sheets as (column, row, number or formula) with rows from 1, as the benchmark builds them
# in the layouts that fit sc's 32,768 rows.
def column_map(pairs=4):
    for r in range(1, 100000 // pairs + 1):
        for k in range(pairs):
            yield 2 * k + 1, r, str(r if k % 2 == 0 else -r)
            yield 2 * k + 2, r, "%s%d*2+1" % (column_name(2 * k + 1), r)


def chain(length=25000):
    yield 1, 1, "1"
    col, row = 1, 1
    for _ in range(100000):
        source = "%s%d+1" % (column_name(col), row)
        row += 1
        if row > length:
            col, row = col + 1, 1
        yield col, row, source


def grid_of_sums():
    for i in range(1, 301):
        yield i, 1, "1"
        if i > 1:
            yield 1, i, "1"
    for r in range(2, 301):
        for c in range(2, 301):
            yield c, r, "%s%d+%s%d" % (column_name(c - 1), r, column_name(c), r - 1)


# W5: 10^6 numbers row*0.5 and 10^6 formulas A1*2+1 ... in 40 column pairs of 25,000 rows.
def w5(pairs=40, rows=25000):
    for r in range(1, rows + 1):
        for k in range(pairs):
            yield 2 * k + 1, r, str(r * 0.5)
            yield 2 * k + 2, r, "%s%d*2+1" % (column_name(2 * k + 1), r)


# (our benchmark, its program, label, the sheet, sc's passes timed, the goal: ours / sc's).
# Our passes are the pass over every formula, of the sheet built in memory and of the same
# sheet loaded from a file; the W5 entry is an entry with Autocalc on (its pass computes what
# the entry changed) against sc's pass, which computes everything.
SHEETS = [
    ("BM_RecalcColumnMap/4", "sheet_bench", "column map", column_map, 100, 0.4),
    ("BM_RecalcColumnMapLoaded/4", "sheet_bench", "column map, loaded", column_map, 100, 0.4),
    ("BM_RecalcChain/25000", "sheet_bench", "chain", chain, 100, 0.4),
    ("BM_RecalcChainLoaded/25000", "sheet_bench", "chain, loaded", chain, 100, 0.4),
    ("BM_RecalcGridOfSums", "sheet_bench", "grid of sums", grid_of_sums, 100, 0.4),
    ("BM_RecalcGridOfSumsLoaded", "sheet_bench", "grid of sums, loaded", grid_of_sums, 100, 0.4),
    ("BM_RecalcEverythingW5", "recalc_changes_bench", "W5 pass", w5, 5, None),
    ("BM_EntryW5", "recalc_changes_bench", "W5 entry", w5, 5, 0.05),
]


# sc numbers its rows from 0: every row of a name goes down by one.
def sc_text(cells):
    lines = []
    for col, row, contents in cells:
        shifted = []
        i = 0
        while i < len(contents):
            ch = contents[i]
            if ch.isalpha():
                j = i
                while j < len(contents) and contents[j].isalpha():
                    j += 1
                k = j
                while k < len(contents) and contents[k].isdigit():
                    k += 1
                shifted.append(contents[i:j] + str(int(contents[j:k]) - 1))
                i = k
            else:
                shifted.append(ch)
                i += 1
        lines.append("let %s%d = %s" % (column_name(col), row - 1, "".join(shifted)))
    return "\n".join(lines) + "\n"


def ensure_sc():
    if shutil.which("sc"):
        return
    print("installing sc ...", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(prefix + ["apt-get", "install", "-y", "sc"], check=True, env=env,
                   stdout=subprocess.DEVNULL)


def time_sc(path):
    start = time.perf_counter()
    subprocess.run(["sc", "-q", path], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False, env=dict(os.environ, TERM="dumb"))
    return time.perf_counter() - start


def sc_pass_ms(text, repetitions, workdir, recalcs):
    plain = os.path.join(workdir, "sheet.sc")
    repeated = os.path.join(workdir, "sheet_recalc.sc")
    # sc computes nothing while it loads: the first recalc settles the sheet, and the passes
    # after it are the ones timed.
    with open(plain, "w") as f:
        f.write(text + "recalc\n")
    with open(repeated, "w") as f:
        f.write(text + "recalc\n" * (recalcs + 1))
    best_plain = min(time_sc(plain) for _ in range(repetitions))
    best_recalcs = min(time_sc(repeated) for _ in range(repetitions))
    return max(best_recalcs - best_plain, 0.0) * 1000.0 / recalcs


def our_pass_ms(build, repetitions):
    best = {}
    for program in sorted({sheet[1] for sheet in SHEETS}):
        binary = os.path.join(build, "bench", program)
        names = "|".join(sheet[0] for sheet in SHEETS if sheet[1] == program)
        out = subprocess.run([binary, "--benchmark_filter=^(%s)$" % names,
                              "--benchmark_repetitions=%d" % repetitions,
                              "--benchmark_format=json"], check=True, capture_output=True,
                             text=True)
        best.update(fastest(json.loads(out.stdout)["benchmarks"], best))
    return best


def fastest(runs, best):
    best = dict(best)
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
        ms = run["real_time"] * scale
        name = run["run_name"]
        best[name] = min(best.get(name, ms), ms)
    return best


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    ensure_sc()
    ours = our_pass_ms(build, repetitions)
    theirs = {}
    with tempfile.TemporaryDirectory() as workdir:
        for _, _, label, make, recalcs, _ in SHEETS:
            key = (make.__name__, recalcs)
            if key not in theirs:
                # The large sheet loads for seconds in sc: fewer repetitions.
                reps = repetitions if recalcs >= 100 else min(repetitions, 2)
                theirs[key] = sc_pass_ms(sc_text(make()), reps, workdir, recalcs)
    print("%-22s %12s %12s %8s %6s" % ("sheet", "ours (ms)", "sc (ms)", "ratio", "goal"))
    for name, _, label, make, recalcs, goal in SHEETS:
        sc = theirs[(make.__name__, recalcs)]
        ratio = ours[name] / sc if sc > 0 else float("inf")
        print("%-22s %12.3f %12.3f %8.3f %6s" % (label, ours[name], sc, ratio,
                                                  "" if goal is None else "%.2f" % goal))


if __name__ == "__main__":
    main()
