# The package imports without Dask and computes a spectrum of the built-in record.
import subprocess
import sys

import numpy as np

import structnum


def test_import_computes_a_spectrum_without_dask():
    t, v = structnum.synthetic_acceleration()
    record = structnum.resample(t, v, 0.02)
    s = structnum.response_spectrum(record, 0.02, dampings=[0.02, 0.05])
    assert s.psa.shape == (2, 111)
    assert np.array_equal(s.periods, structnum.STANDARD_PERIODS)
    # In a fresh interpreter: other tests of this one import structnum.dask.
    subprocess.run([sys.executable, "-c",
                    "import sys, structnum; assert 'dask' not in sys.modules, 'dask imported'"],
                   check=True)
