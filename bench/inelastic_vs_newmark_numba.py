#!/usr/bin/env python3
"""Constant-ductility spectra: structnum (its exact integrator and its Newmark method, called from
Python) against a numba baseline written here, on the same record, periods, damping and targets,
on one thread and on all, with the ratios.

    PYTHONPATH=build/python /usr/bin/python3 bench/inelastic_vs_newmark_numba.py [RECORD] \\
        [--repeats N] [--jobs J] [--json]

The baseline is NOT any published package's code: it is a plain implementation, written for this
comparison, of what scripts around Newmark's method usually do (the style of the numba-compiled
constant-ductility spectra of open-source ground-motion packages): Newmark's average-acceleration
method at the record's own step, the elastic-perfectly-plastic force with Newton iteration from
the last converged state (Chopra, Dynamics of Structures, Table 5.7.2), and, so that the trial
counts are those of structnum's search, the same strength search: strengths scanned downward
from the elastic one by factors of 0.98, the first interval over which the ductility passes the
target bisected to a relative 1e-10. It is compiled by numba (Debian's python3-numba) with
fastmath off, and warmed up before timing (compilation is not counted). Its strengths are
compared with structnum's Newmark path, which runs the same algorithm: the relative difference of
the yield coefficients shows that both compute the same thing.

The default record is the 360 component of RSN8883 (Chino Hills 2008, 16,396 samples at 0.005 s),
the longest real record in ../shared/data/records. Each case runs REPEATS times (default 3) and
the best wall-clock time is kept; the machine is shared, so figures vary by 10 % and more. The
one-thread cases run pinned to the first processor the process may use, the others on all it may.
--json prints the figures as one JSON object a line (the text then goes to stderr), for
bench/run_all.py.
"""

import argparse
import json
import os
import sys
import time

import numpy as np
import numba
from numba import njit, prange

import structnum

SCAN_RATIO = 0.98
LOWEST_RATIO = 1e-3
BISECTION_TOLERANCE = 1e-10


@njit(cache=False, fastmath=False)
def newmark_peak(ag, dt, omega, zeta, uy):
    """Peak |u| of the elastic-perfectly-plastic system (uy = inf: elastic) by Newmark's
    average-acceleration method at the record step, Newton iteration on the force."""
    k = omega * omega
    c = 2.0 * zeta * omega
    a1 = 4.0 / (dt * dt) + 2.0 * c / dt
    a2 = 4.0 / dt + c
    u = 0.0
    v = 0.0
    fs = 0.0
    acc = -ag[0]
    peak = 0.0
    for i in range(ag.shape[0] - 1):
        p_hat = -ag[i + 1] + a1 * u + a2 * v + acc
        u_new = u
        fs_new = fs
        kt = k
        for _ in range(50):
            residual = p_hat - fs_new - a1 * u_new
            du = residual / (kt + a1)
            u_new += du
            trial = fs + k * (u_new - u)
            if trial > k * uy:
                fs_new = k * uy
                kt = 0.0
            elif trial < -k * uy:
                fs_new = -k * uy
                kt = 0.0
            else:
                fs_new = trial
                kt = k
            if abs(du) <= 2.0 ** -50 * abs(u_new):
                break
        du = u_new - u
        v_new = 2.0 / dt * du - v
        acc = 4.0 / (dt * dt) * du - 4.0 / dt * v - acc
        u = u_new
        v = v_new
        fs = fs_new
        if abs(u) > peak:
            peak = abs(u)
    return peak


@njit(cache=False, fastmath=False)
def constant_ductility(ag, dt, period, zeta, targets, cy_out):
    """The yield coefficients fy / (m g) (g = 1 in the record's unit) of the targets at one
    period; returns the number of strength trials (responses computed), the elastic one
    included."""
    omega = 2.0 * np.pi / period
    u0 = newmark_peak(ag, dt, omega, zeta, np.inf)
    trials = 1
    n = targets.shape[0]
    found = np.zeros(n, dtype=np.bool_)
    for t in range(n):
        cy_out[t] = np.nan
    if not u0 > 0.0:
        return trials
    remaining = n
    previous = 1.0
    ratio = 1.0
    k = 0
    while remaining > 0 and ratio >= LOWEST_RATIO:
        mu = newmark_peak(ag, dt, omega, zeta, ratio * u0) / (ratio * u0)
        trials += 1
        for t in range(n):
            if found[t] or mu < targets[t]:
                continue
            lo = ratio
            hi = previous
            if k > 0:
                for _ in range(200):
                    if not hi - lo > BISECTION_TOLERANCE * hi:
                        break
                    mid = lo + (hi - lo) / 2.0
                    m = newmark_peak(ag, dt, omega, zeta, mid * u0) / (mid * u0)
                    trials += 1
                    if m >= targets[t]:
                        lo = mid
                    else:
                        hi = mid
            cy_out[t] = lo * u0 * omega * omega
            found[t] = True
            remaining -= 1
        previous = ratio
        ratio *= SCAN_RATIO
        k += 1
    return trials


@njit(cache=False, fastmath=False)
def spectrum_serial(ag, dt, periods, zeta, targets):
    cy = np.empty((targets.shape[0], periods.shape[0]))
    trials = np.zeros(periods.shape[0], dtype=np.int64)
    out = np.empty(targets.shape[0])
    for i in range(periods.shape[0]):
        trials[i] = constant_ductility(ag, dt, periods[i], zeta, targets, out)
        cy[:, i] = out
    return cy, trials


