"""Design targets against the formulas written again in numpy, the scale factor against its
closed form and a brute-force minimisation, the code check against a suite built by hand, target
files read and written back, and bad input refused naming the value."""

import json

import numpy as np
import pytest
from scipy.optimize import minimize_scalar

import structnum
from structnum import targets

# EN 1998-1 tables 3.2 and 3.3: S, TB, TC, TD of ground types A to E.
TABLES = {1: {"A": (1.0, 0.15, 0.4, 2.0), "B": (1.2, 0.15, 0.5, 2.0), "C": (1.15, 0.2, 0.6, 2.0),
              "D": (1.35, 0.2, 0.8, 2.0), "E": (1.4, 0.15, 0.5, 2.0)},
          2: {"A": (1.0, 0.05, 0.25, 1.2), "B": (1.35, 0.05, 0.25, 1.2), "C": (1.5, 0.1, 0.25, 1.2),
              "D": (1.8, 0.1, 0.3, 1.2), "E": (1.6, 0.05, 0.25, 1.2)}}
PERIODS = np.geomspace(0.01, 4.0, 57)


def ec8_numpy(base, plateau, eta, tb, tc, td, t):
    return np.where(t <= tb, base * (1 + t / tb * (eta * plateau - 1)),
                    np.where(t <= tc, base * eta * plateau,
                             np.where(t <= td, base * eta * plateau * tc / t,
                                      base * eta * plateau * tc * td / t ** 2)))


@pytest.mark.parametrize("kind", [1, 2])
@pytest.mark.parametrize("ground", "ABCDE")
def test_ec8_horizontal_is_eqs_3_2_to_3_5(kind, ground):
    s, tb, tc, td = TABLES[kind][ground]
    eta = max(np.sqrt(10 / (5 + 3.0)), 0.55)
    t = targets.ec8_spectrum(kind, ground, 0.25, PERIODS, importance=1.2, damping=0.03)
    assert np.allclose(t.values, ec8_numpy(1.2 * 0.25 * s, 2.5, eta, tb, tc, td, PERIODS),
                       rtol=1e-14, atol=0)
    assert t.pga == pytest.approx(0.3 * s, rel=1e-15)
    assert targets.ec8_corners(kind, ground) == (s, tb, tc, td)


@pytest.mark.parametrize("kind, ratio", [(1, 0.90), (2, 0.45)])
def test_ec8_vertical_is_eqs_3_8_to_3_11(kind, ratio):
    t = targets.ec8_spectrum(kind, "C", 0.3, PERIODS, vertical=True, damping=0.30)
    eta = 0.55  # sqrt(10 / 35) is below the floor
    assert targets.ec8_damping_correction(0.30) == eta
    assert np.allclose(t.values, ec8_numpy(ratio * 0.3, 3.0, eta, 0.05, 0.15, 1.0, PERIODS),
                       rtol=1e-14, atol=0)


def test_asce7_every_branch():
    t = np.array([0.03, 0.1, 0.12, 0.4, 0.6, 2.0, 8.0, 12.0])
    d = targets.asce7_spectrum(1.0, 0.6, 8.0, t)
    t0, ts = 0.12, 0.6
    expected = np.where(t < t0, 0.4 + 0.6 * t / t0,
                        np.where(t <= ts, 1.0, np.where(t <= 8.0, 0.6 / t, 4.8 / t ** 2)))
    assert np.allclose(d.values, expected, rtol=1e-15)
    m = targets.asce7_spectrum(1.0, 0.6, 8.0, t, mcer=True)
    assert np.allclose(m.values, 1.5 * expected, rtol=1e-15) and m.pga == pytest.approx(0.6)


