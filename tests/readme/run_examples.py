"""Runs the README's examples as a reader would, from a checkout: every shell block that calls the
tool, and the first Python example, each in a fresh folder laid out as the checkout is (its
`build` the build tree, `../shared` the reference data beside it), so that nothing is written
into the real checkout. Comment lines of a block that stand alone (`# ...` after the commands)
are the output the README shows: the block must print exactly those lines.

    run_examples.py README.md BUILD_DIR DATA_DIR [--require-data]
"""

import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# Blocks that are not examples of the tool: the set-up commands (CI runs them), the Python
# install forms (their own test), the cluster and cross builds, the Fortran compile lines.
NOT_RUN = ("bash tools/install-deps.sh", "/usr/bin/python3 -m venv", "dask scheduler",
           "gfortran", "cmake -S", "i686-w64-mingw32")


def blocks(readme):
    for m in re.finditer(r"```(sh|python)\n(.*?)```", readme, flags=re.S):
        yield readme[: m.start()].count("\n") + 1, m.group(1), m.group(2)


def shown_output(text):
    # The lines that stand as comments on their own, after the first command: what it prints.
    lines = text.splitlines()
    out = [l for l in lines if l.startswith("# ")]
    return [l[2:] for l in out]


def main():
    readme, build, data = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    require_data = "--require-data" in sys.argv[4:]
    text = readme.read_text(encoding="utf-8")
    ran, skipped, faults = 0, 0, []
    first_python = True
    for line, lang, body in blocks(text):
        if lang == "sh":
            if "./build/cli/structnum" not in body or any(body.lstrip().startswith(p)
                                                          for p in NOT_RUN):
                continue
        elif not first_python or "import structnum" not in body:
            continue
        else:
            first_python = False
        needs_data = "../shared" in body
        if needs_data and not data.is_dir():
            if require_data:
                faults.append(f"README.md:{line}: needs {data}, which is missing")
            else:
                print(f"README.md:{line}: skipped: {data} is missing")
                skipped += 1
            continue
        with tempfile.TemporaryDirectory() as top:
            checkout = Path(top) / "checkout"
            checkout.mkdir()
            (checkout / "build").symlink_to(build.resolve())
            if data.is_dir():
                (Path(top) / "shared").mkdir()
                (Path(top) / "shared" / "data").symlink_to(data.resolve())
            env = dict(os.environ, PYTHONPATH=str(build.resolve() / "python"))
            if lang == "sh":
                command = ["bash", "-e", "-o", "pipefail", "-c", body]
            else:
                command = [sys.executable, "-c", body]
            r = subprocess.run(command, cwd=checkout, env=env, capture_output=True, text=True,
                               timeout=600)
            ran += 1
            if r.returncode != 0:
                faults.append(f"README.md:{line}: exit {r.returncode}\n{r.stderr[-2000:]}")
                continue
            expected = shown_output(body) if lang == "sh" else []
            if expected and r.stdout.splitlines() != expected:
                faults.append(f"README.md:{line}: prints\n{r.stdout}\nwhere the README shows\n"
                              + "\n".join(expected))
            if lang == "python":
                # The example's own comment states the 5 % PSA at 1 s.
                stated = re.search(r"5 % PSA at T = 1 s: (\[[^\]]+\])", body)
                if stated and stated.group(1) not in r.stdout:
                    faults.append(f"README.md:{line}: does not print {stated.group(1)}:\n{r.stdout}")
    for f in faults:
        print(f, file=sys.stderr)
    print(f"{ran} README examples run, {skipped} skipped, {len(faults)} failed")
    return 1 if faults or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
