# Spectral matching from Python: a record's own spectrum changes nothing; a code spectrum is met
# by the library's spectrum and by an independent one (scipy's lsim of the oscillator, the
# record upsampled linearly as the library sub-steps it), the record ending where it did and its
# duration kept; a pair meets its RotD100; bad input raises ValueError with its reason.
import numpy as np
import pytest

import structnum

RECORDS = ["records/RSN6_IMPVALL.I_I-ELC180.AT2", "records/RSN6_IMPVALL.I_I-ELC270.AT2"]


def asce7(t, sds=1.0, sd1=0.6, tl=8.0):
    t0, ts = 0.2 * sd1 / sds, sd1 / sds
    return np.where(t < t0, sds * (0.4 + 0.6 * t / t0),
                    np.where(t <= ts, sds, np.where(t <= tl, sd1 / t, sd1 * tl / t ** 2)))


def ec8(t, ag_s=0.36, tb=0.15, tc=0.5, td=2.0):
    return np.where(t < tb, ag_s * (1 + t / tb * 1.5),
                    np.where(t <= tc, 2.5 * ag_s,
                             np.where(t <= td, 2.5 * ag_s * tc / t, 2.5 * ag_s * tc * td / t ** 2)))


TARGET_PERIODS = np.logspace(-2, 1, 301)


def lsim_psa(acc, dt, periods, damping=0.05):
    """PSA = w^2 max |x| of x'' + 2 xi w x' + w^2 x = -a(t), a linear between the samples, by
    scipy's lsim on the record upsampled linearly (exact for the piecewise-linear record) to the
    points the library looks for the peak at: ceil(10 dt / T) a step."""
    from scipy import signal

    n = len(acc)
    t = np.arange(n) * dt
    out = []
    for p in periods:
        upsample = int(np.ceil(10 * dt / p))
        fine = np.linspace(0.0, t[-1], (n - 1) * upsample + 1)
        a = np.interp(fine, t, acc)
        w = 2 * np.pi / p
        system = signal.lti([[0.0, 1.0], [-w * w, -2 * damping * w]], [[0.0], [-1.0]],
                            [[1.0, 0.0]], [[0.0]])
        _, x, _ = signal.lsim(system, a, fine)
        out.append(w * w * np.max(np.abs(x)))
    return np.array(out)


def test_own_spectrum_changes_nothing(data):
    r = structnum.read_record(data(RECORDS[0]))
    # The periods the match takes (those of any match over the range), the record's own PSA.
    periods = structnum.match(r, (TARGET_PERIODS, asce7(TARGET_PERIODS))).periods
    own = structnum.response_spectrum(r, periods=periods).psa[0]
    for scale_first in (True, False):
        m = structnum.match(r, (periods, own), (0.05, 5.0), scale_first=scale_first)
        assert m.stop == "converged" and len(m.iterations) == 1
        assert m.largest_misfit == 0.0 and m.components[0].scale == 1.0
        np.testing.assert_array_equal(m.acceleration, np.asarray(r.samples))


