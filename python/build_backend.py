"""The build backend of the Python package structnum (PEP 517, PEP 660): it builds the extension
with the project's own CMake, so that the exact floating-point flags are set in one place, and
packs it with the package's Python files into a wheel. It needs nothing beyond the standard
library, CMake and a compiler, so that pip installs the package offline, from the checkout:

    /usr/bin/python3 -m venv --system-site-packages .venv
    .venv/bin/pip install --no-build-isolation --no-index ./python
    .venv/bin/pip install --no-build-isolation --no-index --config-settings build-dir=build ./python

Settings (pip's --config-settings NAME=VALUE):
    build-dir   a CMake build directory of this checkout to build the module in; a relative path
                is taken from the checkout's root (build-dir=build: the checkout's own ./build),
                and an existing one is built again as it is configured. By default a build
                directory of this checkout's own under the system's temporary directory, named
                by a hash of the checkout's absolute path (two checkouts never share one).
    build-type  CMAKE_BUILD_TYPE of a new build directory (default Release).
    jobs        parallel build jobs (default: CMAKE_BUILD_PARALLEL_LEVEL, else 4).

The package's metadata (name, summary, Python versions, dependencies and extras) is read from
pyproject.toml, the version from the project's CMakeLists.txt. The same file serves an sdist,
which holds the whole source tree with this file and pyproject.toml at its top.
"""

from __future__ import annotations

import base64
import hashlib
import io
import os
import re
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile
from pathlib import Path
from typing import Any, Dict, Iterator, List, Optional, Tuple

_HERE = Path(__file__).resolve().parent
_NAME = "structnum"


def _is_project_root(folder: Path) -> bool:
    cmake = folder / "CMakeLists.txt"
    return cmake.is_file() and re.search(r"project\(\s*structnum\b", cmake.read_text()) is not None


# The source tree: the checkout (this file in its python/), or an unpacked sdist (this file at
# its top).
_ROOT = _HERE if _is_project_root(_HERE) else _HERE.parent
_PACKAGE_SOURCE = _ROOT / "python" / _NAME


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


# --- pyproject.toml --------------------------------------------------------------------------


def _toml_value(text: str) -> Any:
    """A value of the subset of TOML pyproject.toml uses: a string or an array of strings."""
    text = text.strip()
    if text.startswith("["):
        return re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    if text.startswith('"'):
        return re.match(r'"((?:[^"\\]|\\.)*)"', text).group(1)  # type: ignore[union-attr]
    raise ValueError(f"pyproject.toml: a value this backend does not read: {text}")


def _strip_comment(line: str) -> str:
    quoted = False
    for k, c in enumerate(line):
        if c == '"' and (k == 0 or line[k - 1] != "\\"):
            quoted = not quoted
        elif c == "#" and not quoted:
            return line[:k].strip()
    return line.strip()


def _read_toml_subset(text: str) -> Dict[str, Any]:
    """The tables of a TOML file of the subset pyproject.toml uses: tables, strings, arrays of
    strings over one or more lines, comments."""
    out: Dict[str, Any] = {}
    table: Dict[str, Any] = out
    lines = iter(text.splitlines())
    for raw in lines:
        line = _strip_comment(raw)
        if not line:
            continue
        header = re.fullmatch(r"\[([\w.-]+)\]", line)
        if header:
            table = out
            for key in header.group(1).split("."):
                table = table.setdefault(key, {})
            continue
        key, value = (part.strip() for part in line.split("=", 1))
        while value.startswith("[") and not value.endswith("]"):
            value += " " + _strip_comment(next(lines))
        table[key.strip('"')] = _toml_value(value)
    return out


def _read_toml(text: str) -> Dict[str, Any]:
    """pyproject.toml's tables: by tomllib where the interpreter has it (3.11), else by the
    reader of the subset the file uses."""
    try:
        import tomllib  # type: ignore[import-not-found]
    except ImportError:
        return _read_toml_subset(text)
    return tomllib.loads(text)


def _project() -> Dict[str, Any]:
    pyproject = _HERE / "pyproject.toml"
    return _read_toml(pyproject.read_text(encoding="utf-8"))["project"]


