"""The lines of bench/README.md that bench/run_all.py writes: one function an entry, each making
its lines from the medians of the run (run_all.Results), reading its own entry's key and, where it
says so, another's. Nothing here measures; a figure that is missing prints as "—"."""


def fmt(value, digits=3):
    if value is None:
        return "—"
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 100:
        return f"{value:,.0f}"
    return f"{value:.{digits}g}"


def cell(value, unit="ms", digits=3):
    """A figure with its unit, or a dash alone where it was not measured."""
    return "—" if value is None else f"{fmt(value, digits)} {unit}"


def times(value):
    """A ratio with its ×, or a dash where either side was not measured."""
    return "—" if value is None else f"{fmt(value)}×"


def ratio(a, b):
    return a / b if a is not None and b else None


def not_run(r, key, what):
    """The line of an entry that gave no figures, or None when it ran."""
    why = r.note(key)
    return f"**{what}**: not run here: {why}." if why else None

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




# ---------------------------------------------------------------------------------------------
# The Fourier transform and the smoothing.

TRANSFORM_SIZES = [20000, 4096, 16384, 65536, 1 << 20, 36000, 65537]


def report_fourier(r):
    """fourier_bench: the transform at several lengths, the smoothing on the two grids."""
    missing = not_run(r, "fourier", "The transform and the smoothing in C++")
    if missing:
        return [missing]
    lines = ["**The transform in C++** (`fourier_bench`, `transform`: the real transform of n "
             "samples on the calling thread):", "",
             "| n | " + " | ".join(f"{n:,}" for n in TRANSFORM_SIZES) + " |",
             "|---|" + "---|" * len(TRANSFORM_SIZES),
             "| time | " + " | ".join(
                 f"{cell(ms(r.get('fourier', f'transform/{n}', 'real_time_s')))}"
                 for n in TRANSFORM_SIZES) + " |", ""]
    lines += ["**Konno-Ohmachi smoothing in C++** (`fourier_bench`, b = 40, of the 20,000-sample "
              "record's spectrum; `smoothingFast/G/K` with the tolerance 10^-K (0: none), "
              "`smoothingTruncated` the library's truncated window (window = 3), "
              "`smoothingTruncatedPlain` that window as the compiled peers evaluate it, a plain "
              "-O2 loop with the platform's log10 and sin; `smoothingTable` the per-spectrum "
              "table alone):", "",
              "| outputs | tolerance 1e-9 | none | 1e-12 | 1e-6 | 1e-3 | truncated (library) "
              "| truncated (plain loop) | plain loop / 1e-9 | terms per output at 1e-9 "
              "| largest relative difference at 1e-9 |",
              "|---|---|---|---|---|---|---|---|---|---|---|"]
    for grid, label in ((0, "the grid"), (1, "every frequency")):
        t = {k: ms(r.get("fourier", f"smoothingFast/{grid}/{k}", "real_time_s"))
             for k in (9, 0, 12, 6, 3)}
        outputs = r.get("fourier", f"smoothingFast/{grid}/9", "outputs")
        truncated = ms(r.get("fourier", f"smoothingTruncated/{grid}", "real_time_s"))
        plain = ms(r.get("fourier", f"smoothingTruncatedPlain/{grid}", "real_time_s"))
        lines.append(
            f"| {fmt(outputs)} ({label}) | {cell(t[9])} | {cell(t[0])} | {cell(t[12])} "
            f"| {cell(t[6])} | {cell(t[3])} | {cell(truncated)} | {cell(plain)} "
            f"| {times(ratio(plain, t[9]))} "
            f"| {fmt(r.get('fourier', f'smoothingFast/{grid}/9', 'summed_per_output'))} "
            f"| {fmt(r.get('fourier', f'smoothingFast/{grid}/9', 'max_rel_diff'), 2)} |")
    table = ms(r.get("fourier", "smoothingTable", "real_time_s"))
    if table is not None:
        lines += ["", f"The per-spectrum table alone: {fmt(table)} ms."]
    return lines


def ms(seconds):
    return seconds * 1e3 if seconds is not None else None


