# Many threads asked for under a limit of the address space: the batch runs on as many as can
# start and gives the same spectra as on one thread, rather than ending the interpreter.
import subprocess
import sys

_CHILD = r"""
import resource

import numpy as np

import structnum

with open("/proc/self/statm") as f:
    mapped = int(f.read().split()[0]) * resource.getpagesize()
limit = mapped + (2 << 30)  # 2 GiB above what is mapped: room for a dozen threads
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
a = np.sin(np.arange(4000) * 0.05)
records = [(a * (1 + k % 7), 0.01) for k in range(1000)]  # work for a thousand threads
one = structnum.spectra(records, jobs=1)
many = structnum.spectra(records, jobs=1000)
assert all(np.array_equal(x.psa, y.psa) and np.array_equal(x.sd, y.sd) for x, y in zip(one, many))
print("same")
"""


def test_a_thousand_jobs_under_an_address_space_limit_give_the_same_spectra():
    if not sys.platform.startswith("linux"):
        return
    r = subprocess.run([sys.executable, "-c", _CHILD], capture_output=True, text=True, timeout=300)
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip() == "same"
