#!/usr/bin/env python3
"""The Fourier amplitude spectrum and its Konno-Ohmachi smoothing by structnum (through Python)
beside numpy.fft.rfft and pykooh, in one process on one pinned core: the median of each cell
over shuffled rounds, and the ratio peer / structnum.

    PYTHONPATH=build/python /usr/bin/python3 bench/fourier_vs_peers.py [--cpu 3] [--pykooh DIR] \\
        [--rounds N] [--json]

Transform: structnum.fourier_spectrum (its amplitudes |X_k| dt) beside np.abs(np.fft.rfft(a))
* dt, the same values, and np.fft.rfft(a) alone, for the 20,000 samples of a record at 0.01 s,
powers of two, a mixed radix and the prime 65,537. Smoothing (b = 40) of the 20,000-sample
record's spectrum at 100 frequencies log-spaced over the transform's and at every transform
frequency: structnum with its 1e-9 bound (the first smoothing of a spectrum, whose table of
log10 f, sin and cos is made then, and a repeated one, which finds it kept) and with its
truncated window (window=3), beside pykooh's smooth in its simplified mode (the same window,
compiled by numba) and in its full mode, when a checkout of pykooh is given (--pykooh, its
directory holding src/pykooh) and numba imports. The cells run in rounds, each round in a
shuffled order, so that a change in the machine's load meets every cell alike. --json prints the
figures as one JSON object a line (the text then goes to stderr), for bench/run_all.py.
"""

import argparse
import json
import os
import random
import statistics
import sys
import time

import numpy as np

import structnum


def record(n, dt=0.01):
    rng = np.random.default_rng(12345)
    t = np.arange(n) * dt
    return (np.exp(-0.05 * (t % 200.0)) * (np.sin(7.0 * t) + 0.5 * np.sin(31.0 * t + 1.0))
            + 0.1 * (rng.random(n) - 0.5))


def load_pykooh(directory, say):
    if not directory:
        return None, "no checkout given (--pykooh)"
    try:
        import importlib.util
        path = os.path.join(directory, "src", "pykooh", "smooth_numba.py")
        found = importlib.util.spec_from_file_location("pykooh_smooth_numba", path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        return module.smooth, ""
    except Exception as e:  # numba missing or the checkout elsewhere
        say(f"pykooh not run: {e}")
        return None, str(e)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cpu", type=int, default=3, help="the core to pin to")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--pykooh", default="", help="a checkout of pykooh (for its smooth)")
    parser.add_argument("--json", action="store_true", help="the figures as JSON lines")
    args = parser.parse_args()
    text = sys.stderr if args.json else sys.stdout

    def say(*words):
        print(*words, file=text)

    def emit(name, **values):
        if args.json:
            print(json.dumps({"name": name, **values}))
    os.sched_setaffinity(0, {args.cpu})
    dt = 0.01
    cells = {}  # name -> (function, calls per timing)

    for n in (20000, 4096, 16384, 65536, 36000, 65537, 1 << 20):
        a = record(n)
        s = structnum.fourier_spectrum(a, dt)
        mine = np.abs(np.fft.rfft(a)) * dt
        worst = np.max(np.abs(s.amplitudes - mine)) / np.max(mine)
        say(f"n {n}: largest difference from numpy {worst:.1e} of the largest amplitude")
        emit(f"fft {n} diff", worst=float(worst))
        calls = max(1, 2000000 // n)
        cells[f"fft {n} structnum.fourier_spectrum"] = (
            lambda a=a: structnum.fourier_spectrum(a, dt), calls)
        cells[f"fft {n} numpy abs(rfft) dt"] = (lambda a=a: np.abs(np.fft.rfft(a)) * dt, calls)
        cells[f"fft {n} numpy rfft"] = (lambda a=a: np.fft.rfft(a), calls)

    fas = structnum.fourier_spectrum(record(20000), dt)
    f = fas.frequencies
    grids = {"100": np.logspace(np.log10(f[1]), np.log10(f[-1]), 100), "all": f[1:]}
    counter = [0]

    def fresh():
        # A spectrum of its own frequencies (dt one part in 1e12 off): no table kept for it.
        counter[0] += 1
        return structnum.fourier_spectrum(record(20000), dt * (1.0 - 1e-12 * counter[0]))

    pykooh, pykooh_missing = load_pykooh(args.pykooh, say)
    import warnings
    warnings.simplefilter("ignore")
    for name, grid in grids.items():
        calls = 20 if name == "100" else 1
        cells[f"ko {name} structnum 1e-9 repeated"] = (
            lambda g=grid: structnum.konno_ohmachi(fas, g), calls)
        cells[f"ko {name} structnum window=3 repeated"] = (
            lambda g=grid: structnum.konno_ohmachi(fas, g, window=3.0), calls)
        if name == "100":
            spectra = []
            cells[f"ko {name} structnum 1e-9 first"] = (
                lambda g=grid: structnum.konno_ohmachi(spectra.pop(), g), calls)
            cells[f"ko {name} structnum window=3 first"] = (
                lambda g=grid: structnum.konno_ohmachi(spectra.pop(), g, window=3.0), calls)
        if pykooh is not None:
            pykooh(grid[:3], f, fas.amplitudes, 40.0, True, True)  # compiled once
            cells[f"ko {name} pykooh simplified"] = (
                lambda g=grid: pykooh(g, f, fas.amplitudes, 40.0, True, True), calls)
            if name == "100":
                cells[f"ko {name} pykooh full"] = (
                    lambda g=grid: pykooh(g, f, fas.amplitudes, 40.0, True, False), 1)

    times = {name: [] for name in cells}
    order = list(cells)
    rng = random.Random(1)
    for _ in range(args.rounds):
        rng.shuffle(order)
        for name in order:
            run, calls = cells[name]
            if " first" in name:
                spectra.clear()
                spectra.extend(fresh() for _ in range(calls))
            start = time.perf_counter()
            for _ in range(calls):
                run()
            times[name].append((time.perf_counter() - start) / calls)

    say(f"\ncore {args.cpu}, {args.rounds} shuffled rounds, medians; load "
        f"{os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f}")
    median = {name: statistics.median(t) for name, t in times.items()}
    for name in sorted(cells, key=lambda x: (x.split()[0], len(x.split()[1]), x.split()[1], x)):
        say(f"{name:44s} {median[name] * 1e3:9.3f} ms")
        emit(name, median_s=median[name], min_s=min(times[name]), max_s=max(times[name]))
    emit("summary", cpu=args.cpu, rounds=args.rounds, numpy=np.__version__,
         pykooh=pykooh_missing or "run", load=os.getloadavg()[0])
    say("\nratios (peer / structnum):")
    for name in cells:
        words = name.split()
        group = " ".join(words[:2])
        if words[2] == "numpy":
            mine = median[f"{group} structnum.fourier_spectrum"]
            say(f"{name:44s} x{median[name] / mine:5.2f}")
        elif words[2] == "pykooh":
            for ours in ("1e-9 first", "1e-9 repeated", "window=3 first", "window=3 repeated"):
                key = f"{group} structnum {ours}"
                if key in median:
                    say(f"{name:28s} / structnum {ours:17s} x{median[name] / median[key]:6.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
