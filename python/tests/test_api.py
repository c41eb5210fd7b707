# The package's own surface: named results with to_dict(), the quantities' units, the relations
# between functions that the C++ API guarantees, and every public name documented.
import inspect

import numpy as np
import pytest

import structnum
from conftest import DT, same_bits


def test_spectrum_result(synthetic):
    r = structnum.Record(synthetic, DT, "g", name="synthetic")
    s = structnum.response_spectrum(r, periods=[0.1, 1.0, 0.5], dampings=(0.02, 0.05))
    assert s.periods.tolist() == [0.1, 1.0, 0.5] and s.frequencies.tolist() == [10.0, 1.0, 2.0]
    assert s.psa.shape == (2, 3) and s.dampings.tolist() == [0.02, 0.05]
    assert (s.unit, s.name) == ("g", "synthetic")
    assert s.units == {"sd": "g s^2", "sv": "g s", "psv": "g s", "sa": "g", "psa": "g"}
    d = s.to_dict()
    assert list(d) == ["periods", "frequencies", "dampings", "sd", "sv", "psv", "sa", "psa",
                       "unit", "name"]
    assert d["psa"] is s.psa and s["sd"] is s.sd
    # PSA = w^2 Sd and PSV = w Sd as the curves define them.
    w = 2 * np.pi * s.frequencies
    assert np.allclose(s.psa, w ** 2 * s.sd, rtol=1e-14)
    rep = s.report("cm/s2")
    assert rep.units == {"sd": "cm", "sv": "cm/s", "psv": "cm/s", "sa": "cm/s2", "psa": "cm/s2"}
    assert same_bits(rep.sd, s.sd * 980.665) and same_bits(rep.psa, s.psa * 980.665)
    assert s.column_names()[:2] == ["sd_cm_2pct", "sv_cm_s_2pct"]
    with pytest.raises(ValueError, match="no unit"):
        structnum.response_spectrum(synthetic, DT).report()
    with pytest.raises(KeyError):
        s["pgv"]


def test_histories_and_rotations_agree_with_the_spectrum(synthetic):
    s = structnum.response_spectrum(synthetic, DT, periods=[0.05, 0.5, 3.0])
    for k, period in enumerate(s.periods):
        h = structnum.response_history(synthetic, DT, period=period)
        assert h.sub_steps == structnum.sub_steps_for("auto", s.frequencies[k], DT)
        assert h.displacement.size == (synthetic.size - 1) * h.sub_steps + 1
        assert np.max(np.abs(h.displacement)) == s.sd[0, k]
        assert np.max(np.abs(h.velocity)) == s.sv[0, k]
        assert np.max(np.abs(h.acceleration)) == s.sa[0, k]
        assert h.times[-1] == pytest.approx((synthetic.size - 1) * DT)
    other = synthetic[::-1].copy()
    r = structnum.rotated_spectrum(synthetic, other, DT, periods=s.periods, angle_step=30.0)
    assert r.angles.tolist() == [0.0, 30.0, 60.0, 90.0, 120.0, 150.0]
    assert same_bits(r.psa_by_angle[0, :, 0], s.psa[0])
    assert same_bits(r.psa_by_angle[0, :, 3], structnum.response_spectrum(other, DT, s.periods).psa[0])
    assert same_bits(r.percentile(100.0), r.psa_by_angle.max(axis=2))
    with pytest.raises(KeyError):
        r.percentile(84.0)


def test_sections_by_name_order_and_code():
    table = {s.name: s for s in structnum.shapes()}
    assert list(table)[:3] == ["ishape", "channel", "tee"]
    assert [d[0] for d in table["double-angle"].dimensions] == [
        "depth", "overall_width", "horizontal_leg_thickness", "vertical_leg_thickness", "gap"]
    dims = dict(depth=100, overall_width=210, horizontal_leg_thickness=10,
                vertical_leg_thickness=10, gap=10)
    by_name = structnum.section_properties("double_angle", **dims)
    assert by_name == structnum.section_properties("Double-Angle", *dims.values())
    assert by_name == structnum.section_properties(5, list(dims.values()))
    p = structnum.section_properties("rectangle", depth=500, width=300)
    assert (p.area, p.inertia_x, p.modulus_y) == pytest.approx(
        (150000.0, 300 * 500 ** 3 / 12, 500 * 300 ** 2 / 6), rel=1e-15)
    assert list(p.to_dict()) == [i[0] for i in structnum._core.section_property_info()]
    assert 9 in structnum.shape_codes()


def test_public_names_are_documented_and_typed():
    for name in structnum.__all__:
        obj = getattr(structnum, name)
        if callable(obj) and not isinstance(obj, type):
            assert obj.__doc__ and inspect.signature(obj).return_annotation is not inspect._empty, name
    assert "periods" in str(inspect.signature(structnum.response_spectrum))
    assert structnum.STANDARD_PERIODS.size == 111 and not structnum.STANDARD_PERIODS.flags.writeable
    assert structnum.__version__.count(".") == 2
