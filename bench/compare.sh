#!/usr/bin/env bash
# Runs the benchmarks of two build trees side by side, in alternating rounds on one pinned CPU
# (the spectra) and unpinned (the batch), and prints the median of each benchmark's `per_step`
# counter per tree, in ns per oscillator step (a batch's in wall-clock time).
#   bench/compare.sh BEFORE_BUILD AFTER_BUILD [ROUNDS] [CPU]
set -euo pipefail
before=$1 after=$2 rounds=${3:-3} cpu=${4:-$(($(nproc) - 1))}
filter_spectrum='BM_(ScalarReference/freqs:100/samples:4000|LanesAvx2|LanesSse2/freqs:100/samples:4000|LanesPortable/freqs:100/samples:4000|Specfr)'
filter_batch='BM_(ApiSpectrum|Batch64/threads:(1|8)/)'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((i = 0; i < rounds; ++i)); do
  for side in before after; do
    dir=${!side}
    taskset -c "$cpu" "$dir/bench/spectrum_bench" --benchmark_filter="$filter_spectrum" \
      --benchmark_format=csv 2>/dev/null | grep '^"BM' >>"$out/$side.csv"
    "$dir/bench/batch_bench" --benchmark_filter="$filter_batch" --benchmark_format=csv \
      2>/dev/null | grep '^"BM' >>"$out/$side.csv"
  done
done
python3 - "$out" <<'PY'
import csv, statistics, sys, os
d = sys.argv[1]
def load(side):
    rows = {}
    for r in csv.reader(open(os.path.join(d, side + ".csv"))):
        name = r[0]
        rows.setdefault(name, []).append(float(r[-1]) * 1e9)  # per_step, s -> ns
    return rows
b, a = load("before"), load("after")
print(f"{'benchmark':58s} {'before':>10s} {'after':>10s} {'ratio':>7s}")
for name in b:
    if name in a:
        mb, ma = statistics.median(b[name]), statistics.median(a[name])
        print(f"{name:58s} {mb:10.4f} {ma:10.4f} {ma / mb:7.3f}")
PY