@pytest.mark.parametrize("name", RECORDS)
@pytest.mark.parametrize("code", [asce7, ec8])
def test_code_target_met_by_an_independent_spectrum(data, name, code):
    r = structnum.read_record(data(name))
    m = structnum.match(r, {"periods": TARGET_PERIODS, "values": code(TARGET_PERIODS)})
    assert m.stop == "converged"
    k = m.components[0]
    target = code(m.periods)
    np.testing.assert_allclose(m.target, target, rtol=3e-3)  # the table log-log between rows
    library = structnum.response_spectrum(k.acceleration, dt=r.dt, periods=m.periods).psa[0]
    np.testing.assert_array_equal(library, k.spectrum)
    misfit = np.abs(library / m.target - 1)
    assert misfit.max() < 0.10 and misfit.mean() < 0.05
    independent = lsim_psa(k.acceleration, r.dt, m.periods)
    np.testing.assert_allclose(independent, library, rtol=1e-6)
    misfit = np.abs(independent / m.target - 1)
    assert misfit.max() < 0.10 and misfit.mean() < 0.05
    # The record ends at rest where it did (scaled), by numpy's trapezoid integration, and
    # keeps its duration.
    cm = k.acceleration * 980.665
    v = np.concatenate([[0.0], np.cumsum(0.5 * r.dt * (cm[1:] + cm[:-1]))])
    d = np.concatenate([[0.0], np.cumsum(0.5 * r.dt * (v[1:] + v[:-1]))])
    assert abs(v[-1]) < 0.01 * np.abs(v).max() and abs(d[-1]) < 0.01 * np.abs(d).max()
    assert v[-1] == pytest.approx(k.after["final_velocity"], rel=1e-9, abs=1e-12)
    assert k.after["d5_95"] == pytest.approx(k.before["d5_95"], rel=0.10)
    assert len(m.iterations) >= 2 and m.iterations[m.best_iteration][0] < 0.10


def test_pair_meets_its_rotd100(data):
    h1, h2 = (structnum.read_record(data(n)) for n in RECORDS)
    m = structnum.match(h1, (TARGET_PERIODS, ec8(TARGET_PERIODS)), pair=h2)
    assert m.stop == "converged" and len(m.components) == 2
    rs = structnum.rotated_spectrum(m.components[0].acceleration, m.components[1].acceleration,
                                    dt=h1.dt, periods=m.periods, percentiles=(100.0,))
    rotd100 = rs.rotd[0, 0]
    np.testing.assert_array_equal(rotd100, m.matched_rotd)
    assert np.abs(rotd100 / m.target - 1).max() < 0.10


@pytest.mark.parametrize("kwargs, message", [
    ({"periods": (0.05, 12.0)}, "not the range matched"),
    ({"periods": (0.015, 5.0)}, "Nyquist period"),
    ({"usable_band": (0.05, 2.0)}, "longest usable period"),
    ({"relaxation": 0.0}, "relaxation"),
])
def test_bad_input_raises_with_its_reason(data, kwargs, message):
    r = structnum.read_record(data(RECORDS[0]))
    with pytest.raises(ValueError, match=message):
        structnum.match(r, (TARGET_PERIODS, asce7(TARGET_PERIODS)), **kwargs)


def test_a_record_too_short_for_the_longest_period_is_refused():
    acc = 0.1 * np.sin(np.arange(300) * 0.3)
    with pytest.raises(ValueError, match="shorter than the longest period"):
        structnum.match(acc, (TARGET_PERIODS, asce7(TARGET_PERIODS)), dt=0.01, unit="g")


def test_unmet_limits_warn_and_return_the_best(data):
    r = structnum.read_record(data(RECORDS[0]))
    with pytest.warns(UserWarning, match="iterations"):
        m = structnum.match(r, (TARGET_PERIODS, asce7(TARGET_PERIODS)), max_iterations=1)
    assert m.stop == "iteration-limit"
    assert m.notes[0]["kind"] == "match-not-met"
    # The best of the last stage, whose misfits are at the result's periods.
    final = [i for i in m.iterations if i[2] == len(m.periods)]
    assert m.iterations[m.best_iteration][2] == len(m.periods)
    assert m.iterations[m.best_iteration][0] == min(i[0] for i in final)


def test_the_targets_of_structnum_targets_are_taken(data):
    r = structnum.read_record(data(RECORDS[0]))
    target = structnum.asce7_spectrum(1.0, 0.6, 8.0, TARGET_PERIODS)
    m = structnum.match(r, target)
    same = structnum.match(r, (target.periods, target.values), damping=target.damping)
    assert m.stop == "converged"
    np.testing.assert_array_equal(m.acceleration, same.acceleration)
    np.testing.assert_allclose(m.target, asce7(m.periods), rtol=3e-3)
