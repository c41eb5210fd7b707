# Inelastic spectra from Python: the elastic limit against the response spectrum, the undamped
# elastic-perfectly-plastic system under a constant ground acceleration against its hand solution
# (numpy), the largest of several strengths on El Centro at T = 0.7 s checked on a grid of
# strengths, the tool's table, per-point statuses and bad input.
import io
import math

import numpy as np
import pytest

import structnum
from conftest import DT


def test_far_above_yield_the_peak_is_the_elastic_spectrums_sd(synthetic):
    periods = [0.2, 0.5, 2.0]
    elastic = structnum.response_spectrum(synthetic, DT, periods=periods, dampings=[0.05],
                                          substeps="one")
    for i, period in enumerate(periods):
        sd = elastic.sd[0, i] if elastic.sd.ndim == 2 else elastic.sd[i]
        r = structnum.inelastic_response(synthetic, DT, period, 0.05, yield_displacement=2 * sd)
        assert r.peak_displacement == pytest.approx(sd, rel=1e-12)
        assert r.excursions == 0 and r.hysteretic_energy == 0.0


def test_undamped_elastoplastic_step_follows_the_hand_solution():
    omega, uy = 2 * math.pi, 0.1
    p = 0.7 * omega**2 * uy
    record = np.full(401, -p)
    c1 = 1 - uy * omega**2 / p
    v1 = p / omega * math.sqrt(1 - c1 * c1)
    peak = uy + v1 * v1 / (2 * (omega**2 * uy - p))
    r = structnum.inelastic_response(record, 0.01, 1.0, 0.0, uy)
    assert r.peak_displacement == pytest.approx(peak, rel=1e-13)
    assert r.excursions == 1
    assert r.hysteretic_energy == pytest.approx(omega**2 * uy * (peak - uy), rel=1e-12)
    total = r.kinetic_energy + r.damping_energy + r.strain_energy + r.hysteretic_energy
    assert total == pytest.approx(r.input_energy, rel=1e-12)
    newmark = structnum.inelastic_response(record, 0.01, 1.0, 0.0, uy, integrator="newmark",
                                           newmark_sub_steps=64)
    assert newmark.peak_displacement == pytest.approx(peak, rel=1e-5)


def test_el_centro_gives_the_largest_of_several_strengths(data):
    record = structnum.read_record(data("records/RSN6_IMPVALL.I_I-ELC180.AT2"))
    s = structnum.inelastic_spectrum(record, periods=[0.7], dampings=[0.05], ductilities=[1.15])
    assert s.status.shape == (1, 1, 1) and s.status[0, 0, 0] == "reached"
    found = 1 / s.strength_reduction[0, 0, 0]
    u0 = s.yield_displacement[0, 0, 0] * s.strength_reduction[0, 0, 0]
    mu = lambda ratio: structnum.inelastic_response(record, None, 0.7, 0.05,  # noqa: E731
                                                    ratio * u0).ductility
    assert all(mu(r) < 1.15 for r in np.arange(1.0, found * (1 + 1e-6), -0.002))
    below = [mu(r) >= 1.15 for r in np.arange(found - 0.002, 0.7, -0.002)]
    assert sum(a != b for a, b in zip([True] + below, below)) >= 2
    assert s.yield_coefficient[0, 0, 0] == pytest.approx(s.pseudo_acceleration[0, 0, 0])


def test_the_tools_table_has_the_same_numbers(synthetic, tool, tmp_path):
    path = tmp_path / "s.txt"
    np.savetxt(path, np.column_stack([np.arange(synthetic.size) * DT, synthetic]), fmt="%.17g")
    s = structnum.inelastic_spectrum(structnum.read_record(path, units="g"),
                                     periods=[0.3, 1.0], ductilities=[2, 4], hardening=0.02)
    rows = np.genfromtxt(io.StringIO(tool("inelastic", str(path), "--units", "g", "--periods",
                                          "0.3,1", "--ductility", "2,4", "--hardening", "0.02")),
                         delimiter=",", names=True, dtype=None, encoding="utf-8")
    assert np.allclose(rows["cy"], s.yield_coefficient.ravel(), rtol=1e-9)
    assert np.allclose(rows["uy_cm"], 980.665 * s.yield_displacement.ravel(), rtol=1e-9)
    assert np.allclose(rows["input_energy_cm2_s2"], 980.665**2 * s.input_energy.ravel(),
                       rtol=1e-9)


def test_constant_strength_and_unreachable_points(synthetic):
    s = structnum.inelastic_spectrum(synthetic, DT, periods=[0.5, 1.0], ductilities=[3, 1e9],
                                     hardening=0.5)
    assert list(s.status[0, 1]) == ["not-reached", "not-reached"]
    assert np.isnan(s.yield_coefficient[0, 1]).all()
    assert "1e+09" in s.reason[0, 1, 0]
    back = structnum.inelastic_spectrum(synthetic, DT, periods=[0.5, 1.0],
                                        strengths=s.yield_coefficient[0, 0], hardening=0.5)
    # Each strength is a target of its own: the diagonal holds each period's own strength.
    assert np.allclose(np.diag(back.ductility[0]), 3.0, rtol=1e-6)
    assert s.to_dict()["kind"] == "ductility" and back.kind == "cy"
    assert s.excursions.dtype == np.int64


@pytest.mark.parametrize("kwargs, message", [
    ({"ductilities": [2, 0.5]}, "ductilities: 0.5 at position 2"),
    ({"hardening": 1.0}, "hardening 1 must be in"),
    ({"dampings": [1.0]}, "dampings: 1 at position 1"),
    ({"periods": [-1.0]}, "periods: -1 at position 1"),
    ({"integrator": "rk4"}, "integrator 'rk4'"),
    ({"strengths": [0.1], "reductions": [2.0]}, "not both"),
])
def test_bad_input_is_a_value_error_naming_it(synthetic, kwargs, message):
    with pytest.raises(ValueError, match=message):
        structnum.inelastic_spectrum(synthetic, DT, **{"periods": [0.5], **kwargs})
