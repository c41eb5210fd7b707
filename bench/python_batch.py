#!/usr/bin/env python3
"""The batch of spectra of 64 records called from Python (structnum.spectra) beside the same
batch called from C++ (bench/batch_time.cpp, structnum::spectra): the wall-clock seconds of each,
best and median of the repeats after a warm-up run, their ratio, and whether the two give the
same bits (a digest of every value).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_batch.py [--build build] [--jobs 8]

The records are 64 of 4,000 samples of Gaussian noise at 0.01 s, the frequencies 100 from
0.05 Hz to 100 Hz, log-spaced, at 5 % damping (as bench/batch_bench.cpp's batch). The two sides
run in alternating rounds, so that a change in the machine's load meets both.
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np


def digest(results) -> str:
    """FNV-1a over the bits of every value, record by record, curve by curve (as batch_time)."""
    h = 14695981039346656037
    for s in results:
        for d in range(s.dampings.size):
            for q in ("sd", "sv", "psv", "sa", "psa"):
                for byte in s[q][d].astype("<f8").tobytes():
                    h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the CMake build directory")
    parser.add_argument("--jobs", type=int, default=8, help="threads of the batch")
    parser.add_argument("--repeats", type=int, default=5, help="timed runs per round")
    parser.add_argument("--rounds", type=int, default=3, help="alternating rounds")
    parser.add_argument("--samples", type=int, default=4000)
    parser.add_argument("--substeps", default="one", choices=["one", "auto"])
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.build, "python"))
    import structnum

    program = os.path.join(args.build, "bench", "batch_time")
    if not os.path.exists(program):
        print(f"{program} is missing: configure with -DSTRUCTNUM_BUILD_BENCH=ON and build",
              file=sys.stderr)
        return 2
    rng = np.random.default_rng(7)
    dt, n, count = 0.01, args.samples, 64
    records = [rng.normal(0.0, 0.1, n) for _ in range(count)]
    frequencies = 0.05 * 2000.0 ** (np.arange(100) / 99.0)
    with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as f:
        f.write(struct.pack("=QQQd", count, n, frequencies.size, dt))
        f.write(frequencies.astype("=f8").tobytes())
        for r in records:
            f.write(r.astype("=f8").tobytes())
        path = f.name
    try:
        batch = [(r, dt) for r in records]

        def python_run():
            return structnum.spectra(batch, frequencies=frequencies, substeps=args.substeps,
                                     jobs=args.jobs)

        results = python_run()  # warm-up
        py_times, cpp_times, cpp_digest = [], [], None
        for _ in range(args.rounds):
            out = subprocess.run([program, path, str(args.jobs), str(args.repeats),
                                  args.substeps], check=True, capture_output=True, text=True)
            best, median, cpp_digest = out.stdout.split()
            cpp_times.append((float(best), float(median)))
            for _ in range(args.repeats):
                start = time.perf_counter()
                results = python_run()
                py_times.append(time.perf_counter() - start)
    finally:
        os.unlink(path)
    steps = count * frequencies.size * (n - 1)
    py_best, py_median = min(py_times), statistics.median(py_times)
    cpp_best = min(b for b, _ in cpp_times)
    cpp_median = statistics.median(m for _, m in cpp_times)
    print(f"batch: {count} records x {n} samples, {frequencies.size} frequencies, 5 % damping, "
          f"substeps {args.substeps}, {args.jobs} threads ({os.cpu_count()} cores)")
    print(f"{'':8}{'best s':>12}{'median s':>12}{'ns/step':>10}")
    for name, b, m in (("C++", cpp_best, cpp_median), ("Python", py_best, py_median)):
        print(f"{name:8}{b:12.6f}{m:12.6f}{m / steps * 1e9 * args.jobs:10.3f}")
    print(f"Python / C++: best {py_best / cpp_best:.3f}, median {py_median / cpp_median:.3f}")
    same = digest(results) == cpp_digest
    print(f"same bits: {'yes' if same else 'NO'} (digest {cpp_digest})")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
