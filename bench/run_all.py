#!/usr/bin/env python3
"""Every figure of bench/README.md from one run of the benchmarks, printed as the README's text.

    bench/run_all.py [BUILD] [--rounds N] [--cpu N] [--only KEY,...] [--quick] [--write]
                     [--python PYTHON] [--gmspy DIR] [--reqpy DIR] [--pykooh DIR]

BUILD is a build tree configured with -DSTRUCTNUM_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
(default build/); the Python scripts run by PYTHON (default Debian's /usr/bin/python3, which has
numpy, scipy and numba) with the package of that tree (PYTHONPATH=BUILD/python). The single-core
entries run pinned to one CPU (--cpu, default the last), the repeated ones one after the other in
every round (--rounds, default 3), so that each sees the machine as the others do, and each
figure is the median over the rounds; the others (the whole machine's, and the scripts that run
their own rounds) run once, after the rounds. The output starts with the processor, the cores and
the load average before and after.

--write puts the output into bench/README.md: the entries of no section between the lines
`<!-- run_all.py begin -->` and `<!-- run_all.py end -->`, those of section S between
`<!-- run_all.py begin S -->` and `<!-- run_all.py end S -->`, so that no figure there is one
this script did not print. It writes only a whole run: not with --only or --quick, which are for
trying (--quick: one round, shorter times and smaller sizes).

The programs compared with come from outside the tree and are looked for under /tmp (a checkout
of gmspy, one of REQPY holding reqpy_M, one of pykooh holding src/pykooh), or named by --gmspy,
--reqpy, --pykooh; an entry whose peer is absent is not run and says so in its lines.

The table ENTRIES drives it: one Entry per cell, a program of the build tree (or a script of
bench/) with its arguments and a function of run_all_reports.py that makes the README's lines
from the medians. A new benchmark is one more entry.
"""
import argparse
import glob
import json
import os
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Optional

import run_all_reports as rep

BENCH_DIR = Path(__file__).resolve().parent
README = BENCH_DIR / "README.md"


def markers(section):
    suffix = f" {section}" if section else ""
    return f"<!-- run_all.py begin{suffix} -->", f"<!-- run_all.py end{suffix} -->"


class Results:
    """The medians of every entry's figures, results[key][name][counter], its words (the text
    values of the JSON lines, the last one kept) and why an entry was not run."""

    def __init__(self):
        self.samples = {}
        self.words = {}
        self.notes = {}

    def add(self, key, name, values):
        bench = self.samples.setdefault(key, {}).setdefault(name, {})
        for counter, value in values.items():
            if isinstance(value, bool):
                continue
            if isinstance(value, (int, float)):
                bench.setdefault(counter, []).append(float(value))
            elif isinstance(value, str):
                self.words.setdefault(key, {}).setdefault(name, {})[counter] = value

    def get(self, key, name, counter):
        try:
            return statistics.median(self.samples[key][name][counter])
        except KeyError:
            return None

    def word(self, key, name, counter):
        return self.words.get(key, {}).get(name, {}).get(counter)

    def names(self, key):
        return list(self.samples.get(key, {}))

    def spread(self, key, name, counter):
        values = self.samples.get(key, {}).get(name, {}).get(counter, [])
        return (min(values), max(values)) if values else (None, None)

    def note(self, key):
        """Why the entry of this key gave no figures (None when it ran)."""
        return self.notes.get(key)


@dataclass
class Entry:
    key: str  # a short name, for --only
    command: list  # the program (relative to the build tree, or a script of bench/) and arguments
    report: Callable  # (Results) -> list of the README's lines
    pinned: bool = True  # run on the one CPU (taskset), else on the whole machine
    cpus: str = ""  # or on these CPUs (taskset -c), whatever pinned says
    repeat: bool = True  # run every round, else once after the rounds
    kind: str = "gbench"  # "gbench": Google Benchmark's JSON; "json": one JSON object a line
    timeout: int = 1800
    quick: Optional[list] = None  # the arguments in place of command[1:] under --quick
    section: str = ""  # the README's block the lines go into ("": the first, after the header)
    script: bool = False  # command[0] a Python script of bench/, run with the tree's package


