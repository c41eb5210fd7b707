# Fixtures of the Python package's tests: the real records beside the project (skipped with a
# message where they are absent, failed where the data is required: STRUCTNUM_REQUIRE_DATA, or
# CI set as continuous integration sets it), the structnum tool, the C++ API's own numbers, and
# the built-in synthetic record.
import os
import subprocess
from collections import defaultdict
from pathlib import Path

import numpy as np
import pytest

import structnum

DT = 0.02


def _data_required() -> bool:
    if os.environ.get("STRUCTNUM_REQUIRE_DATA"):
        return True
    ci = os.environ.get("CI", "")
    return ci not in ("", "false")


def _data_dir() -> Path:
    given = os.environ.get("STRUCTNUM_DATA_DIR")
    if given:
        return Path(given)
    return Path(__file__).resolve().parents[3] / "shared" / "data"


@pytest.fixture(scope="session")
def data():
    """A function of a path under ../shared/data that gives it, or skips (fails where the data
    is required) when it is absent."""

    def find(relative: str) -> Path:
        path = _data_dir() / relative
        if not path.exists():
            message = f"reference data {path} is missing"
            if _data_required():
                pytest.fail(message + " (the data is required here)")
            pytest.skip(message)
        return path

    return find


@pytest.fixture(scope="session")
def tool():
    """The structnum tool of this build: a function running it that returns its standard
    output."""
    path = os.environ.get("STRUCTNUM_TOOL")
    if not path:
        pytest.skip("STRUCTNUM_TOOL (the built structnum tool) is not set: run the tests by ctest")

    def run(*args: str) -> str:
        return subprocess.run([path, *args], check=True, capture_output=True, text=True).stdout

    return run


@pytest.fixture(scope="session")
def mirror():
    """The C++ API's numbers for the cases of test_mirror.py: case -> array of its values."""
    path = os.environ.get("STRUCTNUM_MIRROR")
    if not path:
        pytest.skip("STRUCTNUM_MIRROR (the C++ program of the cases) is not set: run by ctest")
    out = subprocess.run([path], check=True, capture_output=True, text=True).stdout
    values = defaultdict(list)
    for line in out.splitlines():
        name, value = line.split()
        values[name].append(float.fromhex(value))
    return {name: np.array(v) for name, v in values.items()}


@pytest.fixture(scope="session")
def synthetic():
    """The built-in synthetic record at 0.02 s, as the C++ cases resample it."""
    t, v = structnum.synthetic_acceleration()
    return structnum.resample(t, v, DT)


def same_bits(a, b) -> bool:
    """Equal bit for bit (a -0.0 differs from 0.0, a NaN from a number)."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and a.tobytes() == b.tobytes()
