#!/usr/bin/env python3
"""Constant-ductility spectra: structnum beside gmspy's const_duct_spec, an open-source package
whose bilinear response is compiled by numba, on the same record, periods, damping and targets,
on one core and on all, interleaved, with the medians and the ratios.

    PYTHONPATH=build/python /usr/bin/python3 bench/inelastic_vs_gmspy.py --gmspy DIR [RECORD] \\
        [--rounds N] [--json]

DIR is a checkout of gmspy (its package folder gmspy/ inside); nothing of it is part of this
tree. It needs Debian's python3-numba, python3-joblib, python3-matplotlib and python3-rich
(gmspy imports them). gmspy is run with its own defaults: post-yield stiffness ratio 0.02, its
search (the secant iteration of OpenSeismoMatlab's CDReSp: two bounding strengths, then steps
until the ductility is within tol = 0.01 of the target, at most 100 iterations), Newmark's
linear-acceleration method (beta = 1/6) at the record's step with Newton iteration, one call per
target ductility, serially (n_jobs=0) and over all cores (n_jobs=-1, joblib's processes). Its
strength trials are counted by wrapping its response function (serial runs only). structnum
runs the same hardening (and the elastic-perfectly-plastic standard case) with its exact
integrator and its own search (the largest strength reaching the target, to 1e-10).

Each case runs --rounds times (default 5), the cases interleaved within a round; the medians are
reported. One core: the process pinned to the first processor it may use (os.sched_setaffinity)
and every count of threads 1; all cores: the processors it was given. --json prints the figures
as one JSON object a line (the text then goes to stderr), for bench/run_all.py.
"""

import argparse
import json
import os
import statistics
import sys
import time

import numpy as np

import structnum

TARGETS = (1.5, 2.0, 4.0, 8.0)
DAMPING = 0.05