# Where the peers' checkouts are looked for: a glob of a file each holds, and how many folders up
# from it the checkout is.
PEERS = {
    "gmspy": ("/tmp/*gmspy*/gmspy/_const_duct_spec.py", 2),
    "reqpy": ("/tmp/*/reqpy_M*", 1),
    "pykooh": ("/tmp/*/src/pykooh/smooth_numba.py", 3),
}

GBENCH_QUICK = ["--benchmark_min_time=0.05"]

ENTRIES = [
    Entry("plain", ["bench/spectrum_bench", "--benchmark_filter=BM_AgainstPlainLoop",
                    "--benchmark_min_time=0.5"], rep.report_plain),
    Entry("lanes", ["bench/spectrum_bench",
                    "--benchmark_filter=BM_(Lanes[A-Za-z0-9]+|Specfr)/freqs:100/samples:4000$",
                    "--benchmark_min_time=0.3"], rep.report_lanes),
    Entry("substeps", ["bench/spectrum_bench", "--benchmark_filter=BM_SubStepCost",
                       "--benchmark_min_time=0.5"], rep.report_substeps),
    Entry("bound", ["bench/lane_bound_bench",
                    "--benchmark_filter=BM_Register(Avx512|Avx2)/vectors:(1|8)/all:true",
                    "--benchmark_min_time=0.2"], rep.report_bound),
    Entry("api", ["bench/batch_bench", "--benchmark_filter=BM_ApiSpectrum",
                  "--benchmark_min_time=0.3"], rep.report_api),
    Entry("readers", ["bench/reader_bench", "--benchmark_filter=BM_Read"], rep.report_readers),
    Entry("fourier", ["bench/fourier_bench",
                      "--benchmark_filter=^(transform/|smoothingFast/(0/.*|1/9)$|smoothing"
                      "(Truncated|TruncatedPlain|Table))", "--benchmark_min_time=0.3"], rep.report_fourier, repeat=False,
          section="fourier"),
    Entry("fourier_peers", ["fourier_vs_peers.py", "--json", "--cpu", "{cpu}",
                            "--pykooh", "{pykooh?}"], rep.report_fourier_peers,
          pinned=False, repeat=False, kind="json", script=True, section="fourier",
          quick=["--json", "--cpu", "{cpu}", "--rounds", "2", "--pykooh", "{pykooh?}"]),
    Entry("rotd", ["bench/rotd_bench",
                   "--benchmark_filter=BM_(TwoSpectra|RotD|RotDLanesOnly|RotDBruteForce|"
                   "TwoSpectraRSN8883|RotDRSN8883)/automatic:[01]$",
                   "--benchmark_min_time=0.3"], rep.report_rotd, section="rotd"),
    Entry("rotd_ratio", ["bench/rotd_bench", "--benchmark_filter=BM_RotDPerTwoSpectraRSN8883",
                         "--benchmark_min_time=1"], rep.report_rotd_ratio, section="rotd"),
    Entry("inelastic", ["bench/inelastic_bench",
                        "--benchmark_filter=BM_Search|BM_Spectrum/[01]/1/"],
          rep.report_inelastic, repeat=False, section="inelastic",
          quick=["--benchmark_filter=BM_Search/0|BM_Spectrum/0/1/"]),
    Entry("inelastic_all", ["bench/inelastic_bench", "--benchmark_filter=BM_Spectrum/[01]/0/"],
          rep.report_inelastic_all, pinned=False, repeat=False, section="inelastic",
          quick=["--benchmark_filter=BM_Spectrum/0/0/"]),
    Entry("gmspy", ["inelastic_vs_gmspy.py", "--json", "--gmspy", "{gmspy}"], rep.report_gmspy,
          pinned=False, repeat=False, kind="json", script=True, section="inelastic",
          quick=["--json", "--gmspy", "{gmspy}", "--rounds", "1"]),
    Entry("numba", ["inelastic_vs_newmark_numba.py", "--json"], rep.report_numba, pinned=False,
          repeat=False, kind="json", script=True, section="inelastic",
          quick=["--json", "--repeats", "1"]),
    Entry("processing", ["bench/processing_bench", "--benchmark_min_time=0.3"],
          rep.report_processing, section="processing"),
    Entry("scipy", ["processing_vs_scipy.py", "--json", "--build", "{build}"], rep.report_scipy,
          repeat=False, kind="json", script=True, section="processing",
          quick=["--json", "--build", "{build}", "--rounds", "1", "--repeats", "10"]),
    Entry("index", ["bench/index_bench", "--json"], rep.report_index, pinned=False, repeat=False,
          kind="json", section="index", quick=["--json", "--pairs", "1000"]),
    Entry("index4", ["bench/index_bench", "--json", "--jobs", "4"], rep.report_index4,
          pinned=False, repeat=False, kind="json", section="index", cpus="0-3",
          quick=["--json", "--jobs", "4", "--pairs", "1000"]),
    Entry("reqpy", ["match_vs_reqpy.py", "--json", "--reqpy", "{reqpy}"], rep.report_reqpy,
          repeat=False, kind="json", script=True, section="matching",
          quick=["--json", "--reqpy", "{reqpy}", "--repeats", "1"]),
    Entry("wasm", ["bench/wasm_peer_bench", "--json"], rep.report_wasm, kind="json",
          section="wasm"),
    Entry("database", ["bench/database_job", "64000", "1"], rep.report_database, pinned=False,
          repeat=False, kind="json", timeout=3600, quick=["4000", "1"]),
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


def find_peer(name, given):
    """The checkout of a peer: the folder given, else the first found under /tmp; None if none."""
    if given:
        return given if os.path.isdir(given) else None
    pattern, up = PEERS[name]
    for hit in sorted(glob.glob(pattern)):
        return str(Path(hit).parents[up - 1])
    return None


def arguments(entry, context):
    """The entry's command with its placeholders filled: {cpu}, {build}, {NAME} a peer's checkout
    (the entry not run without it), {NAME?} the same but optional (the argument and the option
    before it left out). Returns (command, None) or (None, why it cannot run)."""
    args = list(entry.quick if context["quick"] and entry.quick is not None else entry.command[1:])
    out = []
    for arg in args:
        if arg.startswith("{") and arg.endswith("}"):
            name = arg[1:-1]
            optional = name.endswith("?")
            name = name.rstrip("?")
            if name in ("cpu", "build"):
                out.append(str(context[name]))
                continue
            value = context["peers"].get(name)
            if value is None:
                if optional:
                    if out and out[-1].startswith("--"):
                        out.pop()
                    continue
                pattern = PEERS[name][0]
                return None, (f"{name} not found (no checkout matching {pattern}, nor "
                              f"--{name} DIR)")
            out.append(value)
        else:
            out.append(arg)
    if entry.script:
        program = [context["python"], str(BENCH_DIR / entry.command[0])]
    else:
        path = context["build"] / entry.command[0]
        if not path.exists():
            return None, f"{entry.command[0]} is not in the build tree (not built here)"
        program = [str(path)]
    return program + out, None


def run(entry, context, results):
    command, why = arguments(entry, context)
    if command is None:
        results.notes[entry.key] = why
        print(f"{entry.key}: not run: {why}", file=sys.stderr)
        return
    if entry.kind == "gbench":
        command += (GBENCH_QUICK if context["quick"] else []) + ["--benchmark_format=json"]
    if entry.cpus or entry.pinned:
        command = ["taskset", "-c", entry.cpus or str(context["cpu"])] + command
    env = dict(os.environ)
    if entry.script:
        python = str(context["build"] / "python")
        env["PYTHONPATH"] = python + os.pathsep + env["PYTHONPATH"] if env.get("PYTHONPATH") \
            else python
    start = time.monotonic()
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=entry.timeout,
                              env=env, cwd=BENCH_DIR.parent)
    except subprocess.TimeoutExpired:
        results.notes.setdefault(entry.key, f"timed out after {entry.timeout} s")
        print(f"{entry.key}: {' '.join(command)} timed out", file=sys.stderr)
        return
    print(f"{entry.key}: {time.monotonic() - start:.1f} s", file=sys.stderr, flush=True)
    if done.returncode != 0:
        results.notes.setdefault(entry.key, f"failed (exit {done.returncode})")
        print(f"{entry.key}: {' '.join(command)} failed: {done.stderr.strip()[-600:]}",
              file=sys.stderr)
        return
    if entry.kind == "gbench":
        for b in json.loads(done.stdout)["benchmarks"]:
            if b.get("error_occurred"):
                results.notes.setdefault(entry.key, b.get("error_message", "skipped"))
            elif b.get("run_type", "iteration") == "iteration":
                scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
                b["real_time_s"] = b["real_time"] * scale
                b["cpu_time_s"] = b["cpu_time"] * scale
                results.add(entry.key, b["name"], b)
    else:
        for line in done.stdout.splitlines():
            if line.startswith("{"):
                values = json.loads(line)
                results.add(entry.key, values.get("name", Path(entry.command[0]).name), values)


