# The package against the structnum tool on the same records: its JSON (numbers that read back
# exactly) bit for bit, and its CSV (ten significant digits) character for character.
import json

import numpy as np
import pytest

import structnum
from conftest import same_bits

ELC180 = "records/RSN6_IMPVALL.I_I-ELC180.AT2"
ELC270 = "records/RSN6_IMPVALL.I_I-ELC270.AT2"
RINALDI = "records/Rinaldi228.AT2"


def _spectrum_json(tool, tmp_path, *args):
    out = tmp_path / "spectra.json"
    tool("spectrum", *args, "--format", "json", "--out", str(out), "--plot",
         str(tmp_path / "plot.svg"))
    return json.loads(out.read_text())["records"]


def _same_as_tool(record_json, spectrum):
    reported = spectrum.report()
    # The tool writes the period of each frequency it computed at, 1 / frequency.
    assert same_bits(record_json["periods"], 1.0 / spectrum.frequencies)
    assert same_bits(record_json["frequencies"], spectrum.frequencies)
    for d, curve in enumerate(record_json["spectra"]):
        assert curve["damping"] == spectrum.dampings[d]
        for q in structnum.QUANTITIES:
            assert same_bits(curve[q], reported[q][d]), (curve["damping"], q)


def test_the_demonstration_record(tool, tmp_path):
    # The tool's built-in record: the synthetic acceleration at 0.01 s, 2001 samples, in g.
    t, v = structnum.synthetic_acceleration()
    record = structnum.Record(structnum.resample(t, v, 0.01, 2001), 0.01, "g")
    [j] = _spectrum_json(tool, tmp_path, "--demo", "--damping", "0.02,0.05,0.1")
    _same_as_tool(j, structnum.response_spectrum(record, dampings=[0.02, 0.05, 0.1]))


@pytest.mark.parametrize("substeps", ["auto", "one"])
def test_a_record_file_at_two_dampings(tool, data, tmp_path, substeps):
    path = data(ELC180)
    [j] = _spectrum_json(tool, tmp_path, str(path), "--damping", "0.02,0.05",
                         "--substeps", substeps)
    r = structnum.read_record(path)
    _same_as_tool(j, structnum.response_spectrum(r, dampings=(0.02, 0.05), substeps=substeps))


def test_the_csv_of_a_batch(tool, data, tmp_path):
    paths = [data(ELC180), data(ELC270), data(RINALDI)]
    out = tmp_path / "batch.csv"
    tool("spectrum", *map(str, paths), "--damping", "0.02,0.05", "--out", str(out),
         "--plot", str(tmp_path / "plot.svg"))
    records = [structnum.read_record(p) for p in paths]
    batch = structnum.spectra(records, dampings=(0.02, 0.05), jobs=2)
    lines = [
        "record,period_s,frequency_hz," + ",".join(batch[0].column_names())]
    for r, s in zip(records, batch):
        rep = s.report()
        for k in range(s.periods.size):
            cells = [r.name, "%.10g" % (1.0 / s.frequencies[k]), "%.10g" % s.frequencies[k]]
            cells += ["%.10g" % rep[q][d, k] for d in range(s.dampings.size)
                      for q in structnum.QUANTITIES]
            lines.append(",".join(cells))
    assert out.read_text().splitlines() == lines


def test_measures(tool, data):
    path = data(ELC180)
    [j] = json.loads(tool("measures", str(path), "--format", "json"))["records"]
    m = structnum.record_measures(structnum.read_record(path))
    assert same_bits([j["pga_g"], j["pgv_cm_s"], j["pgd_cm"], j["arias_m_s"], j["d5_75_s"],
                      j["d5_95_s"], j["cav_cm_s"], j["cav5_cm_s"], j["cavstd_cm_s"], j["si_cm"]],
                     [m.pga, m.pgv, m.pgd, m.arias, m.d5_75, m.d5_95, m.cav, m.cav5, m.cavstd,
                      m.spectrum_intensity])
    # The peak motions of Python's peak_motions are the tool's, in its units.
    p = structnum.peak_motions(structnum.read_record(path))
    assert same_bits([p.pga, p.pgv, p.pgd], [j["pga_g"], j["pgv_cm_s"], j["pgd_cm"]])
    [h] = json.loads(tool("measures", str(path), "--format", "json", "--si-damping", "0.2"))[
        "records"]
    assert h["si_cm_20pct"] == structnum.spectrum_intensity(structnum.read_record(path),
                                                            damping=0.2)


def test_fourier(tool, data):
    path = data(ELC180)
    j = json.loads(tool("fourier", str(path), "--format", "json"))["records"][0]
    fas = structnum.fourier_spectrum(structnum.read_record(path))
    assert same_bits(j["raw"]["frequency_hz"], fas.frequencies)
    assert same_bits(j["raw"]["fas_g_s"], fas.amplitudes)
    grid = structnum.smoothing_frequencies(fas)
    assert same_bits(j["smoothed"]["frequency_hz"], grid)
    assert same_bits(j["smoothed"]["fas_g_s"], structnum.konno_ohmachi(fas))
    assert j["smoothed"]["lobe_frequencies"] == list(structnum.main_lobe_frequencies(fas, grid))


@pytest.mark.parametrize("shape, dims", [
    ("ishape", [400, 200, 16, 10, 200, 16]),
    ("double-angle", [100, 210, 10, 10, 10]),
    ("pipe", [219.1, 8.2]),
    ("8", [500, 300]),
])
def test_sections(tool, shape, dims):
    j = json.loads(tool("section", shape, *map(str, dims), "--format", "json"))
    p = structnum.section_properties(int(shape) if shape.isdigit() else shape, *dims)
    assert j["properties"] == p.to_dict()
    assert same_bits(list(j["properties"].values()), p.values)