def main() -> int:
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "shared", "data", "records",
                           "RSN8883_14383980_13849360.AT2")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("record", nargs="?", default=default, help="an accelerogram file")
    parser.add_argument("--gmspy", required=True, help="a checkout of gmspy")
    parser.add_argument("--rounds", type=int, default=5)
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
    sys.path.insert(0, os.path.abspath(args.gmspy))
    import gmspy._const_duct_spec as cds  # noqa: E402  (the checkout given)

    cpus = sorted(os.sched_getaffinity(0))
    rec = structnum.read_record(args.record)
    ag = np.ascontiguousarray(np.asarray(rec.samples, dtype=np.float64))
    dt = rec.dt
    periods = np.array(structnum.STANDARD_PERIODS, dtype=np.float64)
    steps = ag.size - 1
    say(f"record {os.path.basename(args.record)}: {ag.size} samples at {dt} s; "
          f"{periods.size} periods, damping {DAMPING}, ductilities {list(TARGETS)}; "
          f"processors {len(cpus)}; load average {os.getloadavg()[0]:.1f}")

    original = cds.sdf_response
    count = [0]

    def counted(*a, **k):
        count[0] += 1
        return original(*a, **k)

    def gmspy_spectrum(jobs):
        return [cds.const_duct_spec(dt, ag, periods.copy(), damp_ratio=DAMPING, mu=mu,
                                    n_jobs=jobs) for mu in TARGETS]

    def ours(hardening, jobs):
        return structnum.inelastic_spectrum(rec, periods=periods, dampings=(DAMPING,),
                                            ductilities=TARGETS, hardening=hardening, jobs=jobs)

    # Compile gmspy's functions and count its trials (serially, on all of the record).
    cds.const_duct_spec(dt, ag[:200], periods[:2].copy(), mu=2.0)
    cds.sdf_response = counted
    reference = gmspy_spectrum(0)
    cds.sdf_response = original
    gmspy_trials = count[0]
    gmspy_spectrum(-1)  # starts joblib's workers

    one = {cpus[0]}
    cases = [
        ("gmspy, 1 core", one, lambda: gmspy_spectrum(0)),
        (f"gmspy, {len(cpus)} cores (joblib)", None, lambda: gmspy_spectrum(-1)),
        ("structnum exact, alpha 0.02, 1 core", one, lambda: ours(0.02, 1)),
        (f"structnum exact, alpha 0.02, {len(cpus)} cores", None,
         lambda: ours(0.02, len(cpus))),
        ("structnum exact, alpha 0, 1 core", one, lambda: ours(0.0, 1)),
        (f"structnum exact, alpha 0, {len(cpus)} cores", None, lambda: ours(0.0, len(cpus))),
    ]
    keys = ["gmspy_1", "gmspy_all", "exact_0.02_1", "exact_0.02_all", "exact_0_1", "exact_0_all"]
    times = {name: [] for name, _, _ in cases}
    for _ in range(args.rounds):
        for name, pin, run in cases:
            os.sched_setaffinity(0, pin or set(cpus))
            start = time.perf_counter()
            run()
            times[name].append(time.perf_counter() - start)
    os.sched_setaffinity(0, set(cpus))
    median = {name: statistics.median(t) for name, t in times.items()}
    for key, (name, _, _) in zip(keys, cases):
        say(f"{name:40s} {median[name]:8.3f} s  (min {min(times[name]):.3f}, "
            f"max {max(times[name]):.3f})")
        emit(key, median_s=median[name], min_s=min(times[name]), max_s=max(times[name]))
    per = median["gmspy, 1 core"] / (gmspy_trials * steps) * 1e9
    say(f"gmspy: {gmspy_trials} strength trials ({gmspy_trials / periods.size / len(TARGETS):.1f}"
          f" per period and target), {per:.2f} ns per step per trial on 1 core")

    # How close gmspy's strengths come to the largest strength reaching each target.
    s = ours(0.02, len(cpus))
    ratio_ours = 1.0 / s.strength_reduction[0]  # fy over the elastic strength, (targets, periods)
    ratio_gmspy = np.array([r[:, 5] for r in reference])  # its Cy = 1 / Ry, the same ratio
    mu_gmspy = np.array([r[:, 2] / r[:, 3] for r in reference])
    relative = np.abs(ratio_gmspy - ratio_ours) / ratio_ours
    mu_error = np.abs(mu_gmspy - np.array(TARGETS)[:, None]) / np.array(TARGETS)[:, None]
    say(f"gmspy's fy / elastic strength against structnum's (alpha 0.02): median relative "
          f"difference {np.median(relative):.2e}, 90th percentile {np.quantile(relative, 0.9):.2e},"
          f" largest {relative.max():.2e}; its ductility off the target by a median "
          f"{np.median(mu_error):.2e}, largest {mu_error.max():.2e}")
    try:
        from gmspy.__about__ import __version__ as gmspy_version
    except ImportError:  # a checkout without its version file
        gmspy_version = "unknown"
    import numba
    emit("summary", samples=int(ag.size), dt=float(dt), periods=int(periods.size),
         processors=len(cpus), rounds=args.rounds, load=os.getloadavg()[0],
         gmspy_trials=gmspy_trials, gmspy_ns_per_trial_step=per,
         fy_median_rel=float(np.median(relative)), fy_p90_rel=float(np.quantile(relative, 0.9)),
         fy_max_rel=float(relative.max()), mu_median_err=float(np.median(mu_error)),
         mu_max_err=float(mu_error.max()), numba=numba.__version__, gmspy=gmspy_version)

    for hardening in ("0.02", "0"):
        for cores in ("1 core", f"{len(cpus)} cores"):
            peer = "gmspy, 1 core" if cores == "1 core" else f"gmspy, {len(cpus)} cores (joblib)"
            ours_name = f"structnum exact, alpha {hardening}, {cores}"
            say(f"structnum exact (alpha {hardening}) over gmspy, {cores}: "
                f"{median[peer] / median[ours_name]:6.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
