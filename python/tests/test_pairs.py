# Pairs of components as the library pairs them: one unit whatever the second record's, different
# steps refused naming both, the common length (the same pair cut by hand), padding, alignment by
# stated start times, and the notes returned with the results and issued as warnings.
import warnings

import numpy as np
import pytest

import structnum

DT = 0.01
PERIODS = [0.1, 0.5, 2.0]


def _pair(n1=300, n2=300):
    t1 = np.arange(n1) * DT
    t2 = np.arange(n2) * DT
    a = 0.3 * np.exp(-0.4 * t1) * np.sin(2 * np.pi * 1.3 * t1)
    b = 0.2 * np.exp(-0.3 * t2) * np.sin(2 * np.pi * 0.7 * t2 + 1.0)
    return a, b


def _quiet(f, *args, **kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return f(*args, **kwargs)


@pytest.mark.parametrize("unit, factor", [("g", 1.0), ("cm/s2", 980.665), ("m/s2", 9.80665)])
def test_rotd50_is_the_same_whatever_unit_the_second_is_in(unit, factor):
    a, b = _pair()
    h1 = structnum.Record(a, DT, "g", "h1")
    same = _quiet(structnum.rotated_spectrum, h1, structnum.Record(b, DT, "g", "h2"),
                  periods=PERIODS)
    other = _quiet(structnum.rotated_spectrum, h1, structnum.Record(b * factor, DT, unit, "h2"),
                   periods=PERIODS)
    assert other.unit == "g"
    np.testing.assert_allclose(other.percentile(50), same.percentile(50), rtol=1e-14)
    kinds = [n["kind"] for n in other.notes]
    assert kinds == ([] if unit == "g" else ["unit-converted"])
    # A unit asked for: the results in it.
    cm = _quiet(structnum.rotated_spectrum, h1, structnum.Record(b * factor, DT, unit, "h2"),
                periods=PERIODS, unit="cm/s2")
    assert cm.unit == "cm/s2"
    np.testing.assert_allclose(cm.percentile(50), same.percentile(50) * 980.665, rtol=1e-14)


def test_a_real_pair_in_two_units_gives_one_rotd50(data):
    h1 = structnum.read_record(data("records/RSN6_IMPVALL.I_I-ELC180.AT2"))
    h2 = structnum.read_record(data("records/RSN6_IMPVALL.I_I-ELC270.AT2"))
    in_cm = structnum.Record(h2.samples * 980.665, h2.dt, "cm/s2", h2.name)
    g = _quiet(structnum.rotated_spectrum, h1, h2, periods=[1.0]).percentile(50)[0, 0]
    mixed = _quiet(structnum.rotated_spectrum, h1, in_cm, periods=[1.0]).percentile(50)[0, 0]
    assert mixed == pytest.approx(g, rel=1e-14)
    assert 0.3 < g < 0.4  # in g, not hundreds


def test_different_time_steps_are_refused_naming_both():
    a, b = _pair()
    h1 = structnum.Record(a, DT, "g", "h1.AT2")
    h2 = structnum.Record(b, 0.02, "g", "h2.AT2")
    for f in (structnum.rotated_spectrum, structnum.rotd_peak_motions,
              structnum.rotated_peak_motions):
        with pytest.raises(ValueError, match=r"h1.AT2 has the time step 0.01 s and h2.AT2 0.02 s"):
            f(h1, h2)


def test_the_common_length_is_that_of_the_pair_cut_by_hand():
    a, b = _pair(300, 260)
    with pytest.warns(UserWarning, match=r"the last 40 samples of the first component dropped"):
        r = structnum.rotated_spectrum(a, b, DT, periods=PERIODS)
    cut = _quiet(structnum.rotated_spectrum, a[:260], b, DT, periods=PERIODS)
    assert np.array_equal(r.rotd, cut.rotd)
    assert r.notes[0]["kind"] == "samples-dropped" and r.notes[0]["level"] == "note"
    p = _quiet(structnum.rotd_peak_motions, a, b, DT, unit="g")
    q = structnum.rotd_peak_motions(a[:260], b, DT, unit="g")
    assert p.rotd50 == q.rotd50 and p.rotd100 == q.rotd100
    assert [n["kind"] for n in p.notes] == ["samples-dropped"]


def test_pad_shorter_pads_with_zeros():
    a, b = _pair(300, 260)
    padded = np.concatenate([b, np.zeros(40)])
    with pytest.warns(UserWarning, match=r"padded with 40 zeros"):
        r = structnum.rotated_spectrum(a, b, DT, periods=PERIODS, pad_shorter=True)
    assert np.array_equal(r.rotd, structnum.rotated_spectrum(a, padded, DT, periods=PERIODS).rotd)
    p = _quiet(structnum.rotated_peak_motions, b, a, DT, pad_shorter=True, unit="g")
    q = structnum.rotated_peak_motions(padded, a, DT, unit="g")
    assert np.array_equal(p.pga, q.pga) and np.array_equal(p.pgd, q.pgd)


def test_different_stated_starts_are_aligned_by_time():
    a, b = _pair()
    # The second starts 0.12 s (12 samples) after the first.
    h1 = structnum.Record(a, DT, "g", "h1", start_time=1.5)
    h2 = structnum.Record(b, DT, "g", "h2", start_time=1.62)
    with pytest.warns(UserWarning, match=r"h2 starts 12 samples \(0.12 s\) after h1"):
        r = structnum.rotated_spectrum(h1, h2, periods=PERIODS)
    by_hand = _quiet(structnum.rotated_spectrum, a[12:], b[:-12], DT, periods=PERIODS)
    assert np.array_equal(r.rotd, by_hand.rotd)
    padded = _quiet(structnum.rotated_spectrum, h1, h2, periods=PERIODS, pad_shorter=True)
    b_late = np.concatenate([np.zeros(12), b])
    a_long = np.concatenate([a, np.zeros(12)])
    assert np.array_equal(padded.rotd,
                          structnum.rotated_spectrum(a_long, b_late, DT, periods=PERIODS).rotd)


def test_periods_longer_than_the_pair_are_warned_of():
    a, b = _pair()  # 2.99 s
    with pytest.warns(UserWarning, match=r"1 period, 4 s, is longer than the records"):
        r = structnum.rotated_spectrum(a, b, DT, periods=[0.5, 4.0])
    assert [n["level"] for n in r.notes] == ["warning"]
    notes = structnum._core.check_periods(300, DT, [0.25, 2.0], "auto")
    assert [n["kind"] for n in notes] == ["periods-beyond-record"]
    with pytest.raises(ValueError, match=r"a thousandth of the record's time step"):
        structnum._core.check_periods(300, DT, [2e5], "auto")


def test_a_spectrum_checks_its_periods_as_the_tool_does():
    a, _ = _pair()  # 2.99 s at 0.01 s
    with pytest.warns(UserWarning, match=r"2 periods from 4 s to 8 s are longer than the record"):
        structnum.response_spectrum(a, DT, periods=[0.5, 4.0, 8.0])
    with pytest.raises(ValueError, match=r"period 5e-06 s is below 1e-05 s, a thousandth"):
        structnum.response_spectrum(a, DT, periods=[5e-6])
    # The floor is that of the automatic sub-steps only (one sub-step: the recurrence's own range).
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        structnum.response_spectrum(a, DT, periods=[5e-6], substeps="one")


def test_the_channels_of_a_dmg_file_pair_over_their_common_length(data):
    h1, _, h2 = structnum.read_channels(data("records/formats/dmg/ce36456p_CE36456.V2"))
    assert (len(h1), len(h2)) == (3251, 3250)
    with pytest.warns(UserWarning, match=r"the last 1 sample of ce36456p_CE36456.V2 chan 1"):
        r = structnum.rotated_spectrum(h1, h2, periods=PERIODS)
    by_hand = structnum.rotated_spectrum(h1.samples[:3250], h2.samples, h1.dt, periods=PERIODS)
    assert np.array_equal(r.rotd, by_hand.rotd)
    assert r.unit == h1.unit


def test_component_of_name_as_the_index_reads_names():
    cases = {
        "RSN6_IMPVALL.I_I-ELC180.AT2": ("RSN6_IMPVALL.I_I-ELC*.AT2", "180"),
        "AICH040010061330.NS2": ("AICH040010061330.*2", "NS"),
        "HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC":
            ("HI.ARS1..HN*.D.20190728.160908.C.ACC.ASC", "HNE"),
        "record.txt": ("record.txt", ""),
    }
    for name, expected in cases.items():
        assert structnum.component_of_name(name) == expected, name


def test_horizontal_pairs_by_names_folders_and_the_vertical():
    names = ["RSN1_STA_090.AT2", "RSN1_STA_UP.AT2", "RSN1_STA_360.AT2", "C_1.AT2", "C_2.AT2",
             "C_3.AT2", "alone.txt"]
    records = [structnum.Record(np.zeros(4), DT, "g", name=n) for n in names]
    assert structnum.horizontal_pairs(records) == [(0, 2, "names")]
    # One stem in two folders is two recordings.
    two = records[:3]
    folders = ["a/" + names[0], "a/" + names[1], "b/" + names[2]]
    assert structnum.horizontal_pairs(two, folders) == []
    with pytest.raises(ValueError, match="1 for 3 records"):
        structnum.horizontal_pairs(two, ["a"])


def test_horizontal_pairs_by_headers(data):
    files = [data(f"records/formats/knet/AOM0051801241951.{c}") for c in ("UD", "EW", "NS")]
    records = [structnum.read_record(f) for f in files]
    assert structnum.horizontal_pairs(records, files) == [(1, 2, "headers")]