def report_fourier_peers(r):
    """fourier_vs_peers.py: the transform beside numpy, the smoothing beside pykooh."""
    missing = not_run(r, "fourier_peers", "The transform and the smoothing beside numpy")
    if missing:
        return [missing]
    g = lambda name: ms(r.get("fourier_peers", name, "median_s"))
    summary = lambda c: r.word("fourier_peers", "summary", c)
    lines = [f"**The transform beside numpy** (`bench/fourier_vs_peers.py`, through Python, one "
             f"pinned core, numpy {summary('numpy') or '?'}, medians of shuffled rounds): "
             f"`structnum.fourier_spectrum` (the amplitudes |X_k| dt) against "
             f"`np.abs(np.fft.rfft(a)) * dt`, the same values, and `np.fft.rfft` alone; goal: "
             f"at least as fast as numpy's:", "",
             "| n | structnum | numpy abs(rfft)·dt | numpy rfft | abs(rfft)·dt / structnum "
             "| rfft / structnum | goal | largest difference (of the largest amplitude) |",
             "|---|---|---|---|---|---|---|---|"]
    for n in TRANSFORM_SIZES:
        ours = g(f"fft {n} structnum.fourier_spectrum")
        same = g(f"fft {n} numpy abs(rfft) dt")
        bare = g(f"fft {n} numpy rfft")
        verdict = "—" if ours is None or same is None else (
            "reached" if ours <= same else "not reached")
        lines.append(f"| {n:,} | {cell(ours)} | {cell(same)} | {cell(bare)} "
                     f"| {times(ratio(same, ours))} | {times(ratio(bare, ours))} | {verdict} "
                     f"| {fmt(r.get('fourier_peers', f'fft {n} diff', 'worst'), 2)} |")
    pykooh = any(name.startswith("ko 100 pykooh") for name in r.names("fourier_peers"))
    lines += ["", "**Smoothing beside pykooh** (the same script, b = 40 of the 20,000-sample "
              "record's spectrum; \"first\": a spectrum smoothed for the first time, its table "
              "made then; \"repeated\": the table found kept"
              + ("" if pykooh else "; pykooh not run here: "
                 + (r.word("fourier_peers", "summary", "pykooh") or "no checkout given")) + "):",
              "", "| outputs | structnum 1e-9 first | 1e-9 repeated | window=3 first "
              "| window=3 repeated | pykooh simplified | pykooh full "
              "| pykooh simplified / structnum 1e-9, first; repeated | goal (first; repeated) |",
              "|---|---|---|---|---|---|---|---|---|"]
    for grid, label in (("100", "100"), ("all", "every frequency")):
        first = g(f"ko {grid} structnum 1e-9 first")
        repeated = g(f"ko {grid} structnum 1e-9 repeated")
        simplified = g(f"ko {grid} pykooh simplified")

        def verdict(ours):
            if ours is None or simplified is None:
                return "—"
            return "reached" if ours <= simplified else "not reached"

        lines.append(
            f"| {label} | {cell(first)} | {cell(repeated)} "
            f"| {cell(g(f'ko {grid} structnum window=3 first'))} "
            f"| {cell(g(f'ko {grid} structnum window=3 repeated'))} | {cell(simplified)} "
            f"| {cell(g(f'ko {grid} pykooh full'))} "
            f"| {times(ratio(simplified, first))}; {times(ratio(simplified, repeated))} "
            f"| {verdict(first)}; {verdict(repeated)} |")
    return lines


# ---------------------------------------------------------------------------------------------
# Rotated spectra.

def report_rotd(r):
    missing = not_run(r, "rotd", "Rotated spectra")
    lines = ["**Rotated spectra** (`rotd_bench`: RotD00/50/100 over 180 angles, the 111 standard "
             "periods, 5 %, one pair on the calling thread; the synthetic pair 20,000 samples at "
             "0.01 s, RSN8883 16,396 at 0.005 s):", "",
             "| pair | sub-steps | two spectra | RotD | RotD / two spectra | brute force "
             "| history lanes alone | points raising a peak |",
             "|---|---|---|---|---|---|---|---|"]
    for pair, suffix in (("synthetic", ""), ("RSN8883", "RSN8883")):
        for auto, rule in ((1, "automatic"), (0, "one")):
            two = ms(r.get("rotd", f"BM_TwoSpectra{suffix}/automatic:{auto}", "real_time_s"))
            rotd = ms(r.get("rotd", f"BM_RotD{suffix}/automatic:{auto}", "real_time_s"))
            brute = ms(r.get("rotd", f"BM_RotDBruteForce/automatic:{auto}", "real_time_s")) \
                if not suffix else None
            lanes = ms(r.get("rotd", f"BM_RotDLanesOnly/automatic:{auto}", "real_time_s")) \
                if not suffix else None
            raising = r.get("rotd", f"BM_RotD{'LanesOnly' if not suffix else suffix}"
                            f"/automatic:{auto}", "raising_points")
            lines.append(f"| {pair} | {rule} | {fmt(two)} ms | {fmt(rotd)} ms "
                         f"| {times(ratio(rotd, two))} | {cell(brute)} | {cell(lanes)} "
                         f"| {fmt(raising)} |")
    if missing:
        lines += ["", missing]
    return lines