def _metadata() -> str:
    """The core metadata (PKG-INFO, METADATA) from pyproject.toml's [project] table."""
    project = _project()
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {_version()}"]
    if "description" in project:
        lines.append(f"Summary: {project['description']}")
    if "requires-python" in project:
        lines.append(f"Requires-Python: {project['requires-python']}")
    lines += [f"Requires-Dist: {d}" for d in project.get("dependencies", [])]
    for extra, requirements in project.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        lines += [f'Requires-Dist: {r}; extra == "{extra}"' for r in requirements]
    readme = _ROOT / "README.md"
    if readme.exists():
        lines.append("Description-Content-Type: text/markdown")
        return "\n".join(lines) + "\n\n" + readme.read_text(encoding="utf-8")
    return "\n".join(lines) + "\n"


# --- building --------------------------------------------------------------------------------


def _setting(settings: Optional[Dict[str, object]], name: str) -> Optional[str]:
    if not settings or name not in settings:
        return None
    value = settings[name]
    return value[-1] if isinstance(value, list) else str(value)


def _run(command: List[str]) -> None:
    print("+", " ".join(command), file=sys.stderr, flush=True)
    subprocess.run(command, check=True)


def _default_build_dir() -> Path:
    """The build directory of this source tree under the system's temporary directory, named
    by the project's version, this interpreter's tag and a hash of the tree's absolute path."""
    key = hashlib.sha256(str(_ROOT).encode("utf-8")).hexdigest()[:16]
    return Path(tempfile.gettempdir()) / f"{_NAME}-python-{_version()}-{_tag()}-{key}"


def _build_dir(settings: Optional[Dict[str, object]]) -> Path:
    """The build directory: build-dir from the checkout's root, else the tree's own default."""
    given = _setting(settings, "build-dir")
    if not given:
        return _default_build_dir()
    path = Path(given).expanduser()
    return (path if path.is_absolute() else _ROOT / path).resolve()


def _cache_entry(cache: Path, name: str) -> Optional[str]:
    match = re.search(rf"^{re.escape(name)}:[A-Z]+=(.*)$", cache.read_text(errors="replace"),
                      re.M)
    return match.group(1) if match else None


def _check_existing(build: Path) -> None:
    """An existing build directory must be of this source tree."""
    source = _cache_entry(build / "CMakeCache.txt", "CMAKE_HOME_DIRECTORY")
    if source is not None and Path(source).resolve() != _ROOT.resolve():
        raise RuntimeError(f"the build directory {build} is configured for the sources in "
                           f"{source}, not {_ROOT}: give build-dir a build directory of this "
                           "checkout, or none")


def _build(settings: Optional[Dict[str, object]]) -> Path:
    """Builds the extension and returns the folder of the built package (structnum/)."""
    build = _build_dir(settings)
    jobs = _setting(settings, "jobs") or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or "4"
    if (build / "CMakeCache.txt").exists():
        _check_existing(build)
    else:
        _run(["cmake", "-S", str(_ROOT), "-B", str(build),
              f"-DCMAKE_BUILD_TYPE={_setting(settings, 'build-type') or 'Release'}",
              "-DSTRUCTNUM_BUILD_PYTHON=ON", "-DSTRUCTNUM_BUILD_TESTS=OFF",
              "-DSTRUCTNUM_BUILD_CLI=OFF", "-DSTRUCTNUM_BUILD_EXAMPLES=OFF",
              "-DSTRUCTNUM_INSTALL=OFF", f"-DPython3_EXECUTABLE={sys.executable}"])
    _run(["cmake", "--build", str(build), "--target", "structnum_python", "-j", jobs])
    package = build / "python" / _NAME
    module = package / f"_core{sysconfig.get_config_var('EXT_SUFFIX')}"
    if not module.exists():
        found = sorted(p.name for p in package.glob("_core*"))
        raise RuntimeError(f"the build directory {build} gave no {module.name} for this Python "
                           f"({sys.executable}){': only ' + ', '.join(found) if found else ''}; "
                           "configure it with -DPython3_EXECUTABLE for this Python, or give "
                           "build-dir another directory")
    return package


