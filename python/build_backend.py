"""The build backend of the Python package structnum (PEP 517, PEP 660): it builds the extension
with the project's own CMake, so that the exact floating-point flags are set in one place, and
packs it with the package's Python files into a wheel. It needs nothing beyond the standard
library, CMake and a compiler, so that pip installs the package offline:

    python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation --no-index ./python

Settings (pip's --config-settings NAME=VALUE):
    build-dir   a CMake build directory of the project to build the module in (an existing one
                is built again as it is configured, e.g. the tree's own ./build); by default a
                build directory of its own under the system's temporary directory.
    build-type  CMAKE_BUILD_TYPE of a new build directory (default Release).
    jobs        parallel build jobs (default: CMAKE_BUILD_PARALLEL_LEVEL, else 4).
"""

from __future__ import annotations

import base64
import hashlib
import os
import re
import subprocess
import sys
import sysconfig
import tempfile
import zipfile
from pathlib import Path
from typing import Dict, List, Optional

_HERE = Path(__file__).resolve().parent
_ROOT = _HERE.parent
_NAME = "structnum"
_SUMMARY = "Response spectra and engineering arithmetic of structural and earthquake engineering"


def _version() -> str:
    text = (_ROOT / "CMakeLists.txt").read_text()
    match = re.search(r"project\(\s*structnum\s+VERSION\s+([0-9.]+)", text)
    if not match:
        raise RuntimeError("the project's version is not found in CMakeLists.txt")
    return match.group(1)


def _tag() -> str:
    """The wheel's tag of this interpreter: cp311-cp311-linux_x86_64."""
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{interpreter}-{interpreter}-{platform}"


def _setting(settings: Optional[Dict[str, object]], name: str) -> Optional[str]:
    if not settings or name not in settings:
        return None
    value = settings[name]
    return value[-1] if isinstance(value, list) else str(value)


def _run(command: List[str]) -> None:
    print("+", " ".join(command), file=sys.stderr, flush=True)
    subprocess.run(command, check=True)


def _build(settings: Optional[Dict[str, object]]) -> Path:
    """Builds the extension and returns the folder of the built package (structnum/)."""
    given = _setting(settings, "build-dir")
    build = Path(given).resolve() if given else Path(tempfile.gettempdir()) / (
        f"structnum-python-{_version()}-{_tag()}")
    jobs = _setting(settings, "jobs") or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or "4"
    if not (build / "CMakeCache.txt").exists():
        _run(["cmake", "-S", str(_ROOT), "-B", str(build),
              f"-DCMAKE_BUILD_TYPE={_setting(settings, 'build-type') or 'Release'}",
              "-DSTRUCTNUM_BUILD_PYTHON=ON", "-DSTRUCTNUM_BUILD_TESTS=OFF",
              "-DSTRUCTNUM_BUILD_CLI=OFF", "-DSTRUCTNUM_BUILD_EXAMPLES=OFF",
              "-DSTRUCTNUM_INSTALL=OFF", f"-DPython3_EXECUTABLE={sys.executable}"])
    _run(["cmake", "--build", str(build), "--target", "structnum_python", "-j", jobs])
    package = build / "python" / _NAME
    if not any(package.glob("_core*.so")):
        raise RuntimeError(f"the build gave no extension module in {package}")
    return package


def _metadata() -> str:
    readme = (_ROOT / "README.md").read_text(encoding="utf-8")
    return (f"Metadata-Version: 2.1\nName: {_NAME}\nVersion: {_version()}\n"
            f"Summary: {_SUMMARY}\nRequires-Python: >=3.8\nRequires-Dist: numpy\n"
            f"Provides-Extra: dask\nRequires-Dist: dask[bag,dataframe]; extra == \"dask\"\n"
            f"Requires-Dist: distributed; extra == \"dask\"\n"
            f"Description-Content-Type: text/markdown\n\n{readme}")


def _wheel_file() -> str:
    return (f"Wheel-Version: 1.0\nGenerator: structnum build_backend\nRoot-Is-Purelib: false\n"
            f"Tag: {_tag()}\n")


def _dist_info() -> str:
    return f"{_NAME}-{_version()}.dist-info"


def _write_wheel(directory: str, files: Dict[str, bytes]) -> str:
    """Writes the wheel of these files (archive name -> contents) with its metadata."""
    info = _dist_info()
    files = dict(files)
    files[f"{info}/METADATA"] = _metadata().encode("utf-8")
    files[f"{info}/WHEEL"] = _wheel_file().encode("utf-8")
    records = []
    for name, data in files.items():
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        records.append(f"{name},sha256={digest},{len(data)}")
    records.append(f"{info}/RECORD,,")
    files[f"{info}/RECORD"] = ("\n".join(records) + "\n").encode("utf-8")
    wheel = f"{_NAME}-{_version()}-{_tag()}.whl"
    with zipfile.ZipFile(Path(directory) / wheel, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(name, data)
    return wheel


def get_requires_for_build_wheel(config_settings=None) -> List[str]:
    return []


def get_requires_for_build_editable(config_settings=None) -> List[str]:
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None) -> str:
    info = Path(metadata_directory) / _dist_info()
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata(), encoding="utf-8")
    (info / "WHEEL").write_text(_wheel_file(), encoding="utf-8")
    return _dist_info()


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None) -> str:
    package = _build(config_settings)
    files: Dict[str, bytes] = {}
    for path in sorted(package.iterdir()):
        if path.is_file() and (path.suffix in (".py", ".so", ".pyi") or path.name == "py.typed"):
            files[f"{_NAME}/{path.name}"] = path.read_bytes()
    return _write_wheel(wheel_directory, files)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None) -> str:
    """An editable install: a .pth file that puts the build directory's package on the path
    (rebuild with cmake --build to pick up changes of the C++ or Python sources)."""
    package = _build(config_settings)
    return _write_wheel(wheel_directory, {f"{_NAME}.pth": f"{package.parent}\n".encode()})

