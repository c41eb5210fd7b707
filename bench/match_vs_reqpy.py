#!/usr/bin/env python3
"""Spectral matching by structnum (structnum.match, through Python) beside REQPY's single-
component CWT matching (REQPY_single, Montejo and Suarez 2013) on the same records and target,
in one run: the misfit each reaches, how much each changes the record, and the seconds each
takes (best and median after a warm-up, the two sides in alternating rounds).

    PYTHONPATH=build/python /usr/bin/python3 bench/match_vs_reqpy.py --reqpy /tmp/reqpy \\
        [--data ../shared/data] [--repeats 5] [--json]

--reqpy names a folder holding REQPY's package reqpy_M (obtained from its public repository
for this comparison; it is not part of this tree). Both run with Debian's numpy and scipy (and
numba, which REQPY uses). The target is ASCE 7 (SDS 1.0 g, SD1 0.6 g, TL 8 s) at 5 % damping,
matched from 0.05 s to 5 s, each program with its defaults (structnum: 40 periods a decade
reached in three stages from 10, limits 10 % and 5 %, the record scaled first; REQPY: 100
scales, 30 iterations, its baseline correction). Both results are judged by one spectrum: structnum's exact one at 200 log-spaced
periods over the range (denser than either program's own), and by the record measures of
structnum: the largest change of acceleration (against the record as given, and against the
record times the program's own first scale factor, the "scaled seed" REQPY's plots compare
with), PGA, PGV, PGD, Arias intensity and D5-95 before and after, and the final velocity and
displacement. --json prints the figures as one JSON object a line (the text then goes to
stderr), for bench/run_all.py.
"""

import argparse
import json
import os
import statistics
import sys
import time

import numpy as np


def asce7(t, sds=1.0, sd1=0.6, tl=8.0):
    t0, ts = 0.2 * sd1 / sds, sd1 / sds
    return np.where(t < t0, sds * (0.4 + 0.6 * t / t0),
                    np.where(t <= ts, sds, np.where(t <= tl, sd1 / t, sd1 * tl / t ** 2)))


def judged(structnum, acc, dt, periods, target):
    psa = structnum.response_spectrum(acc, dt=dt, periods=periods, unit="g").psa[0]
    misfit = np.abs(psa / target - 1)
    m = structnum.record_measures(acc, dt=dt, unit="g")
    v, d = structnum.ground_motion(acc * 980.665, dt=dt)
    return {"largest": misfit.max(), "mean": misfit.mean(), "pga": m.pga, "pgv": m.pgv,
            "pgd": m.pgd, "arias": m.arias, "d5_95": m.d5_95,
            "final_v": v[-1], "final_d": d[-1]}


def timed(run, repeats):
    out = []
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        out.append(time.perf_counter() - start)
    return out, result


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--reqpy", required=True, help="folder holding REQPY's reqpy_M")
    parser.add_argument("--data", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                       "shared", "data"))
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--json", action="store_true", help="the figures as JSON lines")
    args = parser.parse_args()
    text = sys.stderr if args.json else sys.stdout

    def say(*words):
        print(*words, file=text, flush=True)

    def emit(name, **values):
        if args.json:
            print(json.dumps({"name": name, **values}), flush=True)
    sys.path.insert(0, args.reqpy)
    import logging

    logging.disable(logging.CRITICAL)
    import reqpy_M
    import structnum

    names = ["RSN6_IMPVALL.I_I-ELC180.AT2", "RSN6_IMPVALL.I_I-ELC270.AT2",
             "RSN8883_14383980_13849090.AT2", "RSN8883_14383980_13849360.AT2"]
    table = np.logspace(-2, 1, 301)
    target = asce7(table)
    periods = np.logspace(np.log10(0.05), np.log10(5.0), 200)
    judge_target = np.exp(np.interp(np.log(periods), np.log(table), np.log(target)))
    say(f"load average {os.getloadavg()[0]:.1f}; pinned to {sorted(os.sched_getaffinity(0))}")
    rows = []
    for name in names:
        r = structnum.read_record(os.path.join(args.data, "records", name))
        acc, dt = np.asarray(r.samples), r.dt

        def ours():
            m = structnum.match(r, (table, target), (0.05, 5.0))
            return m.acceleration, m.components[0].scale

        def theirs():
            out = reqpy_M.REQPY_single(acc, 1.0 / dt, target, table, T1=0.05, T2=5.0, zi=0.05)
            return out["ccs"], out["sf"]

        ours()
        theirs()  # warm-ups (REQPY's numba functions compiled)
        t_ours, t_theirs = [], []
        for _ in range(args.repeats):
            s, a_ours = timed(ours, 1)
            t_ours += s
            s, a_theirs = timed(theirs, 1)
            t_theirs += s
        before = judged(structnum, acc, dt, periods, judge_target)
        for who, (a, sf), t in (("structnum", a_ours, t_ours), ("REQPY", a_theirs, t_theirs)):
            j = judged(structnum, a, dt, periods, judge_target)
            change = np.abs(a[:len(acc)] - acc[:len(a)]).max()
            from_scaled = np.abs(a[:len(acc)] - sf * acc[:len(a)]).max()
            rows.append((name, who, j, before, (change, from_scaled, sf), min(t),
                         statistics.median(t)))
    header = ("record", "program", "largest %", "mean %", "max |da| g", "scale",
              "max |da| from scaled g", "PGA g", "PGV cm/s",
              "PGD cm", "Arias m/s", "D5-95 s", "v_end cm/s", "d_end cm", "best s", "median s")
    say(" | ".join(header))
    for name, who, j, b, change, best, median in rows:
        emit(f"{name[:-4]} {who}", **{k: float(v) for k, v in j.items()},
             **{f"{k}_before": float(v) for k, v in b.items()}, change_g=float(change[0]),
             from_scaled_g=float(change[1]), scale=float(change[2]), best_s=best,
             median_s=median)
        say(" | ".join([
            name[:-4], who,
            f"{100 * j['largest']:.1f}", f"{100 * j['mean']:.1f}", f"{change[0]:.3f}",
            f"{change[2]:.3f}", f"{change[1]:.3f}",
            f"{b['pga']:.3f} -> {j['pga']:.3f}", f"{b['pgv']:.1f} -> {j['pgv']:.1f}",
            f"{b['pgd']:.1f} -> {j['pgd']:.1f}", f"{b['arias']:.2f} -> {j['arias']:.2f}",
            f"{b['d5_95']:.1f} -> {j['d5_95']:.1f}", f"{j['final_v']:.3g}", f"{j['final_d']:.3g}",
            f"{best:.3f}", f"{median:.3f}"]))
    for name in names:
        median = {r[1]: r[6] for r in rows if r[0] == name}
        say(f"{name}: REQPY / structnum median time {median['REQPY'] / median['structnum']:.1f}x")
    import scipy
    import numba
    emit("summary", repeats=args.repeats, cpus=len(os.sched_getaffinity(0)),
         load=os.getloadavg()[0], numpy=np.__version__, scipy=scipy.__version__,
         numba=numba.__version__)
    return 0


if __name__ == "__main__":
    sys.exit(main())
