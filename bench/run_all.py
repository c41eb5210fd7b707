#!/usr/bin/env python3
"""Every figure of bench/README.md from one run of the benchmarks, printed as the README's text.

    bench/run_all.py [BUILD] [--rounds N] [--cpu N] [--only KEY,...] [--write]

BUILD is a build tree configured with -DSTRUCTNUM_BUILD_BENCH=ON (default build/). The
single-core benchmarks run pinned to one CPU (--cpu, default the last), the entries one after the
other in every round (--rounds, default 3), so that each sees the machine as the others do, and
each figure is the median over the rounds; the whole-machine entries run once, after the rounds.
The output starts with the processor, the cores and the load average before and after; --write
puts it into bench/README.md between the lines `<!-- run_all.py begin -->` and
`<!-- run_all.py end -->`, so that no figure there is one this script did not print.

The table ENTRIES drives it: one Entry per cell, a program of the build tree with its arguments
and a function that makes the README's lines from the medians. A new benchmark is one more entry.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable

BENCH_DIR = Path(__file__).resolve().parent
README = BENCH_DIR / "README.md"
BEGIN, END = "<!-- run_all.py begin -->", "<!-- run_all.py end -->"


class Results:
    """The medians of every entry's figures: results[key][benchmark][counter]."""

    def __init__(self):
        self.samples = {}

    def add(self, key, name, values):
        bench = self.samples.setdefault(key, {}).setdefault(name, {})
        for counter, value in values.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                bench.setdefault(counter, []).append(float(value))

    def get(self, key, name, counter):
        try:
            return statistics.median(self.samples[key][name][counter])
        except KeyError:
            return None

    def spread(self, key, name, counter):
        values = self.samples.get(key, {}).get(name, {}).get(counter, [])
        return (min(values), max(values)) if values else (None, None)


@dataclass
class Entry:
    key: str  # a short name, for --only
    command: list  # the program (relative to the build tree) and its arguments
    report: Callable  # (Results) -> list of the README's lines
    pinned: bool = True  # run on the one CPU (taskset), else on the whole machine
    repeat: bool = True  # run every round, else once after the rounds
    kind: str = "gbench"  # "gbench": Google Benchmark's JSON; "json": one JSON object a line
    timeout: int = 1800


def fmt(value, digits=3):
    if value is None:
        return "—"
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 100:
        return f"{value:,.0f}"
    return f"{value:.{digits}g}"


# ---------------------------------------------------------------------------------------------
# The entries. Each report reads the medians of its own key (and may read another's, named).

SPECTRUM_SIZES = ["freqs:100/samples:4000", "freqs:111/samples:4000", "freqs:100/samples:20000"]


def report_plain(r):
    lines = [
        "**The baseline** (`spectrum_bench`, `BM_AgainstPlainLoop`): PSA at 5 % over a synthetic "
        "record, log-spaced frequencies from 0.05 to 100 Hz, one sub-step, ns per oscillator step; "
        "the plain loop (`bench/plain_loop.cpp`, -O2, the same recurrence with the platform's exp, "
        "sin and cos), the exported `SPECFR` on this processor's best lane path and the scalar "
        "reference, timed one after the other in every iteration. Every × in this file is "
        "against the plain loop of the same run.",
        "",
        "| frequencies × samples | plain -O2 loop | `SPECFR` | plain / `SPECFR` | scalar reference "
        "| largest relative difference plain / `SPECFR` |",
        "|---|---|---|---|---|---|",
    ]
    for size in SPECTRUM_SIZES:
        name = f"BM_AgainstPlainLoop/{size}"
        f, n = (part.split(":")[1] for part in size.split("/"))
        lines.append(
            f"| {int(f):,} × {int(n):,} | {fmt(r.get('plain', name, 'plain'))} ns "
            f"| {fmt(r.get('plain', name, 'specfr'))} ns "
            f"| {fmt(r.get('plain', name, 'plain_over_specfr'))}× "
            f"| {fmt(r.get('plain', name, 'reference'))} ns "
            f"| {fmt(r.get('plain', name, 'max_rel_diff'), 2)} |")
    return lines