def report_rotd_ratio(r):
    missing = not_run(r, "rotd_ratio", "RotD over its two spectra, RSN8883")
    if missing:
        return [missing]
    lines = ["**RotD over its two spectra, RSN8883** (`rotd_bench`, "
             "`BM_RotDPerTwoSpectraRSN8883`: RotD of the pair and its two components' "
             "`spectrum()` timed in turn in every iteration, the order alternating; the ratio of "
             "their medians):", "",
             "| periods | sub-steps | RotD | two spectra | RotD / two spectra | goal |",
             "|---|---|---|---|---|---|"]
    for log100, periods in ((0, "111 standard"), (1, "100 log-spaced 0.01–20 s")):
        for auto, rule, goal in ((1, "automatic", 1.5), (0, "one", 2.5)):
            name = f"BM_RotDPerTwoSpectraRSN8883/automatic:{auto}/log100:{log100}/manual_time"
            q = r.get("rotd_ratio", name, "ratio")
            verdict = "—" if q is None else ("reached" if q <= goal else "not reached")
            lines.append(f"| {periods} | {rule} | {fmt(r.get('rotd_ratio', name, 'rotd_ms'))} ms "
                         f"| {fmt(r.get('rotd_ratio', name, 'two_spectra_ms'))} ms "
                         f"| {times(q)} | ≤ {goal}×: {verdict} |")
    return lines


# ---------------------------------------------------------------------------------------------
# Inelastic spectra.

def inelastic_name(integrator, threads_arg):
    return f"BM_Spectrum/{integrator}/{threads_arg}/iterations:1/repeats:3/real_time"


def report_inelastic(r):
    missing = not_run(r, "inelastic", "Inelastic spectra in C++")
    if missing:
        return [missing]
    all_threads = r.word("inelastic_all", inelastic_name(0, 0), "label") or ""
    threads = all_threads.split(", ")[-1] if all_threads else "all threads"
    lines = ["**The standard case in C++** (`inelastic_bench`: `BM_Search` the kernels' search "
             "period after period on the calling thread, `BM_Spectrum` the C++ API's "
             "`constantDuctilitySpectrum` on 1 thread, pinned, and on `defaultJobs()`, "
             "unpinned, after the rounds; the trials counted by the search, each period's "
             "elastic response one more):", "",
             f"| integrator | trials | search | ns per step per trial | API, 1 thread "
             f"| API, {threads} | 1 thread / {threads} |", "|---|---|---|---|---|---|---|"]
    for arg, integrator in ((0, "exact"), (1, "newmark")):
        search = f"BM_Search/{arg}/iterations:1/repeats:3"
        one = r.get("inelastic", inelastic_name(arg, 1), "real_time_s")
        many = r.get("inelastic_all", inelastic_name(arg, 0), "real_time_s")
        per = r.get("inelastic", search, "per_trial_step")
        lines.append(f"| {integrator} | {fmt(r.get('inelastic', search, 'trials'))} "
                     f"| {cell(r.get('inelastic', search, 'real_time_s'), 's')} "
                     f"| {fmt(per * 1e9 if per else None)} | {cell(one, 's')} | {cell(many, 's')} "
                     f"| {times(ratio(one, many))} |")
    return lines


def report_inelastic_all(r):
    missing = not_run(r, "inelastic_all", "Inelastic spectra on every thread")
    return [missing] if missing else []


