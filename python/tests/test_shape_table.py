# Sections by designation from the published shape table beside the project: the C++ API's
# numbers (cpp_mirror.cpp with the table) and the tool's JSON bit for bit, the mapping of each
# family onto the library's shapes, and bad inputs refused with the C++ API's message.
import json
import os
import subprocess
from collections import defaultdict

import numpy as np
import pytest

import structnum
from conftest import same_bits

TABLE = "sections/aisc-shapes-database-v15.0.csv"
DESIGNATIONS = ["W14X90", "HSS6X6X1/2", "PIPE6STD", "2L4X4X1/2X3/8", "L8X6X1", "C10X30", "WT7X45"]


@pytest.fixture(scope="module")
def table(data):
    return data(TABLE)


def test_the_cpp_apis_properties(table):
    path = os.environ.get("STRUCTNUM_MIRROR")
    if not path:
        pytest.skip("STRUCTNUM_MIRROR (the C++ program of the cases) is not set: run by ctest")
    out = subprocess.run([path, str(table)], check=True, capture_output=True, text=True).stdout
    values = defaultdict(list)
    for line in out.splitlines():
        name, value = line.split()
        values[name].append(float.fromhex(value))
    shapes = structnum.read_shape_table(table)
    for designation in DESIGNATIONS:
        for units in ("us", "si"):
            expected = values[f"{designation}_{units}"]
            assert same_bits(structnum.section_properties(designation, table=table,
                                                          units=units).values, expected)
            # A table read once gives the same.
            assert same_bits(structnum.section_properties(designation, table=shapes,
                                                          units=units).values, expected)


def test_the_tools_json(tool, table):
    for designation, flags in [("W14X90", []), ("2L4X4X1/2X3/8", ["--si"]), ("Pipe6STD", [])]:
        j = json.loads(tool("section", "--table", str(table), designation, *flags,
                            "--format", "json"))
        s = structnum.tabulated_shape(designation, table, "si" if flags else "us")
        assert j["designation"] == s.designation
        assert j["properties"] == s.properties.to_dict()
        assert j["dimensions"] == s.dimensions
        assert {k: v for k, v in j["tabulated"].items() if k in s.tabulated} == s.tabulated


def test_each_family_is_mapped_to_its_shape(table):
    shapes = structnum.read_shape_table(table)
    assert len(shapes) == 2091 and shapes.designations()[0] == "W44X335"
    cases = {
        "w14x90": ("ishape", [14.0, 14.5, 0.71, 0.44, 14.5, 0.71]),
        "C10X30": ("channel", [10.0, 3.03, 0.436, 0.673]),
        "WT7X45": ("tee", [7.01, 14.5, 0.71, 0.44]),
        "L8X6X1": ("angle", [8.0, 6.0, 1.0, 1.0]),
        "2L4X4X1/2X3/8": ("double-angle", [4.0, 8.375, 0.5, 0.5, 0.375]),
        "HSS12X8X1/2": ("box", [12.0, 8.0, 0.465, 0.465]),
        "HSS6.625X0.500": ("pipe", [6.63, 0.465]),
        "Pipe6STD": ("pipe", [6.625, 0.261]),
    }
    for designation, (shape, dims) in cases.items():
        s = structnum.tabulated_shape(designation, shapes)
        assert (s.shape, list(s.dimensions.values())) == (shape, dims), designation
        # The same shape by its dimensions.
        assert same_bits(structnum.section_properties(shape, *dims).values, s.properties.values)
    w = structnum.tabulated_shape("W14X90", shapes, "si")
    assert (w.designation, w.us_label, w.tabulated["inertia_x"]) == ("W360X134", "W14X90", 416e6)
    # Within the table's stated difference: sharp corners, no fillets.
    assert w.properties.area / w.tabulated["area"] == pytest.approx(0.99, abs=0.01)


def test_bad_designations_and_tables(table, tmp_path):
    with pytest.raises(ValueError, match="no shape 'W14X91' in the table"):
        structnum.section_properties("W14X91", table=table)
    with pytest.raises(ValueError, match="units 'metric' are not"):
        structnum.section_properties("W14X90", table=table, units="metric")
    with pytest.raises(ValueError, match="takes no dimensions"):
        structnum.section_properties("W14X90", 14.0, table=table)
    with pytest.raises(ValueError, match="give table too"):
        structnum.section_properties("rectangle", 20, 10, units="si")
    bad = tmp_path / "bad.csv"
    bad.write_text("Type,AISC_Manual_Label,d\nW,W14X90,14\n")
    with pytest.raises(structnum.RecordError) as e:
        structnum.read_shape_table(bad)
    assert (e.value.path, e.value.line) == (str(bad), 1)
    assert str(e.value).startswith(f"{bad}:1: the header does not name AISC_Manual_Label twice")
