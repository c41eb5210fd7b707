#!/usr/bin/env python3
"""The acausal band-pass of a padded record by structnum (structnum.process, through Python)
beside scipy.signal.sosfiltfilt on the same padded input, in one run: the best and median
seconds of each after a warm-up, their ratio, and how far apart their values are.

    PYTHONPATH=build/python /usr/bin/python3 bench/processing_vs_scipy.py [--build build] \\
        [--repeats N] [--rounds N] [--json]

The record is 20,000 samples of Gaussian noise at 0.01 s (as bench/processing_bench.cpp's),
padded with the 6,000 zeros of structnum's default pads (1.5 n / fc, half at each end) for a
band-pass of 0.1-25 Hz of order 4 (two high-pass and two low-pass sections, each passed forward
and backward). structnum.process on the padded input with pad="none" filters and integrates
twice (to velocity and displacement); the same call without corners times everything but the
filter, and the difference of the medians is the filter's own time through Python; scipy does
the same work as sosfiltfilt and two cumulative_trapezoid. scipy runs sosfiltfilt
with padtype=None (from rest on the zeros: the same filter as structnum's acausal convention)
and with its default odd padding. The sides run in alternating rounds, so that a change in the
machine's load meets both. --json prints the figures as one JSON object a line (the text then
goes to stderr), for bench/run_all.py.
"""

import argparse
import json
import os
import statistics
import sys
import time
import warnings

import numpy as np


def timed(run, repeats):
    out = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        out.append(time.perf_counter() - start)
    return out


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the CMake build directory")
    parser.add_argument("--repeats", type=int, default=50, help="timed runs per round")
    parser.add_argument("--rounds", type=int, default=5, help="alternating rounds")
    parser.add_argument("--json", action="store_true", help="the figures as JSON lines")
    args = parser.parse_args()
    text = sys.stderr if args.json else sys.stdout

    def say(*words):
        print(*words, file=text)

    def emit(name, **values):
        if args.json:
            print(json.dumps({"name": name, **values}))
    sys.path.insert(0, os.path.join(args.build, "python"))
    import structnum
    from scipy import integrate, signal

    dt, n, high, low, order = 0.01, 20000, 0.1, 25.0, 4
    x = np.random.default_rng(7).normal(0.0, 0.1, n)
    probe = structnum.process(x, high, low, order=order, dt=dt, unit="g")
    padded = np.concatenate([np.zeros(probe.pad_before), x, np.zeros(probe.pad_after)])
    sos = np.vstack([signal.butter(order, high, "highpass", fs=1.0 / dt, output="sos"),
                     signal.butter(order, low, "lowpass", fs=1.0 / dt, output="sos")])
    to_cm = 980.665  # g to cm/s2, as structnum integrates

    def scipy_process():
        a = signal.sosfiltfilt(sos, padded, padtype=None)
        v = integrate.cumulative_trapezoid(a * to_cm, dx=dt, initial=0.0)
        return a, v, integrate.cumulative_trapezoid(v, dx=dt, initial=0.0)

    warnings.simplefilter("ignore")  # the no-high-pass warning of the call without corners

    runs = {
        "structnum.process (filter + integration)":
            lambda: structnum.process(padded, high, low, order=order, pad="none", dt=dt,
                                      unit="g"),
        "structnum.process (integration only)":
            lambda: structnum.process(padded, pad="none", dt=dt, unit="g"),
        "scipy sosfiltfilt padtype=None": lambda: signal.sosfiltfilt(sos, padded, padtype=None),
        "scipy sosfiltfilt (odd padding)": lambda: signal.sosfiltfilt(sos, padded),
        "scipy sosfiltfilt + 2 cumulative_trapezoid": lambda: scipy_process(),
    }
    for run in runs.values():
        run()  # warm-up
    times = {name: [] for name in runs}
    for _ in range(args.rounds):
        for name, run in runs.items():
            times[name] += timed(run, args.repeats)

    ours = structnum.process(padded, high, low, order=order, pad="none", dt=dt, unit="g")
    theirs = signal.sosfiltfilt(sos, padded, padtype=None)
    apart = np.max(np.abs(ours.acceleration - theirs)) / np.max(np.abs(theirs))

    say(f"acausal band-pass {high}-{low} Hz, order {order}, of {n} samples at {dt} s padded "
          f"to {padded.size} ({os.cpu_count()} cores visible, one thread)")
    say(f"{'':44}{'best ms':>10}{'median ms':>11}")
    best = {k: min(v) for k, v in times.items()}
    median = {k: statistics.median(v) for k, v in times.items()}
    keys = dict(zip(runs, ["process", "process_no_filter", "sosfiltfilt", "sosfiltfilt_odd",
                           "sosfiltfilt_trapezoids"]))
    for name in runs:
        say(f"{name:44}{best[name] * 1e3:10.3f}{median[name] * 1e3:11.3f}")
        emit(keys[name], best_s=best[name], median_s=median[name])
    # The filter's own time through Python: the medians' difference (a difference of bests
    # mixes two draws of the page faults of the results' fresh arrays, and is not to be read).
    filt = median["structnum.process (filter + integration)"] - \
        median["structnum.process (integration only)"]
    say(f"{'structnum filter alone (medians difference)':44}{'':10}{filt * 1e3:11.3f}")
    scipy_median = median["scipy sosfiltfilt padtype=None"]
    say(f"structnum filter / scipy sosfiltfilt (medians): {filt / scipy_median:.3f}")
    for label, key in (("structnum.process / scipy sosfiltfilt", "scipy sosfiltfilt padtype=None"),
                       ("structnum.process / scipy sosfiltfilt + trapezoids",
                        "scipy sosfiltfilt + 2 cumulative_trapezoid")):
        ours_key = "structnum.process (filter + integration)"
        say(f"{label}: best {best[ours_key] / best[key]:.3f}, "
              f"median {median[ours_key] / median[key]:.3f}")
    say(f"largest difference from scipy's values: {apart:.3g} of the peak")
    import scipy
    emit("summary", samples=n, padded=int(padded.size), filter_median_s=filt,
         largest_difference=float(apart), rounds=args.rounds, repeats=args.repeats,
         numpy=np.__version__, scipy=scipy.__version__)
    return 0


if __name__ == "__main__":
    sys.exit(main())
