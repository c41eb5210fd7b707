#!/usr/bin/env bash
# Builds the fuzz targets of the record readers, of the tool's list and file parsers, of record
# processing and of the target and suite files (Clang, libFuzzer, ASan and UBSan, in a build tree
# of their own) and runs each for SECONDS seconds (default 5), seeded from the real records beside
# the project. The corpus grows in a temporary folder, removed afterwards; an input that
# fails is kept under BUILD/fuzz-artifacts/. An allocation beyond the limits fails the run.
#   tests/fuzz/run.sh [SECONDS]      (STRUCTNUM_FUZZ_BUILD: the build tree, default build-fuzz)
set -euo pipefail
seconds=${1:-5}
cd "$(dirname "$0")/../.."
build=${STRUCTNUM_FUZZ_BUILD:-build-fuzz}
records=$(cd .. && pwd)/shared/data/records
test -d "$records" || { echo "the records $records are missing" >&2; exit 2; }
readers=(at2 smc two_column one_column detect knet cosmos dmg esm file parsers processing targets)

# A build tree already configured with STRUCTNUM_BUILD_FUZZ (as continuous integration's sanitizer
# build, which also runs the suite) is used as it is; otherwise one of the libraries and the fuzz
# targets alone is configured.
if ! grep -qx 'STRUCTNUM_BUILD_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTRUCTNUM_BUILD_FUZZ=ON -DSTRUCTNUM_BUILD_TESTS=OFF -DSTRUCTNUM_BUILD_CLI=OFF \
    -DSTRUCTNUM_BUILD_EXAMPLES=OFF -DSTRUCTNUM_INSTALL=OFF >/dev/null
fi
cmake --build "$build" -j "${STRUCTNUM_JOBS:-6}" --target "${readers[@]/#/fuzz_}"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Seeds: the records themselves, and short ones cut from them, whose counts fit.
mkdir "$tmp/seeds"
find "$records" -type f ! -name README.md -exec cp {} "$tmp/seeds/" \;
for f in "$records"/*.AT2; do
  n=$(sed -n 5,6p "$f" | wc -w)
  { head -3 "$f"; echo "NPTS=  $n, DT=   .0100 SEC,"; sed -n 5,6p "$f"; } >"$tmp/seeds/short-$(basename "$f")"
done
for f in "$records"/*.smc; do
  sed -n '1,38p' "$f" | sed '13s/^ *[0-9]*/        10/' >"$tmp/seeds/short-$(basename "$f")"
done
head -20 "$records/elcentro_chopra_appendix6.csv" >"$tmp/seeds/short-two-column.csv"
printf '0.01,0.02;0.05 1e-1\t+2\n' >"$tmp/seeds/list.txt"
printf '\xef\xbb\xbfperiod_s,psa\r\n# note\r\n0.1,1\r\n0.2,2\r\n' >"$tmp/seeds/periods.csv"
printf '# description: a table\n# damping: 0.05\nperiod,psa [m/s2],unit\n0,3,\n0.1,9.8,m/s2\n1,0.5,g\n' >"$tmp/seeds/target.csv"
printf 'rank,file_1,file_2,scale_factor\n1,"a,b.AT2",c.AT2,1.5\n2,d.AT2,,2e0\n' >"$tmp/seeds/suite.csv"
sed -n 5,8p "$records/RSN6_IMPVALL.I_I-ELC180.AT2" | tr -s ' ' '\n' | sed '/^$/d' >"$tmp/seeds/one-column.txt"

mkdir -p "$build/fuzz-artifacts"
for reader in "${readers[@]}"; do
  echo "== fuzz_$reader, $seconds s"
  mkdir "$tmp/$reader"
  "$build/tests/fuzz/fuzz_$reader" "$tmp/$reader" "$tmp/seeds" -max_total_time="$seconds" \
    -max_len=8192 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$reader-" 2>"$tmp/$reader.log" || {
    tail -60 "$tmp/$reader.log" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|INFO: Seed|DONE" "$tmp/$reader.log" || true
done