LANE_PATHS = [("BM_LanesAvx512", "AVX-512"), ("BM_LanesAvx2", "AVX2"),
              ("BM_LanesSse2", "two lanes (SSE2)"), ("BM_LanesPortable", "portable"),
              ("BM_Specfr", "exported `SPECFR` (C entry)")]


def report_lanes(r):
    plain = r.get("plain", "BM_AgainstPlainLoop/freqs:100/samples:4000", "plain")
    lines = [
        "**Lane paths** (`spectrum_bench`, 100 frequencies × 4,000 samples, PSA, `per_step`):",
        "",
        "| path | ns per step | × the plain loop |",
        "|---|---|---|",
    ]
    for bench, label in LANE_PATHS:
        t = r.get("lanes", f"{bench}/freqs:100/samples:4000", "per_step")
        t = t * 1e9 if t is not None else None
        ratio = plain / t if plain and t else None
        lines.append(f"| {label} | {fmt(t)} | {fmt(ratio)}× |")
    return lines


SUBSTEP_CASES = [("periods:0/samples:4000/avx2:0", "111 standard periods", "best (AVX-512)", 1.75),
                 ("periods:1/samples:4000/avx2:0", "100 log-spaced 0.01–20 s", "best (AVX-512)", 2.5),
                 ("periods:0/samples:4000/avx2:1", "111 standard periods", "AVX2", 1.75),
                 ("periods:1/samples:4000/avx2:1", "100 log-spaced 0.01–20 s", "AVX2", 2.5)]


def report_substeps(r):
    lines = [
        "**Automatic sub-steps against one** (`spectrum_bench`, `BM_SubStepCost`: the C++ API's "
        "spectrum, all five quantities, 5 %, 4,000 samples at 0.01 s, with `SubSteps::one` and "
        "`SubSteps::automatic` in turn; `work` is the sub-steps the automatic rule takes per "
        "record step over the one rule's, the least the ratio could be):",
        "",
        "| periods | lane path | one sub-step | automatic | automatic / one | work | goal |",
        "|---|---|---|---|---|---|---|",
    ]
    for case, periods, path, goal in SUBSTEP_CASES:
        name = f"BM_SubStepCost/{case}"
        ratio = r.get("substeps", name, "auto_over_one")
        verdict = "—" if ratio is None else ("reached" if ratio <= goal else "not reached")
        lines.append(
            f"| {periods} | {path} | {fmt(r.get('substeps', name, 'one_ms'))} ms "
            f"| {fmt(r.get('substeps', name, 'auto_ms'))} ms | {fmt(ratio)}× "
            f"| {fmt(r.get('substeps', name, 'work'))} | ≤ {goal}×: {verdict} |")
    return lines


def report_bound(r):
    """What the automatic rule's longest chain costs at least: T = 0.01 s at dt = 0.01 s takes 10
    sub-steps per record step, one after the other, each the latency of one vector alone."""
    lines = ["**The recurrence's latency** (`lane_bound_bench`, the lanes' operations with state "
             "and peaks in registers, all three peaks, ns per sub-step of one vector, that is "
             "`per_step` times its lanes):", "",
             "| path | 1 vector (the latency) | 8 vectors, per vector |", "|---|---|---|"]
    def cell(value, width):
        return f"{fmt(value * 1e9 * width)} ns" if value else "not measured"

    for bench, label, width in [("BM_RegisterAvx512", "AVX-512", 8), ("BM_RegisterAvx2", "AVX2", 4)]:
        one = r.get("bound", f"{bench}/vectors:1/all:true", "per_step")
        eight = r.get("bound", f"{bench}/vectors:8/all:true", "per_step")
        lines.append(f"| {label} | {cell(one, width)} | {cell(eight, width)} |")
    one = r.get("bound", "BM_RegisterAvx512/vectors:1/all:true", "per_step")
    spectrum = r.get("substeps", "BM_SubStepCost/periods:0/samples:4000/avx2:0", "one_ms")
    if one and spectrum:
        chain = 10 * 3999 * one * 8 * 1e3  # ms
        lines += ["", f"The oscillator of T = 0.01 s alone, 10 × 3,999 sub-steps one after the "
                  f"other on that latency, takes at least {fmt(chain)} ms: "
                  f"{fmt(chain / spectrum)}× the one-sub-step spectrum of the 111 periods on "
                  f"AVX-512 above, however the other oscillators are packed around it."]
    return lines


