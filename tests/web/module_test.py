"""The web modules under Node against the native tool: the constant-ductility table of a
synthetic record (yield strengths, excursions and input energies) from structnum-simd.mjs and
structnum-plain.mjs is the native tool's file byte for byte. The modules' inelastic room is
built without 128-bit SIMD because Clang 14's WebAssembly code for the vectorised energy sums
gave other input energies (docs/architecture.md); this is the check that would see it again.

    module_test.py --tool STRUCTNUM --app APP_FOLDER
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
NODE = None
COMMAND = ["inelastic", "pulse.AT2", "--ductility", "2,4", "--hardening", "0.02",
           "--periods", "0.1,0.3,1,2", "--format", "json"]


def synthetic_at2():
    """Two enveloped sines and a pulse (in g) at 0.01 s, five values to a line as %15.7E."""
    n, dt = 1200, 0.01
    values = []
    for k in range(n):
        t = k * dt
        envelope = (t / 2.0) ** 2 * math.exp(2.0 - t) if t < 12.0 else 0.0
        a = 0.3 * envelope * (math.sin(2.0 * math.pi * 1.3 * t)
                              + 0.6 * math.sin(2.0 * math.pi * 3.7 * t))
        a += 0.4 * math.exp(-((t - 3.0) / 0.4) ** 2) * math.sin(2.0 * math.pi * 0.8 * (t - 3.0))
        values.append("%15.7E" % a)
    lines = ["".join(values[k:k + 5]) for k in range(0, n, 5)]
    header = ["PEER NGA STRONG MOTION DATABASE RECORD", "Synthetic pulse, 1/1/2000, Station, 000",
              "ACCELERATION TIME SERIES IN UNITS OF G", "NPTS=%7d, DT=   .0100 SEC," % n]
    return "\n".join(header + lines) + "\n"


class WebModules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="structnum_module_")
        cls.record = os.path.join(cls.folder, "pulse.AT2")
        with open(cls.record, "w") as f:
            f.write(synthetic_at2())
        out = os.path.join(cls.folder, "native.json")
        subprocess.run([ARGS.tool, *COMMAND, "--out", out], cwd=cls.folder, check=True)
        with open(out) as f:
            cls.native = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def module_output(self, variant):
        module = os.path.join(ARGS.app, "structnum-%s.mjs" % variant)
        run = subprocess.run([NODE, "--no-experimental-fetch", os.path.join(HERE, "run_module.mjs"),
                              module, "table.json", self.record, "--", *COMMAND],
                             cwd=self.folder, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def test_the_table_has_energies_and_yielding(self):
        self.assertIn("input_energy_cm2_s2", self.native)
        self.assertIn('"reached"', self.native)

    def test_each_module_gives_the_native_file(self):
        for variant in ("simd", "plain"):
            with self.subTest(module=variant):
                self.assertEqual(self.module_output(variant), self.native)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--app", required=True)
    ARGS, rest = parser.parse_known_args()
    NODE = shutil.which("node")
    if NODE is None:
        print("module_test: skipped, node not found")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
