"""Installs the package as its users do and runs the test suite on the installed copy: a fresh
virtual environment with the system's packages (numpy, pytest, dask), pip offline with the
package's own build backend over the given build directory, then pytest from outside the tree.

    python3 install_in_venv.py BUILD_DIR VENV_DIR [PYTEST ARGS...]
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def main() -> int:
    build, venv = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    here = Path(__file__).resolve().parent
    shutil.rmtree(venv, ignore_errors=True)
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = venv / "bin" / "python"
    subprocess.run([str(python), "-m", "pip", "install", "--quiet", "--no-cache-dir",
                    "--no-build-isolation", "--no-index", "--config-settings",
                    f"build-dir={build}", str(here.parent)], check=True)
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)  # the installed copy, not the build tree's
    with tempfile.TemporaryDirectory() as cwd:
        found = subprocess.run([str(python), "-c", "import structnum; print(structnum.__file__)"],
                               cwd=cwd, env=env, check=True, capture_output=True, text=True)
        location = Path(found.stdout.strip())
        if venv not in location.parents:
            print(f"structnum was imported from {location}, not from {venv}", file=sys.stderr)
            return 1
        command = [str(python), "-m", "pytest", "-p", "no:cacheprovider", str(here), *sys.argv[3:]]
        return subprocess.run(command, cwd=cwd, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
