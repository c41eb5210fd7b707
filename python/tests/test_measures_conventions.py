# The measures' published definitions and one convention of units: peak motions in the record's
# unit (PGA), cm/s and cm wherever they come from; Kramer and Mitchell's CAV5 and EPRI's
# standardized CAV against numpy references; the spectrum intensity's damping; a list of records
# where one is taken.
import numpy as np
import pytest

import structnum
from conftest import DT

G = 980.665


def _dense(a, dt, parts):
    """The piecewise-linear record at `parts` midpoints of every step, and their width."""
    s = (np.arange(parts) + 0.5) / parts
    x = (a[:-1, None] + (a[1:] - a[:-1])[:, None] * s[None, :]).ravel()
    return x, dt / parts


def test_peak_motions_are_in_one_convention_wherever_they_come_from(synthetic):
    record = structnum.Record(synthetic, DT, "g", "syn")
    m = structnum.record_measures(record)
    p = structnum.peak_motions(record)
    v, d = structnum.ground_motion(record)
    assert (p.pga, p.pgv, p.pgd) == (m.pga, m.pgv, m.pgd)
    assert p.pgv == np.max(np.abs(v)) * G and p.pgd == np.max(np.abs(d)) * G
    assert p.units == {"pga": "g", "pgv": "cm/s", "pgd": "cm"}
    assert m.units["pgv"] == "cm/s" and m.units["cavstd"] == "cm/s" and m.units["pga"] == "g"
    # A chosen unit of PGA; PGV and PGD unchanged.
    c = structnum.peak_motions(record, output_units="cm/s2")
    assert (c.pga, c.pgv, c.pgd, c.units["pga"]) == (p.pga * G, p.pgv, p.pgd, "cm/s2")
    mc = structnum.record_measures(record, output_units="m/s2")
    assert mc.pga == m.pga * (G / 100.0) and mc.units["pga"] == "m/s2" and mc.pgv == m.pgv
    # Arrays need their unit: without it PGV cannot be in cm/s.
    with pytest.raises(ValueError, match="unit"):
        structnum.peak_motions(synthetic, DT)
    assert structnum.peak_motions(synthetic, DT, "g") == p


def test_rotated_peak_motions_are_in_cm_s_and_cm(synthetic):
    h1 = structnum.Record(synthetic, DT, "g", "h1")
    h2 = structnum.Record(synthetic[::-1].copy(), DT, "g", "h2")
    r = structnum.rotated_peak_motions(h1, h2)
    v1, d1 = structnum.ground_motion(h1)
    v2, d2 = structnum.ground_motion(h2)
    theta = np.radians(np.arange(180.0))
    pgv = np.max(np.abs(np.outer(np.cos(theta), v1) + np.outer(np.sin(theta), v2)), axis=1) * G
    pgd = np.max(np.abs(np.outer(np.cos(theta), d1) + np.outer(np.sin(theta), d2)), axis=1) * G
    np.testing.assert_allclose(r.pgv, pgv, rtol=1e-12)
    np.testing.assert_allclose(r.pgd, pgd, rtol=1e-12)
    assert r.units == {"pga": "g", "pgv": "cm/s", "pgd": "cm"}
    rd = structnum.rotd_peak_motions(h1, h2, output_units="cm/s2")
    assert rd.rotd100.pgv == pytest.approx(pgv.max(), rel=1e-12)
    assert rd.rotd50.units == rd.units == {"pga": "cm/s2", "pgv": "cm/s", "pgd": "cm"}
    assert rd.rotd100.pga == pytest.approx(np.max(r.pga) * G, rel=1e-12)
    # The same in arrays, their unit given.
    ra = structnum.rotd_peak_motions(synthetic, synthetic[::-1].copy(), DT, unit="g")
    assert ra.rotd50.pgv == structnum.rotd_peak_motions(h1, h2).rotd50.pgv
    with pytest.raises(ValueError, match="unit"):
        structnum.rotd_peak_motions(synthetic, synthetic, DT)


def _cavstd_reference(a, dt, threshold, parts=2000):
    """EPRI's windows by dense midpoints: |a| of each 1-s window whose peak reaches threshold."""
    x, h = _dense(a, dt, parts)
    t = (np.arange(x.size) + 0.5) * h
    window = np.floor(t + 1e-12).astype(int)
    total = 0.0
    for k in np.unique(window):
        part = np.abs(x[window == k])
        if part.max() >= threshold:
            total += part.sum() * h
    return total


def test_cav5_and_cavstd_follow_their_published_definitions(synthetic):
    # Kramer and Mitchell: |a| where it reaches 5 cm/s2; EPRI: the seconds whose peak reaches
    # 0.025 g. The synthetic record in g, at 0.02 s.
    x, h = _dense(np.asarray(synthetic), DT, 2000)
    kramer = np.sum(np.abs(x)[np.abs(x) * G >= 5.0]) * h * G
    assert structnum.cav5(synthetic, DT, "g") == pytest.approx(kramer, rel=1e-5)
    epri = _cavstd_reference(np.asarray(synthetic), DT, 0.025) * G
    assert structnum.cavstd(synthetic, DT, "g") == pytest.approx(epri, rel=1e-3)
    assert structnum.cavstd(synthetic, DT, "g") < structnum.cumulative_absolute_velocity(
        synthetic, DT, "g")
    m = structnum.record_measures(synthetic, DT, "g")
    assert (m.cav5, m.cavstd) == (structnum.cav5(synthetic, DT, "g"),
                                  structnum.cavstd(synthetic, DT, "g"))


