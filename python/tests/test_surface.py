# The package's surface: the names it exports (exactly __all__ and its modules), the stubs of
# the compiled module, numpydoc docstrings with their sections, and the deprecated spellings of
# renamed keywords and fields.
import ast
import dataclasses
import inspect
import pkgutil
import re
import subprocess
import sys
import warnings
from pathlib import Path

import numpy as np
import pytest

import structnum
from conftest import DT, same_bits

MODULES = {"_common", "_core", "records", "response_spectra", "histories", "rotated", "measures",
           "fourier", "plotting", "combination", "sections", "figures", "units", "inelastic",
           "processing", "targets", "selection", "matching"}


def _package_modules():
    return {m.name for m in pkgutil.iter_modules(structnum.__path__)}


def test_dir_is_all_and_the_modules_in_a_fresh_interpreter():
    code = ("import json, structnum; print(json.dumps([sorted(dir(structnum)), "
            "sorted(structnum.__all__)]))")
    out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True,
                         text=True).stdout
    names, exported = (set(x) for x in __import__("json").loads(out))
    public = {n for n in names if not (n.startswith("__") and n.endswith("__"))}
    assert public == set(exported) | MODULES
    assert MODULES <= _package_modules() | {"_core"}
    assert len(structnum.__all__) == len(set(structnum.__all__))


def test_all_is_the_union_of_the_modules_all():
    import importlib

    union = set()
    for name in MODULES - {"_common", "_core"}:
        module = importlib.import_module(f"structnum.{name}")
        assert inspect.ismodule(module), name
        for exported in module.__all__:
            assert getattr(structnum, exported) is getattr(module, exported), (name, exported)
        union |= set(module.__all__)
    assert union == set(structnum.__all__)
    for helper in ("Any", "Dict", "np", "os", "dataclass", "annotations"):
        assert helper not in dir(structnum)
    assert callable(structnum.spectra) and callable(structnum.combine)


def _stub_names(tree):
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
    return {n for n in names if not n.startswith("_") or n == "_data_address"} | {"__version__"}


def test_the_stubs_name_what_the_compiled_module_has():
    stub = Path(structnum.__file__).with_name("_core.pyi")
    assert stub.exists() and Path(structnum.__file__).with_name("py.typed").exists()
    tree = ast.parse(stub.read_text())
    compiled = {n for n in dir(structnum._core)
                if not n.startswith("__") or n == "__version__"} - {"__version__"}
    assert _stub_names(tree) - {"__version__"} == compiled
    # Each stubbed function takes the compiled function's arguments, by name and in order.
    for node in tree.body:
        if isinstance(node, ast.FunctionDef) and not node.name.startswith("_"):
            doc = getattr(structnum._core, node.name).__doc__.splitlines()[0]
            compiled_args = re.findall(r"(\w+):", doc[doc.index("(") + 1:doc.rindex(")")])
            stubbed = [a.arg for a in node.args.posonlyargs + node.args.args]
            # An argument pybind11 names arg0 is positional only: the stub's name is its own.
            named = [a if not re.fullmatch(r"arg\d+", c) else c
                     for a, c in zip(stubbed, compiled_args)]
            assert len(stubbed) == len(compiled_args) and named == compiled_args, node.name


NEVER_RAISE = {"default_jobs", "synthetic_acceleration", "spectrum_intensity_periods", "shapes",
               "shape_codes", "samples_up_to", "damping_token"}


def _section(doc, title):
    match = re.search(rf"\n\s*{title}\n\s*-{{{len(title)}}}\n(.*?)(?=\n\s*\n\s*\w+\n\s*-{{3,}}|\Z)",
                      doc, re.S)
    return match.group(1) if match else None


@pytest.mark.parametrize("name", [n for n in structnum.__all__
                                  if inspect.isfunction(getattr(structnum, n))])