def report_api(r):
    lines = ["**The C++ API** (`batch_bench`, `BM_ApiSpectrum`: one record, all five quantities, "
             "on the calling thread; time per record):", "",
             "| frequencies × samples | sub-steps | time |", "|---|---|---|"]
    for name, label in [("BM_ApiSpectrum/freqs:100/samples:4000/auto:0", "100 × 4,000 | one"),
                        ("BM_ApiSpectrum/freqs:100/samples:4000/auto:1", "100 × 4,000 | automatic"),
                        ("BM_ApiSpectrum/freqs:111/samples:4000/auto:1", "111 × 4,000 | automatic")]:
        t = r.get("api", name, "real_time_s")
        lines.append(f"| {label} | {fmt(t * 1e3 if t is not None else None)} ms |")
    return lines


def report_readers(r):
    lines = ["**Readers** (`reader_bench`, one core, text per second; MB = 10⁶ bytes):", "",
             "| file | 10⁶ samples | 10⁷ samples |", "|---|---|---|"]
    for fmt_name, bench in [(".AT2", "BM_ReadAt2"), (".smc", "BM_ReadSmc")]:
        cells = []
        for n in ("1000000", "10000000"):
            v = r.get("readers", f"{bench}/samples:{n}", "bytes_per_second")
            cells.append(f"{fmt(v / 1e6 if v else None)} MB/s")
        lines.append(f"| `{fmt_name}` | {cells[0]} | {cells[1]} |")
    return lines


def report_database(r):
    g = lambda c: r.get("database", "database_job", c)
    components, threads = g("components"), g("threads")
    if components is None:
        return ["**The database job**: not run."]
    share = components / 64000.0
    size = "the whole NGA-West2-sized job" if share >= 1 else f"{share:.3g} of the NGA-West2-sized job"
    return [
        f"**The database job** (`database_job`, run once after the rounds on every core): "
        f"{size}, {components:,.0f} generated components ({g('mean_samples'):,.0f} samples each "
        f"on average, time steps of 0.005–0.02 s, 20–100 s long) × 11 dampings × the 111 standard "
        f"periods, automatic sub-steps, on {threads:.0f} threads: {fmt(g('wall_s'))} s wall time, "
        f"{fmt(g('records_per_s'))} records per second. Its first {g('first_batch'):,.0f} "
        f"components on one thread in the same run: {fmt(g('first_batch_one_thread_s'))} s "
        f"({fmt(g('one_thread_records_per_s'))} records per second), against "
        f"{fmt(g('first_batch_all_threads_s'))} s on {threads:.0f}: per-core efficiency "
        f"{fmt(g('efficiency'))}."]