def test_targets_read_back_and_interpolate_log_log(tmp_path):
    t = targets.asce7_spectrum(1.2, 0.7, 6.0, mcer=True)
    path = tmp_path / "t.csv"
    targets.write_target(t, path)
    back = targets.read_target(path)
    assert np.array_equal(back.values, t.values) and back.pga == t.pga
    assert back.description == t.description
    table = targets.asce7_multi_period([0, 0.1, 1.0, 10.0], [0.5, 1.0, 0.4, 0.01])
    at = targets.target_at(table, [0.1, 0.3, 1.0, 5.0])
    expected = np.exp(np.interp(np.log([0.1, 0.3, 1.0, 5.0]), np.log(table.periods),
                                np.log(table.values)))
    assert at[0] == 1.0 and at[2] == 0.4 and np.allclose(at, expected, rtol=1e-14)
    assert table.pga == 0.5
    (tmp_path / "u.csv").write_text("period,value,unit\n0.1,9.80665,m/s2\n1,0.5,g\n")
    assert np.allclose(targets.read_target(tmp_path / "u.csv").values, [1.0, 0.5], rtol=1e-15)
    with pytest.raises(ValueError, match="period 0.05 s at position 1 is outside"):
        targets.target_at(table, [0.05])


def test_scale_factor_is_the_closed_form_and_the_minimum():
    rng = np.random.default_rng(7)
    target = targets.asce7_spectrum(1.0, 0.6, 8.0, mcer=True)
    periods = structnum.STANDARD_PERIODS
    spectrum = target.values * np.exp(rng.normal(0.0, 0.3, periods.size)) * 0.4
    weights = rng.uniform(0.5, 2.0, periods.size)
    inside = (periods >= 0.1) & (periods <= 4.0)
    r = targets.scale_factor(target, periods, spectrum, (0.1, 4.0), weights=weights)
    w, d = weights[inside], np.log(target.values[inside]) - np.log(spectrum[inside])
    assert r.factor == pytest.approx(np.exp(np.sum(w * d) / np.sum(w)), rel=1e-14)
    objective = lambda lnf: np.sum(w * (lnf - d) ** 2)  # noqa: E731
    best = minimize_scalar(objective, bracket=(-3, 3), tol=1e-12)
    assert np.log(r.factor) == pytest.approx(best.x, abs=1e-7)
    assert r.rms_ln_misfit == pytest.approx(np.sqrt(objective(np.log(r.factor)) / np.sum(w)),
                                            rel=1e-12)
    ratio = np.abs(r.factor * spectrum[inside] / target.values[inside] - 1)
    assert r.max_ratio_difference == pytest.approx(ratio.max(), rel=1e-12)
    assert r.periods_used == inside.sum()
    c = targets.scale_factor(target, periods, spectrum, (0.1, 4.0), limits=(0.5, 1.5))
    assert c.clamped and c.factor == 1.5 and c.unclamped > 1.5
    one = targets.scale_factor(target, periods, spectrum, (0.1, 4.0), method="period", period=1.0)
    k = np.flatnonzero(periods == 1.0)[0]
    assert one.factor == target.values[k] / spectrum[k]


def test_check_suite_against_a_suite_built_by_hand():
    target = targets.ec8_spectrum(1, "B", 0.2)
    periods = np.array([0.2, 0.5, 1.0, 2.0])
    values = targets.target_at(target, periods)
    spectra = np.array([values * [1.2, 0.8, 1.0, 1.1], values * [0.9, 0.9, 0.7, 1.3],
                        values * [1.0, 1.0, 1.0, 1.0]])
    factors = np.array([1.0, 1.1, 0.9])
    pgas = np.array([0.2, 0.3, 0.25])
    c = targets.check_suite("ec8", target, periods, spectra, factors, (0.2, 2.0), pgas=pgas)
    mean = (factors[:, None] * spectra).sum(axis=0) / 3
    assert np.allclose(c.mean, mean, rtol=1e-15)
    assert np.array_equal(c.passes, mean >= 0.9 * values)
    assert np.allclose(c.margin, mean / (0.9 * values) - 1, rtol=1e-14, atol=1e-15)
    assert c.mean_pga == pytest.approx(np.mean(factors * pgas)) and c.required_pga == target.pga
    suite = max(np.max(0.9 * values / mean), target.pga / c.mean_pga)
    assert c.suite_factor == pytest.approx(suite, rel=1e-14)
    again = targets.check_suite("ec8", target, periods, spectra, factors * c.suite_factor,
                                (0.2, 2.0), pgas=pgas)
    assert again.passes.sum() >= 3 and np.min(again.margin) > -1e-14
    assert targets.ec8_period_range(1.0) == (0.2, 2.0)
    assert targets.asce7_period_range(1.5, 1.0) == (0.2, 3.0)


