# The real records of ../shared/data: the published NGA-West2 spectra to the printed digits, the
# rotated RotD50 of a published pair, and the readers of the other formats as the C++ API reads
# them.
import csv

import numpy as np
import pytest

import structnum


def _published(path):
    """(periods, columns of cells) of a published table, comment lines skipped."""
    with open(path, newline="") as f:
        rows = [r for r in csv.reader(line for line in f if not line.startswith("#"))]
    header, body = rows[0], rows[1:]
    return np.array([float(r[0]) for r in body]), {h: [r[k] for r in body]
                                                   for k, h in enumerate(header)}


def _half_unit(cell: str) -> float:
    decimals = len(cell) - cell.index(".") - 1 if "." in cell else 0
    return 0.5 * 10.0 ** -decimals


@pytest.mark.parametrize("record, table, column", [
    ("RSN6_IMPVALL.I_I-ELC180.AT2", "PEER_NGAW2_RSN6_ElCentro1940_psa_5pct.csv", "H1_ELC180_psa_g"),
    ("RSN6_IMPVALL.I_I-ELC270.AT2", "PEER_NGAW2_RSN6_ElCentro1940_psa_5pct.csv", "H2_ELC270_psa_g"),
    ("RSN8883_14383980_13849360.AT2", "PEER_NGAW2_RSN8883_psa.csv", "h1_psa5_g"),
    ("RSN8883_14383980_13849090.AT2", "PEER_NGAW2_RSN8883_psa.csv", "h2_psa5_g"),
])
def test_published_spectra_to_the_printed_digits(data, record, table, column):
    # The database prints seven significant digits; the exact oscillator with automatic
    # sub-steps is within three units of the last one at every period.
    r = structnum.read_record(data(f"records/{record}"))
    periods, cells = _published(data(f"refs/{table}"))
    assert np.array_equal(periods, structnum.STANDARD_PERIODS)
    s = structnum.response_spectrum(r, periods=periods)
    assert s.unit == "g"
    for k, cell in enumerate(cells[column]):
        assert abs(s.psa[0, k] - float(cell)) <= 6.0 * _half_unit(cell), (periods[k], cell)


def test_published_rotd50_of_a_pair_at_two_dampings(data):
    h1 = structnum.read_record(data("records/RSN8883_14383980_13849360.AT2"))
    h2 = structnum.read_record(data("records/RSN8883_14383980_13849090.AT2"))
    periods, cells = _published(data("refs/PEER_NGAW2_RSN8883_psa.csv"))
    r = structnum.rotated_spectrum(h1, h2, periods=periods, dampings=(0.05, 0.02),
                                   percentiles=[50.0])
    for d, column in enumerate(["rotd50_psa5_g", "rotd50_psa2_g"]):
        for k, cell in enumerate(cells[column]):
            published = float(cell)
            assert abs(r.rotd[d, 0, k] - published) <= _half_unit(cell) + 1e-6 * published


@pytest.mark.parametrize("relative, fmt, channels", [
    ("records/A-CAT090.AT2.smc", "smc", [0]),
    ("records/formats/knet/AOM0051801241951.EW", "knet", [0]),
    ("records/formats/kiknet/AICH040010061330.NS2", "kiknet", [0]),
    ("records/formats/esm/HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC", "esm", [0]),
    ("records/formats/dmg/ce36456p_CE36456.V2", "dmg", [1, 2, 3]),
])
def test_formats_and_channels(data, relative, fmt, channels):
    path = data(relative)
    assert structnum.detect_record_format(path) == fmt
    assert structnum.record_channels(path) == channels
    records = structnum.read_channels(path)
    assert [r.channel for r in records] == channels
    for r in records:
        assert r.format == fmt and r.unit in ("g", "cm/s2", "m/s2") and r.dt > 0
        assert np.all(np.isfinite(r.samples)) and len(r) == r.samples.size > 1
        assert r.header and set(r.header) <= {"title", "station", "component", "sensor",
                                              "event_time", "magnitude", "first_sample_time",
                                              "filter"}
        assert r.to_dict()["header"] == r.header
    if len(channels) > 1:
        with pytest.raises(structnum.RecordError, match="channel"):
            structnum.read_record(path)
        one = structnum.read_record(path, channel=channels[1])
        assert np.array_equal(one.samples, records[1].samples)


def test_units_and_format_overrides(data):
    path = data("records/RSN6_IMPVALL.I_I-ELC180.AT2")
    g = structnum.read_record(path)
    assert (g.format, g.unit, g.dt, g.name) == ("at2", "g", 0.01, path.name)
    assert "El Centro" in g.title and g.header == {"title": g.title}
    # A unit that contradicts the file's would relabel the values: refused naming both, unless
    # the file's stated unit is overridden.
    with pytest.raises(ValueError, match=r"states its values in g, not cm/s2.*--output-units"):
        structnum.read_record(path, units="cm/s2", format_in="at2")
    with pytest.raises(structnum.RecordError, match=r"not m/s2"):
        structnum.read_channels(path, units="m/s2")
    as_gal = structnum.read_record(path, units="cm/s2", format_in="at2", units_override=True)
    assert as_gal.unit == "cm/s2" and np.array_equal(as_gal.samples, g.samples)
    assert structnum.read_record(path, units="g").unit == "g"
    with pytest.raises(ValueError, match=r"units_override takes the unit of units="):
        structnum.read_record(path, units_override=True)
    with pytest.raises(structnum.RecordError) as e:
        structnum.read_record(path, format_in="one-column", dt=0.01)
    assert e.value.path == str(path) and e.value.line > 0
    assert str(e.value).startswith(f"{path}:{e.value.line}: ")