ENTRIES = [
    Entry("plain", ["bench/spectrum_bench", "--benchmark_filter=BM_AgainstPlainLoop",
                    "--benchmark_min_time=0.5"], report_plain),
    Entry("lanes", ["bench/spectrum_bench",
                    "--benchmark_filter=BM_(Lanes[A-Za-z0-9]+|Specfr)/freqs:100/samples:4000$",
                    "--benchmark_min_time=0.3"], report_lanes),
    Entry("substeps", ["bench/spectrum_bench", "--benchmark_filter=BM_SubStepCost",
                       "--benchmark_min_time=0.5"], report_substeps),
    Entry("bound", ["bench/lane_bound_bench",
                    "--benchmark_filter=BM_Register(Avx512|Avx2)/vectors:(1|8)/all:true",
                    "--benchmark_min_time=0.2"], report_bound),
    Entry("api", ["bench/batch_bench", "--benchmark_filter=BM_ApiSpectrum",
                  "--benchmark_min_time=0.3"], report_api),
    Entry("readers", ["bench/reader_bench", "--benchmark_filter=BM_Read"], report_readers),
    Entry("database", ["bench/database_job", "64000", "1"], report_database, pinned=False,
          repeat=False, kind="json", timeout=3600),
]

# ---------------------------------------------------------------------------------------------


def processor():
    """The model name with its cpu family and model numbers, and the vector extensions."""
    fields, flags = {}, set()
    try:
        for line in open("/proc/cpuinfo"):
            key, _, value = line.partition(":")
            key = key.strip()
            if key in ("model name", "cpu family", "model") and key not in fields:
                fields[key] = value.strip()
            elif key == "flags":
                flags = set(value.split())
    except OSError:
        pass
    model = fields.get("model name", "unknown processor")
    if "cpu family" in fields:
        model += f" (cpu family {fields['cpu family']}, model {fields.get('model', '?')})"
    vector = [name for name, flag in [("AVX-512", "avx512f"), ("AVX2", "avx2")] if flag in flags]
    return model, vector


def load_average():
    try:
        return " ".join(open("/proc/loadavg").read().split()[:3])
    except OSError:
        return "unknown"


def run(entry, build, cpu, results):
    command = [str(build / entry.command[0])] + entry.command[1:]
    if entry.kind == "gbench":
        command.append("--benchmark_format=json")
    if entry.pinned:
        command = ["taskset", "-c", str(cpu)] + command
    done = subprocess.run(command, capture_output=True, text=True, timeout=entry.timeout)
    if done.returncode != 0:
        print(f"{entry.key}: {' '.join(command)} failed: {done.stderr.strip()[-400:]}",
              file=sys.stderr)
        return
    if entry.kind == "gbench":
        for b in json.loads(done.stdout)["benchmarks"]:
            if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred"):
                scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
                b["real_time_s"] = b["real_time"] * scale
                results.add(entry.key, b["name"], b)
    else:
        for line in done.stdout.splitlines():
            if line.startswith("{"):
                results.add(entry.key, Path(entry.command[0]).name, json.loads(line))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=(os.cpu_count() or 1) - 1)
    parser.add_argument("--only", default="", help="comma-separated entry keys")
    parser.add_argument("--write", action="store_true", help="update bench/README.md")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    only = set(filter(None, args.only.split(",")))
    entries = [e for e in ENTRIES if not only or e.key in only]

    model, vector = processor()
    cores = os.cpu_count()
    before = load_average()
    results = Results()
    for _ in range(args.rounds):
        for entry in entries:
            if entry.repeat:
                run(entry, build, args.cpu, results)
    for entry in entries:
        if not entry.repeat:
            run(entry, build, args.cpu, results)
    after = load_average()

    commit = subprocess.run(["git", "-C", str(BENCH_DIR), "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    lines = [
        f"Processor: {model}, {', '.join(vector) or 'no AVX2'}, {cores} logical cores; load "
        f"average {before} before the run and {after} after (other work on the machine). The "
        f"single-core entries pinned to CPU {args.cpu}, {args.rounds} rounds of every entry in "
        f"turn, medians; tree {commit or 'unknown'}, `bench/run_all.py`.",
        ""]
    for entry in entries:
        lines += entry.report(results) + [""]
    text = "\n".join(lines).rstrip() + "\n"
    print(text)
    if args.write:
        readme = README.read_text()
        start, end = readme.index(BEGIN) + len(BEGIN), readme.index(END)
        README.write_text(readme[:start] + "\n" + text + readme[end:])


if __name__ == "__main__":
    main()