def test_record_and_pair_spectra_in_g(synthetic):
    first = structnum.Record(synthetic * 980.665, 0.02, unit="cm/s2")
    second = structnum.Record(synthetic[::-1].copy(), 0.02, unit="g")
    periods = np.array([0.2, 1.0])
    psa = targets.record_psa(first, periods)
    s = structnum.response_spectrum(first, periods=periods)
    assert np.allclose(psa, s.psa[0] / 980.665, rtol=1e-15)
    r = structnum.rotated_spectrum(second, second, periods=periods)
    assert np.allclose(targets.pair_psa(second, second, periods, "geomean"),
                       targets.record_psa(second, periods), rtol=1e-15)
    assert np.allclose(targets.pair_psa(second, second, periods, "rotd50"), r.rotd50[0],
                       rtol=1e-15)
    assert np.all(targets.pair_psa(first, second, periods, "rotd100")
                  >= targets.pair_psa(first, second, periods, "rotd50"))


def test_check_suite_file_is_the_tools_check(tool, data, tmp_path):
    h1 = data("records/RSN8883_14383980_13849360.AT2")
    h2 = data("records/RSN8883_14383980_13849090.AT2")
    one = data("records/Rinaldi228.AT2")
    suite = tmp_path / "suite.csv"
    suite.write_text(f"file_1,file_2,scale_factor,misfit\n{h1},{h2},4.5,0\n{one},,0.8,0\n")
    target = targets.ec8_spectrum(1, "C", 0.3)
    targets.write_target(target, tmp_path / "t.csv")
    for code, where in (("ec8", {"t1": 0.8}), ("asce7", {"period_range": (0.1, 2.0)})):
        mine = targets.check_suite_file(suite, code, target, **where)
        option = ["--t1", "0.8"] if code == "ec8" else ["--periods", "0.1,2"]
        theirs = json.loads(tool("check", str(suite), "--code", code, "--target",
                                 str(tmp_path / "t.csv"), "--format", "json", *option))
        assert np.array_equal(mine.mean, [p["mean_g"] for p in theirs["periods"]])
        assert mine.suite_factor == theirs["suite_factor"] and mine.passed == theirs["pass"]
        assert mine.members == theirs["members"] == (3 if code == "ec8" else 2)


@pytest.mark.parametrize("call, message", [
    (lambda: targets.ec8_spectrum(3, "C", 0.3), "type: 3"),
    (lambda: targets.ec8_spectrum(1, "F", 0.3), "ground: 'F'"),
    (lambda: targets.ec8_spectrum(1, "C", -0.3), "agR: -0.3"),
    (lambda: targets.ec8_spectrum(1, "C", 0.3, [1.0, 5.0]), "5 s is beyond 4 s"),
    (lambda: targets.asce7_spectrum(1.0, 0.6, 8.0, [0.5, 0.5]), "0.5 at position 2"),
    (lambda: targets.asce7_spectrum(1.0, 0.6, 8.0, [-1.0, 1.0]), "-1 at position 1"),
    (lambda: targets.asce7_spectrum(0.0, 0.6, 8.0), "sds: 0"),
    (lambda: targets.scale_factor(targets.asce7_spectrum(1, 0.6, 8, [0.1, 4.0]), [0.5, 1.0],
                                  [1.0, 1.0], (0.05, 2.0)), "0.05 to 2 s is not within"),
    (lambda: targets.check_suite("asce7", targets.asce7_spectrum(1, 0.6, 8, [0.1, 4.0]),
                                 [0.5, 1.0], [[1.0, 1.0]], [1.0], (0.5, 6.0)), "0.5 to 6 s"),
    (lambda: targets.check_suite("nzs", targets.asce7_spectrum(1, 0.6, 8, [0.1, 4.0]),
                                 [0.5, 1.0], [[1.0, 1.0]], [1.0], (0.5, 1.0)), "'nzs'"),
])
def test_bad_input_is_refused_naming_the_value(call, message):
    with pytest.raises(ValueError, match=message):
        call()
