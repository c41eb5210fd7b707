# The package's build backend (python/build_backend.py), without building: its metadata from
# pyproject.toml, its build directory (keyed by the source tree, build-dir taken from the
# checkout's root, another tree's build directory refused) and its sdist.
import importlib.util
import shutil
import tarfile
from pathlib import Path

import pytest

BACKEND = Path(__file__).resolve().parents[1] / "build_backend.py"
ROOT = BACKEND.parents[1]


def _load(path: Path, name: str):
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


@pytest.fixture(scope="module")
def backend():
    return _load(BACKEND, "structnum_build_backend")


def _fields(metadata: str):
    head = metadata.split("\n\n", 1)[0]
    return [tuple(line.split(": ", 1)) for line in head.splitlines()]


def test_metadata_is_pyproject_tomls(backend):
    tomllib = pytest.importorskip("tomllib")
    project = tomllib.loads((BACKEND.parent / "pyproject.toml").read_text())["project"]
    fields = _fields(backend._metadata())
    assert ("Name", project["name"]) in fields and ("Summary", project["description"]) in fields
    assert ("Requires-Python", project["requires-python"]) in fields
    requires = [v for k, v in fields if k == "Requires-Dist"]
    expected = list(project["dependencies"])
    for extra, items in project["optional-dependencies"].items():
        assert ("Provides-Extra", extra) in fields
        expected += [f'{item}; extra == "{extra}"' for item in items]
    assert requires == expected
    assert 'pandas; extra == "dask"' in requires
    assert ("Version", backend._version()) in fields and backend._version().count(".") == 2


SUBSET = '''# a comment
[build-system]
requires = []
backend-path = ["."]   # trailing
[project]
name = "x"
description = "a # within a string"
dependencies = [
    "numpy",   # one
    "scipy>=1",
]
[project.optional-dependencies]
dask = ["dask[bag,dataframe]", "pandas"]
'''


@pytest.mark.parametrize("text", [SUBSET, (BACKEND.parent / "pyproject.toml").read_text()],
                         ids=["subset", "pyproject.toml"])
def test_the_subset_reader_reads_as_tomllib(backend, text):
    tomllib = pytest.importorskip("tomllib")
    assert backend._read_toml_subset(text) == tomllib.loads(text)


def _checkout(folder: Path) -> Path:
    """A tree with the backend where a checkout has it, and the project's CMakeLists.txt."""
    (folder / "python").mkdir(parents=True)
    shutil.copy(BACKEND, folder / "python" / "build_backend.py")
    shutil.copy(BACKEND.parent / "pyproject.toml", folder / "python" / "pyproject.toml")
    shutil.copy(ROOT / "CMakeLists.txt", folder / "CMakeLists.txt")
    return folder


def test_two_checkouts_never_share_a_build_directory(backend, tmp_path):
    first = _load(_checkout(tmp_path / "a") / "python" / "build_backend.py", "backend_a")
    second = _load(_checkout(tmp_path / "b") / "python" / "build_backend.py", "backend_b")
    assert first._ROOT == tmp_path / "a" and second._ROOT == tmp_path / "b"
    dirs = {m._default_build_dir() for m in (backend, first, second)}
    assert len(dirs) == 3
    again = _load(tmp_path / "a" / "python" / "build_backend.py", "backend_a_again")
    assert again._default_build_dir() == first._default_build_dir()


@pytest.mark.parametrize("given, expected", [
    ("build", "{root}/build"),
    ("build/../other", "{root}/other"),
    ("{tmp}/elsewhere", "{tmp}/elsewhere"),
])
def test_build_dir_is_taken_from_the_checkouts_root(tmp_path, given, expected, monkeypatch):
    module = _load(_checkout(tmp_path / "c") / "python" / "build_backend.py", "backend_c")
    monkeypatch.chdir(tmp_path / "c" / "python")  # where pip runs the backend
    root = str(tmp_path / "c")
    settings = {"build-dir": given.format(tmp=tmp_path)}
    assert module._build_dir(settings) == Path(expected.format(root=root, tmp=tmp_path))
    assert module._build_dir({"build-dir": [given.format(tmp=tmp_path)]}) == module._build_dir(
        settings)
    assert module._build_dir(None) == module._default_build_dir()


def test_a_build_directory_of_another_tree_is_refused(backend, tmp_path):
    cache = tmp_path / "CMakeCache.txt"
    cache.write_text("CMAKE_HOME_DIRECTORY:INTERNAL=/elsewhere/structnum\n")
    with pytest.raises(RuntimeError, match="configured for the sources in /elsewhere/structnum"):
        backend._check_existing(tmp_path)
    cache.write_text(f"CMAKE_HOME_DIRECTORY:INTERNAL={backend._ROOT}\n")
    backend._check_existing(tmp_path)


def test_sdist_holds_the_tree_with_the_backend_at_its_top(backend, tmp_path):
    name = backend.build_sdist(str(tmp_path))
    base = f"structnum-{backend._version()}"
    assert name == f"{base}.tar.gz"
    with tarfile.open(tmp_path / name) as archive:
        members = archive.getnames()
        archive.extractall(tmp_path / "unpacked")
    for needed in ("PKG-INFO", "pyproject.toml", "build_backend.py", "CMakeLists.txt",
                   "python/structnum/__init__.py", "python/structnum/_core.pyi",
                   "python/src/module.cpp", "include/structnum/spectra.hpp"):
        assert f"{base}/{needed}" in members, needed
    assert not any(m.startswith((f"{base}/build/", f"{base}/.git/")) for m in members)
    top = tmp_path / "unpacked" / base
    assert (top / "PKG-INFO").read_text() == backend._metadata()
    # The backend in the sdist finds the tree at its own folder, and makes the same sdist from
    # it (the files found by walking the tree, not by git).
    unpacked = _load(top / "build_backend.py", "backend_sdist")
    assert unpacked._ROOT == top and unpacked._metadata() == backend._metadata()
    (tmp_path / "again").mkdir()
    unpacked.build_sdist(str(tmp_path / "again"))
    with tarfile.open(tmp_path / "again" / name) as archive:
        assert sorted(archive.getnames()) == sorted(members)