def test_functions_have_numpydoc_sections(name):
    function = getattr(structnum, name)
    doc = inspect.getdoc(function)
    assert doc, name
    parameters = [p for p in inspect.signature(function).parameters]
    if parameters:
        section = _section(doc, "Parameters")
        assert section is not None, name
        listed = set()
        for line in section.splitlines():
            if line and not line.startswith(" "):
                listed |= {n.strip().lstrip("*") for n in line.split(":")[0].split(",")}
        assert set(parameters) <= listed, (name, set(parameters) - listed)
    assert _section(doc, "Returns") is not None, name
    if name not in NEVER_RAISE:
        assert _section(doc, "Raises") is not None, name


@pytest.mark.parametrize("name", [n for n in structnum.__all__
                                  if dataclasses.is_dataclass(getattr(structnum, n))])
def test_results_document_their_fields(name):
    cls = getattr(structnum, name)
    section = _section(inspect.getdoc(cls), "Attributes")
    assert section is not None, name
    listed = set()
    for line in section.splitlines():
        if line and not line.startswith(" "):
            listed |= {n.strip() for n in line.split(":")[0].split(",")}
    assert {f.name for f in dataclasses.fields(cls)} <= listed, name


def _record_file(tmp_path, synthetic):
    path = tmp_path / "record.txt"
    times = np.arange(200) * DT
    np.savetxt(path, np.column_stack([times, synthetic[:200]]), fmt="%.17g")
    return path


@pytest.mark.parametrize("function", ["read_record", "read_channels"])
def test_format_is_a_deprecated_spelling_of_format_in(function, tmp_path, synthetic):
    path = _record_file(tmp_path, synthetic)
    read = getattr(structnum, function)
    new = read(path, units="g", format_in="two-column")
    with pytest.warns(DeprecationWarning, match="format= is deprecated; use format_in="):
        old = read(path, units="g", format="two-column")
    first = lambda r: r[0] if isinstance(r, list) else r  # noqa: E731
    assert same_bits(first(old).samples, first(new).samples)
    samples = first(new).samples
    assert samples.size >= 199
    assert np.allclose(samples, synthetic[:samples.size], rtol=1e-9, atol=1e-12)
    assert first(new).format == "two-column"
    with pytest.raises(TypeError, match="not both"):
        read(path, format="two-column", format_in="two-column")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        read(path, format_in="two-column")  # the new spelling warns of nothing
    with pytest.warns(DeprecationWarning):
        assert structnum.record_channels(path, format="two-column") == [0]


def test_min_and_max_angle_are_deprecated_spellings(synthetic):
    r = structnum.rotated_spectrum(synthetic, synthetic[::-1].copy(), DT, periods=[0.2, 1.0],
                                   angle_step=10.0)
    assert "rotd00_angle" in r.to_dict() and "min_angle" not in r.to_dict()
    # Independently: the angle of RotD100 is where PSA over the angles is largest.
    assert np.array_equal(r.rotd100_angle, r.angles[np.argmax(r.psa_by_angle, axis=2)])
    assert np.array_equal(r.rotd00_angle, r.angles[np.argmin(r.psa_by_angle, axis=2)])
    with pytest.warns(DeprecationWarning, match="min_angle is deprecated; use rotd00_angle"):
        assert r.min_angle is r.rotd00_angle
    with pytest.warns(DeprecationWarning, match="max_angle is deprecated; use rotd100_angle"):
        assert r.max_angle is r.rotd100_angle


def test_read_records_is_a_deprecated_name_of_read_channels(tmp_path):
    path = tmp_path / "r.txt"
    path.write_text("0.1\n0.2\n-0.1\n")
    new = structnum.read_channels(path, dt=DT, units="g")
    with pytest.warns(DeprecationWarning, match=r"read_records\(\) is deprecated; use "
                                                r"read_channels\(\)"):
        old = structnum.read_records(path, dt=DT, units="g")
    assert len(new) == len(old) == 1 and same_bits(new[0].samples, old[0].samples)


def test_report_gives_a_public_type():
    s = structnum.response_spectrum(structnum.synthetic_acceleration()[1], DT, periods=1.0,
                                    unit="g")
    reported = s.report("cm/s2")
    assert type(reported) is structnum.ReportedSpectrum and reported.units["sd"] == "cm"
