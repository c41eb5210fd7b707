"""Installs the package as its users do, offline, into fresh virtual environments with the
system's packages (numpy, pytest, dask), by pip with the package's own build backend.

    python3 install_in_venv.py BUILD_DIR VENV_DIR [PYTEST ARGS...]
        over the given build directory, then the test suite on the installed copy, run from
        outside the tree;
    python3 install_in_venv.py --checkout SOURCE_DIR WORK_DIR
        both install forms of the README, as written, from a copy of the checkout in another
        folder (WORK_DIR/tree): `pip install ./python` (a build directory of the copy's own,
        under the temporary directory) and `pip install --config-settings build-dir=build
        ./python` (the copy's ./build, then reused); each installed copy computes a number
        that must equal the build tree's bit for bit.

The interpreter is the one running this script (CMake's Python3_EXECUTABLE, /usr/bin/python3 by
default), as the README's `/usr/bin/python3 -m venv`.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import Dict, List

PIP = ["-m", "pip", "install", "--quiet", "--no-cache-dir", "--no-build-isolation", "--no-index"]

# A number of the installed package, printed exactly: PSA at 1 s, 5 %, of the built-in record.
PROBE = ("import structnum\n"
         "t, v = structnum.synthetic_acceleration()\n"
         "s = structnum.response_spectrum(structnum.resample(t, v, 0.02), 0.02, [1.0])\n"
         "print(structnum.__file__)\n"
         "print(float(s.psa[0, 0]).hex())\n")


def _run(command: List[str], cwd: Path, env: Dict[str, str]) -> str:
    print("+", " ".join(command), flush=True)
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stdout.write(done.stdout)
        sys.stderr.write(done.stderr)
        raise SystemExit(f"failed ({done.returncode}): {' '.join(command)}")
    return done.stdout


def _fresh_venv(venv: Path, cwd: Path, env: Dict[str, str]) -> Path:
    shutil.rmtree(venv, ignore_errors=True)
    _run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], cwd, env)
    return venv / "bin" / "python"


def _probe(python: Path, venv: Path, env: Dict[str, str]) -> str:
    """The probe's number from the installed copy, run outside every tree."""
    with tempfile.TemporaryDirectory() as cwd:
        location, number = _run([str(python), "-c", PROBE], Path(cwd), env).split()
    if venv.resolve() not in Path(location).resolve().parents:
        raise SystemExit(f"structnum was imported from {location}, not from {venv}")
    return number


def _copy_checkout(source: Path, tree: Path) -> None:
    """The checkout's files (tracked, and new ones not ignored) copied to another folder."""
    shutil.rmtree(tree, ignore_errors=True)
    try:
        listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached",
                                 "--others", "--exclude-standard"], check=True,
                                capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError):  # not a git checkout: all but the builds
        shutil.copytree(source, tree, ignore=shutil.ignore_patterns(
            "build*", ".venv", "venv", ".git", "__pycache__"))
        return
    for name in sorted(set(listed.decode().split("\0")) - {""}):
        if (source / name).is_file():
            (tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source / name, tree / name)


def checkout(source: Path, work: Path) -> int:
    import structnum  # the build tree's (PYTHONPATH), whose number the installs must give

    t, v = structnum.synthetic_acceleration()
    expected = float(structnum.response_spectrum(structnum.resample(t, v, 0.02), 0.02,
                                                 [1.0]).psa[0, 0]).hex()
    tree, temporary = work / "tree", work / "tmp"
    _copy_checkout(source, tree)
    shutil.rmtree(temporary, ignore_errors=True)
    temporary.mkdir(parents=True)
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    env["TMPDIR"] = str(temporary)  # the default build directory lands here, not in /tmp
    venv = tree / ".venv"

    # pip install ./python: a build directory of the copy's own, keyed by its path.
    python = _fresh_venv(venv, tree, env)
    _run([str(python), *PIP, "./python"], tree, env)
    if _probe(python, venv, env) != expected:
        raise SystemExit("the install from the copy gives another number than the build tree")
    builds = [p for p in temporary.iterdir() if p.name.startswith("structnum-python-")]
    if len(builds) != 1 or not (builds[0] / "CMakeCache.txt").exists():
        raise SystemExit(f"expected one build directory of the copy in {temporary}: {builds}")
    home = [line for line in (builds[0] / "CMakeCache.txt").read_text().splitlines()
            if line.startswith("CMAKE_HOME_DIRECTORY:")]
    if home != [f"CMAKE_HOME_DIRECTORY:INTERNAL={tree.resolve()}"]:
        raise SystemExit(f"the copy's build directory builds other sources: {home}")

    # pip install --config-settings build-dir=build ./python: the copy's own ./build.
    python = _fresh_venv(venv, tree, env)
    form = [str(python), *PIP, "--config-settings", "build-dir=build", "./python"]
    _run(form, tree, env)
    if (tree / "python" / "build").exists() or not (tree / "build" / "CMakeCache.txt").exists():
        raise SystemExit("build-dir=build was not taken as the checkout's ./build")
    if _probe(python, venv, env) != expected:
        raise SystemExit("the install over ./build gives another number than the build tree")
    # Again: the build directory is reused as it is, neither configured nor built again.
    cache = tree / "build" / "CMakeCache.txt"
    module = next((tree / "build" / "python" / "structnum").glob("_core*.so"))
    before = (cache.stat().st_mtime_ns, module.stat().st_mtime_ns)
    _run([*form[:4], "--force-reinstall", "--no-deps", *form[4:]], tree, env)
    if (cache.stat().st_mtime_ns, module.stat().st_mtime_ns) != before:
        raise SystemExit("the second install over ./build configured or built it again")
    if _probe(python, venv, env) != expected:
        raise SystemExit("the reinstall over ./build gives another number")
    print(f"both install forms from {tree} give PSA(1 s) = {float.fromhex(expected)!r}")
    return 0


def suite(build: Path, venv: Path, pytest_args: List[str]) -> int:
    here = Path(__file__).resolve().parent
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)  # the installed copy, not the build tree's
    python = _fresh_venv(venv, here, env)
    _run([str(python), *PIP, "--config-settings", f"build-dir={build}", str(here.parent)], here,
         env)
    _probe(python, venv, env)
    with tempfile.TemporaryDirectory() as cwd:
        command = [str(python), "-m", "pytest", "-p", "no:cacheprovider", str(here), *pytest_args]
        return subprocess.run(command, cwd=cwd, env=env).returncode


def main() -> int:
    if len(sys.argv) >= 2 and sys.argv[1] == "--checkout":
        return checkout(Path(sys.argv[2]).resolve(), Path(sys.argv[3]).resolve())
    return suite(Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve(), sys.argv[3:])


if __name__ == "__main__":
    sys.exit(main())
