# Figures through the package: the library's renderer draws the SVG the tool draws, every figure
# parses as XML (control characters in texts included), and faults of the description are named.
import os
import subprocess
import xml.etree.ElementTree as ET

import numpy as np
import pytest

import structnum
from structnum import figures

SVG = "{http://www.w3.org/2000/svg}"


def spectrum_figure(title="synthetic record"):
    t, v = structnum.synthetic_acceleration()
    s = structnum.response_spectrum(structnum.resample(t, v, 0.01), 0.01, dampings=[0.05])
    return {
        "title": title,
        "x": {"scale": "log", "label": "Period T [s]"},
        "y": {"scale": "log", "label": "PSA [g]"},
        "series": [{"label": "damping 5 %", "x": s.periods, "y": s.psa[0]}],
    }


def test_a_figure_parses_with_one_path_per_series_and_its_texts():
    svg = figures.render_svg(spectrum_figure())
    root = ET.fromstring(svg.encode("utf-8"))
    assert root.tag == SVG + "svg"
    assert len(root.findall(f".//{SVG}path")) == 1
    assert root.find(f"{SVG}title").text == "synthetic record"
    texts = [t.text for t in root.iter(SVG + "text")]
    assert "Period T [s]" in texts and "PSA [g]" in texts and "damping 5 %" in texts


@pytest.mark.parametrize("raw, shown", [
    ("a\x01b", "ab"),
    ("\x1b[1mbold\x1b[0m", "[1mbold[0m"),
    ("x < y & \"z\"", "x < y & \"z\""),
    ("D\u00fczce \u2013 \U0001F30D", "D\u00fczce \u2013 \U0001F30D"),
])
def test_control_characters_in_texts_leave_well_formed_xml(raw, shown):
    f = spectrum_figure(raw)
    f["subtitle"] = raw
    f["x"]["label"] = raw
    f["series"][0]["label"] = raw
    root = ET.fromstring(figures.render_svg(f).encode("utf-8"))
    assert root.find(f"{SVG}title").text == shown


def test_the_tool_and_the_package_draw_the_same_figure(tmp_path):
    tool = os.environ.get("STRUCTNUM_TOOL")
    if not tool:
        pytest.skip("STRUCTNUM_TOOL names no structnum tool")
    subprocess.run([tool, "spectrum", "--demo", "--periods", "0.1,0.5,1,2", "--out", "s.csv",
                    "--plot", "s.svg"], cwd=tmp_path, check=True, capture_output=True)
    drawn = (tmp_path / "s.svg").read_text(encoding="utf-8")
    periods = np.loadtxt(tmp_path / "s.csv", delimiter=",", skiprows=1, usecols=(0,))
    header = (tmp_path / "s.csv").read_text().splitlines()[0].split(",")
    psa = np.loadtxt(tmp_path / "s.csv", delimiter=",", skiprows=1,
                     usecols=(header.index("psa_g_5pct"),))
    root = ET.fromstring(drawn.encode("utf-8"))
    subtitle = [t.text for t in root.iter(SVG + "text")][1]
    f = {
        "title": root.find(f"{SVG}title").text,
        "subtitle": subtitle,
        "x": {"scale": "log", "label": "Period T [s]"},
        "y": {"scale": "log", "label": "PSA [g]"},
        "series": [{"label": "damping 5 %", "x": periods, "y": psa}],
    }
    # The CSV holds 10 significant digits, the tool drew from the full numbers: compare the
    # structure and texts, and the curve to the pixel.
    ours = ET.fromstring(figures.render_svg(f).encode("utf-8"))
    assert [e.tag for e in ours.iter()] == [e.tag for e in root.iter()]
    assert [t.text for t in ours.iter(SVG + "text")] == [t.text for t in root.iter(SVG + "text")]
    assert ours.find(f".//{SVG}path").get("d") == root.find(f".//{SVG}path").get("d")


def test_ranges_styles_and_the_tripartite_grid():
    f = spectrum_figure()
    f["x"]["range"] = (0.05, 3.0)
    f["series"].append({"label": "raw", "x": [0.1, 1.0], "y": [0.2, 0.3], "colour": 3,
                        "style": "underlay"})
    f["tripartite"] = {"acceleration_unit": "g", "acceleration_in_cm": 980.665}
    root = ET.fromstring(figures.render_svg(f).encode("utf-8"))
    paths = root.findall(f".//{SVG}path")
    assert paths[0].get("stroke") == figures.FIGURE_PALETTE[3]  # the underlay first
    assert paths[0].get("stroke-dasharray") == "6 4"
    assert root.find(f".//{SVG}g[@class='diagonals']") is not None


@pytest.mark.parametrize("style, dashes", [("solid", None), ("dashed", "9 5"), ("dotted", "2 3")])
def test_line_styles_tell_families_of_curves_apart(style, dashes):
    f = spectrum_figure()
    f["series"][0]["style"] = style
    root = ET.fromstring(figures.render_svg(f).encode("utf-8"))
    path = root.findall(f".//{SVG}path")[0]
    assert path.get("stroke-dasharray") == dashes
    assert path.get("stroke-width") == "2"
    legend = root.find(f".//{SVG}g[@class='legend']/{SVG}line")
    assert legend.get("stroke-dasharray") == dashes


@pytest.mark.parametrize("change, message", [
    (lambda f: f.update(colour=1), "figure: unknown key 'colour'"),
    (lambda f: f["x"].update(scale="ln"), "must be 'linear' or 'log'"),
    (lambda f: f["x"].update(range=(2.0, 1.0)), "figure.x.range: 2 to 1 is not an ascending"),
    (lambda f: f["series"][0].update(style="dots"), "'dots' is none of 'solid', 'underlay',"),
    (lambda f: f["series"][0].pop("y"), "figure['series'][0]: needs 'x' and 'y'"),
    (lambda f: f.update(series=[]), "a logarithmic x axis needs a positive abscissa"),
])
def test_faults_of_the_description_are_named(change, message):
    f = spectrum_figure()
    change(f)
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace("[", r"\[")
                       .replace(")", r"\)").replace("]", r"\]")):
        figures.render_svg(f)


def test_write_svg_writes_the_document(tmp_path):
    figures.write_svg(spectrum_figure(), tmp_path / "f.svg")
    ET.parse(tmp_path / "f.svg")