def report_gmspy(r):
    missing = not_run(r, "gmspy", "Beside gmspy")
    if missing:
        return [missing]
    g = lambda name: r.get("gmspy", name, "median_s")
    s = lambda c: r.get("gmspy", "summary", c)
    cores = fmt(s("processors"))
    lines = [f"**Beside gmspy** (`bench/inelastic_vs_gmspy.py`: gmspy "
             f"{r.word('gmspy', 'summary', 'gmspy') or '?'}'s `const_duct_spec`, numba "
             f"{r.word('gmspy', 'summary', 'numba') or '?'}, at its defaults, post-yield "
             f"stiffness ratio 0.02; structnum's exact integrator at 0.02 and at 0, the standard "
             f"case; medians of {fmt(s('rounds'))} interleaved rounds, 1 core pinned and "
             f"{cores} cores; goal: at least 10 times faster than the peer):", "",
             f"| program | 1 core | {cores} cores | gmspy / it, 1 core | gmspy / it, {cores} cores "
             f"| goal |", "|---|---|---|---|---|---|",
             f"| gmspy | {cell(g('gmspy_1'), 's')} | {cell(g('gmspy_all'), 's')} | | | |"]
    for alpha in ("0.02", "0"):
        one, many = g(f"exact_{alpha}_1"), g(f"exact_{alpha}_all")
        q1, qn = ratio(g("gmspy_1"), one), ratio(g("gmspy_all"), many)
        verdict = "—" if q1 is None or qn is None else (
            "reached" if min(q1, qn) >= 10 else "not reached")
        lines.append(f"| structnum exact, α = {alpha} | {cell(one, 's')} | {cell(many, 's')} "
                     f"| {times(q1)} | {times(qn)} | ≥ 10×: {verdict} |")
    ours = r.get("inelastic", "BM_Search/0/iterations:1/repeats:3", "trials")
    per_point = lambda trials: ratio(trials, s("periods") * 4 if s("periods") else None)
    lines += ["", f"gmspy's strength trials: {fmt(s('gmspy_trials'))} "
              f"({fmt(per_point(s('gmspy_trials')))} a period and target; structnum's exact "
              f"search {fmt(ours)}, {fmt(per_point(ours))} a period and target, each period's "
              f"elastic response included), "
              f"{fmt(s('gmspy_ns_per_trial_step'))} ns per step per trial on 1 core. Its "
              f"yield strengths against structnum's at α = 0.02: median relative difference "
              f"{fmt(s('fy_median_rel'), 2)}, 90th percentile {fmt(s('fy_p90_rel'), 2)}, largest "
              f"{fmt(s('fy_max_rel'), 2)}; its ductility off the target by a median "
              f"{fmt(s('mu_median_err'), 2)}, at most {fmt(s('mu_max_err'), 2)}."]
    return lines


def report_numba(r):
    missing = not_run(r, "numba", "Beside a numba baseline")
    if missing:
        return [missing]
    g = lambda name: r.get("numba", name, "best_s")
    s = lambda c: r.get("numba", "summary", c)
    jobs = fmt(s("jobs"))
    lines = [f"**Beside a numba baseline** (`bench/inelastic_vs_newmark_numba.py`, numba "
             f"{r.word('numba', 'summary', 'numba') or '?'}, best of {fmt(s('repeats'))}; the "
             f"one-thread cases pinned):", "",
             f"| program | 1 thread | {jobs} threads | baseline / it, 1 thread "
             f"| baseline / it, {jobs} threads |", "|---|---|---|---|---|",
             f"| numba baseline ({fmt(r.get('numba', 'numba_1', 'trials'))} trials, "
             f"{fmt(r.get('numba', 'numba_1', 'ns_per_trial_step'))} ns per step per trial) "
             f"| {cell(g('numba_1'), 's')} | {cell(g('numba_all'), 's')} | | |"]
    for integrator in ("exact", "newmark"):
        one, many = g(f"{integrator}_1"), g(f"{integrator}_all")
        lines.append(f"| structnum {integrator} | {cell(one, 's')} | {cell(many, 's')} "
                     f"| {times(ratio(g('numba_1'), one))} | {times(ratio(g('numba_all'), many))} |")
    lines += ["", f"structnum's Newmark against the baseline: {fmt(s('equal_points'))} of "
              f"{fmt(s('points'))} yield coefficients equal, the largest relative difference "
              f"{fmt(s('max_rel_diff'), 2)}."]
    return lines


# ---------------------------------------------------------------------------------------------
# Processing.

def report_processing(r):
    missing = not_run(r, "processing", "Processing in C++")
    if missing:
        return [missing]
    t = lambda name: ms(r.get("processing", name, "real_time_s"))
    per = r.get("processing", "BM_FilterKernel", "per_sample")
    return ["**Processing in C++** (`processing_bench`, 20,000 samples at 0.01 s, one core):", "",
            "| `BM_Process` | `BM_FilterKernel` | per sample and section pass | `BM_SnrCorners` "
            "| `BM_Spectrum111` |", "|---|---|---|---|---|",
            f"| {fmt(t('BM_Process'))} ms | {fmt(t('BM_FilterKernel'))} ms "
            f"| {fmt(per * 1e9 if per else None)} ns | {fmt(t('BM_SnrCorners'))} ms "
            f"| {fmt(t('BM_Spectrum111'))} ms |"]