@njit(cache=False, fastmath=False, parallel=True)
def spectrum_parallel(ag, dt, periods, zeta, targets):
    cy = np.empty((targets.shape[0], periods.shape[0]))
    trials = np.zeros(periods.shape[0], dtype=np.int64)
    for i in prange(periods.shape[0]):
        out = np.empty(targets.shape[0])
        trials[i] = constant_ductility(ag, dt, periods[i], zeta, targets, out)
        cy[:, i] = out
    return cy, trials


def best_time(run, repeats):
    best = float("inf")
    result = None
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        best = min(best, time.perf_counter() - start)
    return best, result


def main() -> int:
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "shared", "data", "records",
                           "RSN8883_14383980_13849360.AT2")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("record", nargs="?", default=default, help="an accelerogram file")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=structnum.default_jobs(),
                        help="threads of the all-cores runs (default: the processors available)")
    parser.add_argument("--json", action="store_true", help="the figures as JSON lines")
    args = parser.parse_args()
    text = sys.stderr if args.json else sys.stdout

    def say(*words):
        print(*words, file=text, flush=True)

    def emit(name, **values):
        if args.json:
            print(json.dumps({"name": name, **values}), flush=True)
    if not os.path.exists(args.record):
        print(f"record not found: {args.record}", file=sys.stderr)
        return 2
    rec = structnum.read_record(args.record)
    ag = np.ascontiguousarray(np.asarray(rec.samples, dtype=np.float64))
    dt = rec.dt
    periods = np.array(structnum.STANDARD_PERIODS, dtype=np.float64)
    targets = np.array([1.5, 2.0, 4.0, 8.0])
    zeta = 0.05
    steps = ag.size - 1
    say(f"record {os.path.basename(args.record)}: {ag.size} samples at {dt} s; "
          f"{periods.size} periods, {zeta:g} damping, ductilities {list(targets)}")
    say(f"numba {numba.__version__}, threading layer threads {numba.get_num_threads()}; "
          f"all-cores runs on {args.jobs} threads; best of {args.repeats}")

    spectrum_serial(ag[:200], dt, periods[:2], zeta, targets)  # compile
    numba.set_num_threads(args.jobs)
    spectrum_parallel(ag[:200], dt, periods[:2], zeta, targets)

    rows = []

    cpus = sorted(os.sched_getaffinity(0))

    def case(name, run, trials):
        one = name.endswith(" 1 thread")
        os.sched_setaffinity(0, {cpus[0]} if one else set(cpus))
        seconds, result = best_time(run, args.repeats)
        os.sched_setaffinity(0, set(cpus))
        rows.append((name, seconds))
        key = f"{name.split()[0] if name.startswith('numba') else name.split()[1].rstrip(',')}_" + \
            ("1" if one else "all")
        if trials:
            per = seconds / (trials * steps) * 1e9
            say(f"{name:34s} {seconds:9.3f} s  {trials:7d} trials  {per:7.2f} ns per step per "
                "trial")
            emit(key, best_s=seconds, trials=trials, ns_per_trial_step=per)
        else:  # structnum's trials are counted by bench/inelastic_bench
            say(f"{name:34s} {seconds:9.3f} s")
            emit(key, best_s=seconds)
        return result

    _, trials = spectrum_serial(ag, dt, periods, zeta, targets)
    n_trials = int(trials.sum())
    cy_numba, _ = case("numba baseline, 1 thread", lambda: spectrum_serial(
        ag, dt, periods, zeta, targets), n_trials)
    case(f"numba baseline, {args.jobs} threads", lambda: spectrum_parallel(
        ag, dt, periods, zeta, targets), n_trials)
    spectra = {}
    for integrator in ("exact", "newmark"):
        for jobs in (1, args.jobs):
            spectra[integrator] = case(
                f"structnum {integrator}, {jobs} thread{'s' if jobs > 1 else ''}",
                lambda: structnum.inelastic_spectrum(rec, periods=periods, dampings=(zeta,),
                                                     ductilities=targets,
                                                     integrator=integrator, jobs=jobs),
                0)
    cy_newmark = spectra["newmark"].yield_coefficient[0]
    both = np.isfinite(cy_newmark) & np.isfinite(cy_numba)
    difference = np.max(np.abs(cy_newmark[both] - cy_numba[both]) / cy_newmark[both])
    same = np.count_nonzero(cy_newmark[both] == cy_numba[both])
    say(f"Cy of structnum's Newmark against the baseline: {same} of {both.sum()} points equal, "
        f"largest relative difference {difference:.2e}")
    emit("summary", samples=int(ag.size), dt=float(dt), jobs=args.jobs, repeats=args.repeats,
         equal_points=int(same), points=int(both.sum()), max_rel_diff=float(difference),
         numba=numba.__version__, load=os.getloadavg()[0])
    times = dict(rows)
    base1 = times["numba baseline, 1 thread"]
    baseN = times[f"numba baseline, {args.jobs} threads"]
    for integrator in ("exact", "newmark"):
        t1 = times[f"structnum {integrator}, 1 thread"]
        tN = times[f"structnum {integrator}, {args.jobs} threads"]
        say(f"speed-up of structnum {integrator} over the baseline: {base1 / t1:6.2f}x on 1 "
            f"thread, {baseN / tN:6.2f}x on {args.jobs}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
