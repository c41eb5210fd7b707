#!/usr/bin/env bash
# Runs the benchmarks of two build trees side by side, in alternating rounds: the spectra (one
# pinned CPU), the batch (unpinned) and the readers (the same pinned CPU), and prints the median
# of each benchmark's figure per tree (`per_step` in ns per oscillator step, a batch's in
# wall-clock time; a reader's text rate in MB/s) with the ratio after / before. Then it checks
# the bits: both trees' tool computes the spectra (JSON, whose numbers are the doubles' shortest
# round-trip text) of every record of ../shared/data/records with either sub-step rule at four
# dampings, and the outputs must be the same byte for byte.
#   bench/compare.sh BEFORE_BUILD AFTER_BUILD [ROUNDS] [CPU]
set -euo pipefail
before=$1 after=$2 rounds=${3:-3} cpu=${4:-$(($(nproc) - 1))}
records=$(dirname "$0")/../../shared/data/records
filter_spectrum='BM_(ScalarReference/freqs:100/samples:4000|LanesAvx512|LanesAvx2|LanesSse2/freqs:100/samples:4000|LanesPortable/freqs:100/samples:4000|Specfr)'
filter_batch='BM_(ApiSpectrum|Batch64/threads:(1|8)/)'
filter_reader='BM_Read(At2|Smc)/samples:1000000$'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < rounds; ++i)); do
  for side in before after; do
    dir=${!side}
    taskset -c "$cpu" "$dir/bench/spectrum_bench" --benchmark_filter="$filter_spectrum" \
      --benchmark_format=csv 2>/dev/null | grep '^"BM' >>"$out/$side.csv"
    "$dir/bench/batch_bench" --benchmark_filter="$filter_batch" --benchmark_format=csv \
      2>/dev/null | grep '^"BM' >>"$out/$side.csv"
    taskset -c "$cpu" "$dir/bench/reader_bench" --benchmark_filter="$filter_reader" \
      --benchmark_format=json 2>/dev/null >"$out/$side-reader-$i.json"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" "$rounds" <<'PY'
import csv, json, os, statistics, sys
d, rounds = sys.argv[1], int(sys.argv[2])
def load(side):
    rows = {}
    for r in csv.reader(open(os.path.join(d, side + ".csv"))):
        rows.setdefault(r[0], []).append(float(r[-1]) * 1e9)  # per_step, s -> ns
    for i in range(rounds):
        for b in json.load(open(os.path.join(d, f"{side}-reader-{i}.json")))["benchmarks"]:
            rows.setdefault(b["name"] + " MB/s", []).append(b["bytes_per_second"] / 1e6)
    return rows
b, a = load("before"), load("after")
print(f"{'benchmark':58s} {'before':>10s} {'after':>10s} {'ratio':>7s}")
for name in b:
    if name in a:
        mb, ma = statistics.median(b[name]), statistics.median(a[name])
        print(f"{name:58s} {mb:10.4f} {ma:10.4f} {ma / mb:7.3f}")
PY
if [[ -d $records ]]; then
  differ=0 checked=0
  for f in "$records"/*; do
    [[ $f == *README* ]] && continue
    for rule in auto one; do
      for side in before after; do
        dir=${!side}
        "$dir/cli/structnum" spectrum "$f" --substeps "$rule" --damping 0.02,0.05,0.1,0.3 \
          --format json --out "$out/$side.json" --force 2>/dev/null || echo "refused" >"$out/$side.json"
      done
      checked=$((checked + 1))
      cmp -s "$out/before.json" "$out/after.json" || { differ=$((differ + 1)); echo "differ: $f $rule"; }
    done
  done
  echo "bits: $checked spectra of the tool compared, $differ differ"
else
  echo "bits: $records is absent, not compared"
fi