SCIPY_CELLS = [("process", "`structnum.process` (filter + integration)"),
               ("process_no_filter", "`structnum.process` (integration only)"),
               ("sosfiltfilt", "scipy `sosfiltfilt`, padtype=None"),
               ("sosfiltfilt_odd", "scipy `sosfiltfilt`, odd padding"),
               ("sosfiltfilt_trapezoids", "scipy `sosfiltfilt` + 2 `cumulative_trapezoid`")]


def report_scipy(r):
    missing = not_run(r, "scipy", "Beside scipy")
    if missing:
        return [missing]
    g = lambda name, c="median_s": ms(r.get("scipy", name, c))
    s = lambda c: r.get("scipy", "summary", c)
    w = lambda c: r.word("scipy", "summary", c) or "?"
    lines = [f"**Beside scipy** (`bench/processing_vs_scipy.py`, pinned, numpy {w('numpy')}, "
             f"scipy {w('scipy')}: {fmt(s('samples'))} samples padded to {fmt(s('padded'))}, "
             f"{fmt(s('rounds'))} alternating rounds of {fmt(s('repeats'))} runs):", "",
             "| call | best | median |", "|---|---|---|"]
    for key, label in SCIPY_CELLS:
        lines.append(f"| {label} | {fmt(g(key, 'best_s'))} ms | {fmt(g(key))} ms |")
    filt = ms(s("filter_median_s"))
    lines += ["", f"structnum's filter alone through Python (the medians' difference): "
              f"{fmt(filt)} ms, {fmt(ratio(filt, g('sosfiltfilt')))} of scipy's `sosfiltfilt`; "
              f"`structnum.process` over scipy's same work: "
              f"{fmt(ratio(g('process'), g('sosfiltfilt_trapezoids')))} (medians); the largest "
              f"difference from scipy's values {fmt(s('largest_difference'), 2)} of the peak."]
    return lines


# ---------------------------------------------------------------------------------------------
# The record index.

def index_row(r, key, label):
    g = lambda c: r.get(key, "index", c)
    lo, hi = g("select_min_s"), g("select_max_s")
    return (f"| {label} | {fmt(g('threads'))} | {fmt(g('pairs'))} ({fmt(g('text_mb'))} MB of "
            f"text) | {fmt(g('build_s'))} s | {fmt(g('pairs_per_s'))} | {fmt(g('again_s'))} s "
            f"| {fmt(g('select_median_s'))} s ({fmt(lo)}–{fmt(hi)}) | {fmt(g('database_mb'))} MB |")


def report_index(r):
    missing = not_run(r, "index", "The record index")
    if missing:
        return [missing]
    g = lambda c: r.get("index", "index", c)
    lines = ["**The record index** (`index_bench --json`, once on every core, then once pinned "
             "to four, `taskset -c 0-3 ... --jobs 4`; the selection's median of five):", "",
             "| run | threads | pairs | index from scratch | pairs/s | again, nothing changed "
             "| selection of 11 | database |", "|---|---|---|---|---|---|---|---|",
             index_row(r, "index", "every core")]
    if r.note("index4") is None and r.get("index4", "index", "build_s") is not None:
        lines.append(index_row(r, "index4", "four cores"))
    build, select, pairs = g("build_s"), g("select_median_s"), g("pairs")
    if build and select and pairs:
        scale = "" if pairs >= 10000 else f" (at {pairs:,.0f} pairs, not 10,000)"
        lines += ["", f"Goals{scale}: 10,000 pairs indexed in under a minute on every core: "
                  f"{fmt(build)} s, {fmt(60.0 / build)} times inside; a selection over them in "
                  f"under half a second: {fmt(select)} s, {fmt(0.5 / select)} times inside."]
        four = r.get("index4", "index", "build_s")
        threads = g("threads")
        if four and threads:
            lines[-1] += (f" From 4 threads to {threads:.0f} indexing is {fmt(four / build)} "
                          f"times as fast ({fmt(threads / 4)} times the threads).")
    return lines


def report_index4(r):
    missing = not_run(r, "index4", "The record index on four cores")
    return [missing] if missing else []


# ---------------------------------------------------------------------------------------------
# Spectral matching.

def record_label(name):
    rsn = name.split("_")[0]
    return f"{rsn} {name.split('-')[-1] if '-' in name else name[-3:]}"