def _package_files(package: Path) -> Dict[str, bytes]:
    """The package's files from the source tree, and the extension module from the build."""
    files: Dict[str, bytes] = {}
    for path in sorted(_PACKAGE_SOURCE.iterdir()):
        if path.is_file() and (path.suffix in (".py", ".pyi") or path.name == "py.typed"):
            files[f"{_NAME}/{path.name}"] = path.read_bytes()
    module = f"_core{sysconfig.get_config_var('EXT_SUFFIX')}"
    files[f"{_NAME}/{module}"] = (package / module).read_bytes()
    return files


# --- wheels ----------------------------------------------------------------------------------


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


def get_requires_for_build_sdist(config_settings=None) -> List[str]:
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None) -> str:
    info = Path(metadata_directory) / _dist_info()
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata(), encoding="utf-8")
    (info / "WHEEL").write_text(_wheel_file(), encoding="utf-8")
    return _dist_info()


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None) -> str:
    return _write_wheel(wheel_directory, _package_files(_build(config_settings)))


def build_editable(wheel_directory, config_settings=None, metadata_directory=None) -> str:
    """An editable install: a .pth file that puts the build directory's package on the path
    (rebuild with cmake --build to pick up changes of the C++ or Python sources)."""
    package = _build(config_settings)
    return _write_wheel(wheel_directory, {f"{_NAME}.pth": f"{package.parent}\n".encode()})


# --- sdists ----------------------------------------------------------------------------------

# What a tree holds that is not a source: build directories, environments, caches.
_NOT_SOURCE_FOLDERS = re.compile(r"^(build.*|\.?venv|\.git|__pycache__|\.\w+_cache)$")


def _source_files() -> Iterator[Tuple[Path, str]]:
    """(path, name in the tree) of every source file: git's files of a checkout, else every file
    of the tree but its build directories and caches."""
    try:
        listed = subprocess.run(["git", "-C", str(_ROOT), "ls-files", "-z"], check=True,
                                capture_output=True).stdout.decode("utf-8").split("\0")
        names = sorted(n for n in listed if n and (_ROOT / n).is_file())
    except (OSError, subprocess.CalledProcessError):
        names = []
        for folder, subfolders, files in os.walk(_ROOT):
            subfolders[:] = sorted(d for d in subfolders if not _NOT_SOURCE_FOLDERS.match(d))
            for f in sorted(files):
                if not f.endswith(".pyc"):
                    names.append(str((Path(folder) / f).relative_to(_ROOT)))
    for name in names:
        yield _ROOT / name, name


def build_sdist(sdist_directory, config_settings=None) -> str:
    """A source archive of the whole tree (the extension is built from the project's CMake),
    with this backend and pyproject.toml at its top, where a build from it finds them."""
    base = f"{_NAME}-{_version()}"
    sdist = f"{base}.tar.gz"
    top = {name: _HERE / name for name in ("pyproject.toml", "build_backend.py")}

    def add(archive: tarfile.TarFile, name: str, data: bytes, mode: int = 0o644) -> None:
        info = tarfile.TarInfo(f"{base}/{name}")
        info.size, info.mode, info.mtime = len(data), mode, 0
        archive.addfile(info, io.BytesIO(data))

    with tarfile.open(Path(sdist_directory) / sdist, "w:gz", format=tarfile.PAX_FORMAT) as archive:
        add(archive, "PKG-INFO", _metadata().encode("utf-8"))
        for name, path in top.items():
            add(archive, name, path.read_bytes())
        for path, name in _source_files():
            if name in top or name == "PKG-INFO":
                continue
            add(archive, name, path.read_bytes(), 0o755 if os.access(path, os.X_OK) else 0o644)
    return sdist


__all__ = ["build_wheel", "build_editable", "build_sdist", "get_requires_for_build_wheel",
           "get_requires_for_build_editable", "get_requires_for_build_sdist",
           "prepare_metadata_for_build_wheel", "prepare_metadata_for_build_editable"]
