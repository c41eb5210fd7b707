# Every function of the package against the C++ API on the same inputs (the program
# cpp_mirror.cpp prints the C++ numbers exactly): the same bits.
import numpy as np
import pytest

import structnum
from conftest import DT, same_bits


@pytest.fixture(scope="module")
def reversed_record(synthetic):
    return synthetic[::-1].copy()


def test_spectra_at_both_substep_rules(mirror, synthetic):
    s = structnum.response_spectrum(synthetic, DT, dampings=(0.02, 0.05))
    for q in structnum.QUANTITIES:
        assert same_bits(s[q].ravel(), mirror[f"spectrum_auto_{q}"]), q
    one = structnum.response_spectrum(synthetic, DT, substeps="one")
    assert same_bits(one.psa[0], mirror["spectrum_one_psa"])


def test_batch_equals_the_single_record_spectra(synthetic, reversed_record):
    records = [(synthetic, DT), (reversed_record, DT), (synthetic[:500], DT)]
    alone = [structnum.response_spectrum(r, dt, dampings=(0.02, 0.05)) for r, dt in records]
    for jobs in (1, 3):
        batch = structnum.spectra(records, dampings=(0.02, 0.05), jobs=jobs)
        for a, b in zip(alone, batch):
            for q in structnum.QUANTITIES:
                assert same_bits(a[q], b[q]), (jobs, q)


def test_rotated_spectra_histories_and_measures(mirror, synthetic, reversed_record):
    r = structnum.rotated_spectrum(synthetic, reversed_record, DT,
                                   frequencies=[0.5, 1.0, 2.0, 5.0, 10.0], angle_step=5.0)
    assert same_bits(r.rotd[0].ravel(), mirror["rotd"])
    assert same_bits(r.rotd00_angle[0], mirror["rotd_min_angle"])
    assert same_bits(r.rotd100_angle[0], mirror["rotd_max_angle"])
    assert same_bits(r.percentile(50.0)[0], r.rotd[0, 1])

    h = structnum.response_history(synthetic, DT, frequency=7.0)
    assert same_bits(h.displacement, mirror["history_displacement"])
    assert same_bits(h.velocity, mirror["history_velocity"])
    assert same_bits(h.acceleration, mirror["history_acceleration"])
    assert same_bits([h.step], mirror["history_step"])

    m = structnum.record_measures(synthetic, DT, "g")
    assert same_bits([m.pga, m.pgv, m.pgd, m.arias, m.d5_75, m.d5_95, m.cav, m.cav5,
                      m.spectrum_intensity], mirror["measures"])
    # The C++ peaks in g, g s and g s^2; Python's PGV and PGD in cm/s and cm, each once times
    # 980.665 after the percentile, as the tool gives them.
    rp = structnum.rotd_peak_motions(synthetic, reversed_record, DT, unit="g")
    cm = np.array([1.0, 980.665, 980.665] * 3)
    assert same_bits([getattr(getattr(rp, k), p) for k in ("rotd00", "rotd50", "rotd100")
                      for p in ("pga", "pgv", "pgd")], np.asarray(mirror["rotd_peaks"]) * cm)
    assert same_bits(structnum.husid_curve(synthetic, DT), mirror["husid"])

    fas = structnum.fourier_spectrum(synthetic, DT)
    assert same_bits(fas.amplitudes, mirror["fourier"])
    assert same_bits(structnum.konno_ohmachi(fas), mirror["smoothed"])