def report_reqpy(r):
    missing = not_run(r, "reqpy", "Spectral matching against REQPY")
    if missing:
        return [missing]
    w = lambda c: r.word("reqpy", "summary", c) or "?"
    rows = [n for n in r.names("reqpy") if n != "summary"]
    records = list(dict.fromkeys(n.rsplit(" ", 1)[0] for n in rows))
    lines = [f"**Spectral matching against REQPY** (`bench/match_vs_reqpy.py --json`, pinned, "
             f"numpy {w('numpy')}, scipy {w('scipy')}, numba {w('numba')}; medians of "
             f"{fmt(r.get('reqpy', 'summary', 'repeats'))} runs, the programs alternating):", "",
             "| record | program | largest / mean misfit | max \\|Δa\\| [g] | scale; max \\|Δa\\| "
             "from the scaled [g] | PGA [g] | PGV [cm/s] | Arias [m/s] | D5–95 [s] "
             "| v_end [cm/s] | time [s] |", "|---|---|---|---|---|---|---|---|---|---|---|"]
    speedups, closer, smaller, d595 = [], 0, 0, []
    for name in records:
        for who in ("structnum", "REQPY"):
            g = lambda c: r.get("reqpy", f"{name} {who}", c)
            if g("largest") is None:
                continue
            lines.append(
                f"| {record_label(name) if who == 'structnum' else ''} | {who} "
                f"| {100 * g('largest'):.1f} % / {100 * g('mean'):.1f} % | {g('change_g'):.3f} "
                f"| {g('scale'):.3f}; {g('from_scaled_g'):.3f} "
                f"| {g('pga_before'):.3f} → {g('pga'):.3f} | {g('pgv_before'):.1f} → "
                f"{g('pgv'):.1f} | {g('arias_before'):.2f} → {g('arias'):.2f} "
                f"| {g('d5_95_before'):.1f} → {g('d5_95'):.1f} | {g('final_v'):.2g} "
                f"| {g('median_s'):.3f} |")
        ours = lambda c: r.get("reqpy", f"{name} structnum", c)
        theirs = lambda c: r.get("reqpy", f"{name} REQPY", c)
        if ours("median_s") and theirs("median_s"):
            speedups.append(theirs("median_s") / ours("median_s"))
            closer += ours("largest") < theirs("largest")
            smaller += ours("change_g") < theirs("change_g")
            d595.append((ours("d5_95") / ours("d5_95_before") - 1,
                         theirs("d5_95") / theirs("d5_95_before") - 1))
    if speedups:
        n = len(speedups)
        lines += ["", f"REQPY takes {fmt(min(speedups))}–{fmt(max(speedups))} times structnum's time "
                  f"({', '.join(fmt(t) + '×' for t in speedups)}; goal ≥ 10×: "
                  f"{'reached' if min(speedups) >= 10 else 'not reached'}). structnum's largest "
                  f"misfit between the periods is the smaller on {closer} of {n}, its largest "
                  f"change of acceleration (against the record as given) on {smaller} of {n}. "
                  f"D5–95 changes by {fmt(100 * min(a for a, _ in d595), 2)} to "
                  f"{fmt(100 * max(a for a, _ in d595), 2)} % with structnum, by "
                  f"{fmt(100 * min(b for _, b in d595), 2)} to "
                  f"{fmt(100 * max(b for _, b in d595), 2)} % with REQPY."]
    return lines


# ---------------------------------------------------------------------------------------------
# The web application's speed case, natively.

WASM_PATHS = [("portable", "portable (plain double arithmetic)"),
              ("128-bit", "two lanes (128-bit, WebAssembly's SIMD width)"), ("AVX2", "AVX2"),
              ("best", "the processor's best")]


def report_wasm(r):
    missing = not_run(r, "wasm", "The web application's speed case natively")
    if missing:
        return [missing]
    lines = ["**The speed case natively** (`wasm_peer_bench --json`, pinned: `web/speed_case.hpp`'s "
             "spectrum of a 20,000-sample record at 0.01 s at the 111 standard periods, 5 %, "
             "automatic sub-steps, and the RotD50 of a pair of such records; each the median of "
             "7 runs, the paths interleaved, then the median over the rounds):", "",
             "| lane path asked | the one that ran | spectrum | RotD50 |", "|---|---|---|---|"]
    for name, label in WASM_PATHS:
        ran = r.word("wasm", name, "path") or "?"
        lines.append(f"| {label} | {ran} | {cell(r.get('wasm', name, 'spectrum_ms'))} "
                     f"| {cell(r.get('wasm', name, 'rotd50_ms'))} |")
    return lines