def test_cav_definitions_on_a_real_record(data):
    r = structnum.read_record(data("records/A-CAT090.AT2.smc"))
    assert r.unit == "cm/s2"
    assert structnum.cav5(r) == pytest.approx(159.4, abs=0.05)
    assert structnum.cavstd(r) == pytest.approx(106.8, abs=0.05)
    assert structnum.cavstd(r) == pytest.approx(
        _cavstd_reference(np.asarray(r.samples), r.dt, 0.025 * G), rel=1e-3)


def test_the_spectrum_intensity_takes_the_damping_of_its_convention(synthetic):
    periods = structnum.spectrum_intensity_periods()
    for damping in (0.05, structnum.HOUSNER_INTENSITY_DAMPING, 0.1):
        psv = structnum.response_spectrum(synthetic, DT, periods=periods, dampings=[damping],
                                          unit="g").report().psv[0]
        trapezoid = np.sum(np.diff(periods) * (psv[1:] + psv[:-1]) / 2.0)
        si = structnum.spectrum_intensity(synthetic, DT, "g", damping=damping)
        assert si == pytest.approx(trapezoid, rel=1e-12), damping
        m = structnum.record_measures(synthetic, DT, "g", si_damping=damping)
        assert (m.spectrum_intensity, m.spectrum_intensity_damping) == (si, damping)
    assert structnum.SPECTRUM_INTENSITY_DAMPING == 0.05
    assert structnum.HOUSNER_INTENSITY_DAMPING == 0.2 and structnum.JAPANESE_SI_DIVISOR == 2.4
    assert structnum.spectrum_intensity(synthetic, DT, "g") == structnum.spectrum_intensity(
        synthetic, DT, "g", damping=0.05)


def test_a_list_of_records_where_one_is_taken_says_so(synthetic):
    records = [structnum.Record(synthetic, DT, "g", "a"), structnum.Record(synthetic, DT, "g", "b")]
    for f in (structnum.record_measures, structnum.peak_motions, structnum.cav5):
        with pytest.raises(TypeError, match=r"one record is taken, not a list of 2") as e:
            f(records)
        assert "dt" not in str(e.value).split(":")[0]


def test_the_default_smoothing_grid_leaves_out_lobes_of_too_few_frequencies(data):
    # ELC180 (54 s): at 0.0224 Hz the window's main lobe holds no transform frequency and the
    # smoothed value was 100 times the raw ones there. Every value of the default grid now lies
    # within the raw amplitudes within a factor 1.5 of its frequency.
    record = structnum.read_record(data("records/RSN6_IMPVALL.I_I-ELC180.AT2"))
    fas = structnum.fourier_spectrum(record)
    f, a = fas.frequencies, fas.amplitudes
    grid = structnum.smoothing_frequencies(fas)
    smoothed = structnum.konno_ohmachi(fas)
    assert grid[0] > 0.1 and grid[-1] <= f[-1]
    for fc, v in zip(grid, smoothed):
        near = a[(f > fc / 1.5) & (f < fc * 1.5) & (f > 0)]
        assert near.min() <= v <= near.max(), fc
    lo, hi = 10 ** (-np.pi / 40), 10 ** (np.pi / 40)
    counts = [np.sum((f[1:] > fc * lo) & (f[1:] < fc * hi)) for fc in grid]
    assert list(structnum.main_lobe_frequencies(fas, grid)) == counts
    assert min(counts) >= structnum.SMOOTHING_LOBE_FREQUENCIES
    # A frequency asked for below the rule is smoothed, with a warning naming it.
    with pytest.warns(UserWarning, match=r"fewer than 3 .* at 0.0224 Hz"):
        structnum.konno_ohmachi(fas, [0.0224, 1.0])
    assert structnum.main_lobe_frequencies(fas, 0.0224)[0] == 0


def test_the_truncated_smoothing_window_is_the_sum_over_it_alone(data):
    # window=3 against numpy's sum over |b log10(f / fc)| <= 3 (pykooh's simplified mode), away
    # from the window's edges; the full sum differs by what the side lobes weigh.
    record = structnum.read_record(data("records/RSN6_IMPVALL.I_I-ELC180.AT2"))
    fas = structnum.fourier_spectrum(record)
    f, a = fas.frequencies[1:], fas.amplitudes[1:]
    grid = structnum.smoothing_frequencies(fas)
    windowed = structnum.konno_ohmachi(fas, grid, window=3.0)
    full = structnum.konno_ohmachi(fas, grid)
    for fc, v, w in zip(grid, windowed, full):
        x = 40.0 * np.log10(f / fc)
        if np.min(np.abs(np.abs(x) - 3.0)) < 1e-9:
            continue
        inside = np.abs(x) <= 3.0
        safe = np.where(x == 0.0, 1.0, x)
        weight = np.where(x == 0.0, 1.0, (np.sin(safe) / safe) ** 4)[inside]
        assert v == pytest.approx(np.sum(weight * a[inside]) / np.sum(weight), rel=1e-12), fc
        assert abs(v - w) <= 5e-2 * w
    assert np.max(np.abs(windowed - full) / full) > 1e-4
    with pytest.raises(ValueError, match=r"window -1 must be 0 or positive"):
        structnum.konno_ohmachi(fas, grid, window=-1.0)