def test_the_single_measures_are_those_of_record_measures(synthetic):
    m = structnum.record_measures(synthetic, DT, "g")
    # One convention of peak motions everywhere: PGA in the record's unit, PGV cm/s, PGD cm.
    peaks = structnum.peak_motions(synthetic, DT, "g")
    assert (peaks.pga, peaks.pgv, peaks.pgd) == (m.pga, m.pgv, m.pgd)
    assert peaks.units == {"pga": "g", "pgv": "cm/s", "pgd": "cm"} == \
        {k: m.units[k] for k in ("pga", "pgv", "pgd")}
    in_gal = structnum.peak_motions(synthetic * 980.665, DT, "cm/s2")
    assert in_gal.pgv == pytest.approx(m.pgv, rel=1e-15)
    assert structnum.arias_intensity(synthetic, DT, "g") == m.arias
    assert structnum.significant_duration(synthetic, DT, 0.05, 0.75) == m.d5_75
    assert structnum.significant_duration(synthetic, DT) == m.d5_95
    assert structnum.cumulative_absolute_velocity(synthetic, DT, "g") == m.cav
    assert structnum.cav5(synthetic, DT, "g") == m.cav5
    assert structnum.cavstd(synthetic, DT, "g") == m.cavstd
    assert structnum.spectrum_intensity(synthetic, DT, "g") == m.spectrum_intensity
    assert structnum.husid_time(synthetic, DT, 0.95) - structnum.husid_time(synthetic, DT, 0.05) \
        == m.d5_95


def test_tables_combination_angles_and_sections(mirror, synthetic):
    assert same_bits(structnum.frequency_list([1.0, 2.0, 3.0], structnum.STANDARD_PERIODS),
                     mirror["frequency_list"])
    f = structnum.frequency_list(periods=structnum.STANDARD_PERIODS)
    s = structnum.response_spectrum(synthetic, DT, frequencies=f, dampings=(0.02, 0.05))
    flags = structnum.peak_flags(s.psa[1], 10.0)
    assert same_bits(flags, mirror["peak_flags"])
    for rule in ("plateau", "envelope"):
        b = structnum.broaden(f, s.psa, 10.0, curve=1, rule=rule)
        assert same_bits(b.abscissae, mirror[f"broaden_{rule}_abscissae"])
        assert same_bits(b.curves.ravel(), mirror[f"broaden_{rule}_curves"])
    by_flags = structnum.broaden(f, s.psa, 10.0, flags=flags, rule="envelope")
    assert same_bits(by_flags.curves.ravel(), mirror["broaden_envelope_curves"])
    layout = structnum.plot_layout(f, s.psa, "period", "log", "linear")
    assert same_bits(layout.table.abscissae, mirror["layout_abscissae"])
    assert same_bits(layout.table.curves.ravel(), mirror["layout_curves"])
    axes = [getattr(a, k) for a in (layout.x, layout.y)
            for k in ("divisions", "division_length", "start", "step", "first_decade")]
    assert same_bits(axes, mirror["layout_axes"])
    assert (layout.x.kind, layout.y.kind) == ("log", "linear")
    assert same_bits(structnum.scaled(f, s.psa, 2.0).curves, 2.0 * s.psa)

    modal = np.array([[3.0, 4.0], [1.0, -2.0], [0.5, 0.25]])  # items x modes
    # Block d, element [m, j]: the coefficient of modes (j, m) (the C++ layout of
    # cpp_mirror.cpp read as 3 x 2 x 2).
    blocks = np.array([1.0, 0.3, 0.3, 0.25, 0.04, 0.01, 0.01, 0.64, 0.5, 0.2, 0.2, 0.7])
    assert same_bits(structnum.combine(modal, blocks.reshape(3, 2, 2)), mirror["combine_cqc"])
    assert same_bits(structnum.combine(modal, [1.0, 0.25], "srss", (True, True, False), 0.3,
                                       storage="diagonal"), mirror["combine_srss_percentage"])

    c, s_ = 0.6, 0.8
    a = structnum.direction_angles([[c, s_, 0.0], [-s_, c, 0.0], [0.0, 0.0, 1.0]])
    assert same_bits([a.alpha, a.beta, a.gamma], mirror["angles"])

    ishape = structnum.section_properties(
        "ishape", depth=400, top_flange_width=200, top_flange_thickness=16, web_thickness=10,
        bottom_flange_width=200, bottom_flange_thickness=16)
    assert same_bits(ishape.values, mirror["section_ishape"])
    assert same_bits(structnum.section_properties("IShape", 400, 200, 16, 10, 200, 16).values,
                     mirror["section_ishape"])
    assert same_bits(structnum.section_properties(8, [500, 300]).values, mirror["section_code8"])
    assert same_bits(structnum.section_properties("rectangle", depth=500, width=300).values,
                     mirror["section_code8"])