def header(model, vector, cores, before, after, args, commit):
    rounds = "1 round (--quick)" if args.quick else f"{args.rounds} rounds"
    return [
        f"Processor: {model}, {', '.join(vector) or 'no AVX2'}, {cores} logical cores; load "
        f"average {before} before the run and {after} after (other work on the machine). The "
        f"single-core entries pinned to CPU {args.cpu}, {rounds} of the repeated entries in "
        f"turn, medians; the others once after the rounds; tree {commit or 'unknown'}, "
        f"`bench/run_all.py`.",
        ""]


def write(texts):
    """Each section's text into its block of bench/README.md; every block must be there."""
    readme = README.read_text()
    for section, text in texts.items():
        begin, end = markers(section)
        if begin not in readme or end not in readme:
            sys.exit(f"bench/README.md has no block {begin} ... {end}")
        start, stop = readme.index(begin) + len(begin), readme.index(end)
        readme = readme[:start] + "\n" + text + readme[stop:]
    README.write_text(readme)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=(os.cpu_count() or 1) - 1)
    parser.add_argument("--only", default="", help="comma-separated entry keys")
    parser.add_argument("--quick", action="store_true",
                        help="one round, shorter times, smaller sizes: for trying")
    parser.add_argument("--write", action="store_true", help="update bench/README.md")
    parser.add_argument("--python", default="/usr/bin/python3")
    for peer in PEERS:
        parser.add_argument(f"--{peer}", default="", help=f"a checkout of {peer}")
    args = parser.parse_args()
    if args.write and (args.only or args.quick):
        parser.error("--write takes a whole run: not with --only or --quick")
    if args.quick:
        args.rounds = 1
    build = Path(args.build).resolve()
    only = set(filter(None, args.only.split(",")))
    unknown = only - {e.key for e in ENTRIES}
    if unknown:
        parser.error(f"no entries {', '.join(sorted(unknown))}")
    entries = [e for e in ENTRIES if not only or e.key in only]
    context = {"build": build, "cpu": args.cpu, "quick": args.quick, "python": args.python,
               "peers": {p: find_peer(p, getattr(args, p)) for p in PEERS}}

    model, vector = processor()
    cores = os.cpu_count()
    before = load_average()
    results = Results()
    for _ in range(args.rounds):
        for entry in entries:
            if entry.repeat:
                run(entry, context, results)
    for entry in entries:
        if not entry.repeat:
            run(entry, context, results)
    after = load_average()

    commit = subprocess.run(["git", "-C", str(BENCH_DIR), "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    sections = {"": header(model, vector, cores, before, after, args, commit)}
    for entry in entries:
        lines = sections.setdefault(entry.section, [])
        if not lines and entry.section:
            lines += ["From the run of the Figures above (its processor, cores and load).", ""]
        report = entry.report(results)
        if report:
            lines += report + [""]
    texts = {s: "\n".join(lines).rstrip() + "\n" for s, lines in sections.items()}
    for section, text in texts.items():
        if section:
            print(f"--- {section}")
        print(text)
    if args.write:
        write(texts)


if __name__ == "__main__":
    main()
