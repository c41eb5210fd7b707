# structnum.dask on a local cluster of two worker processes: the spectra and rotated spectra of a
# collection of record files, partitioned over the workers, equal the single-machine batch.
import numpy as np
import pytest

import structnum
from conftest import DT

dask = pytest.importorskip("dask", reason="dask is not installed (tools/install-deps.sh)")
distributed = pytest.importorskip("distributed",
                                  reason="distributed is not installed (tools/install-deps.sh)")
pd = pytest.importorskip("pandas", reason="pandas is not installed (tools/install-deps.sh)")
import structnum.dask as snd  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as c:
            yield c


@pytest.fixture(scope="module")
def files(synthetic, tmp_path_factory):
    """Seven one-column files of different records (written to read back exactly)."""
    folder = tmp_path_factory.mktemp("records")
    paths = []
    for k in range(7):
        samples = np.roll(synthetic, 37 * k)[: synthetic.size - 20 * k] * (1.0 + 0.1 * k)
        path = folder / f"record{k}.txt"
        np.savetxt(path, samples, fmt="%.17g")
        paths.append(str(path))
    return paths


PERIODS = [0.05, 0.1, 0.2, 0.5, 1.0, 2.0]


def test_spectra_over_the_cluster_equal_the_batch(client, files):
    table = snd.spectra(files, PERIODS, (0.02, 0.05), client=client, partition_size=3,
                        dt=DT, units="g")
    records = [structnum.read_record(f, dt=DT, units="g") for f in files]
    local = snd.spectra_frame(structnum.spectra(records, PERIODS, (0.02, 0.05)), files)
    pd.testing.assert_frame_equal(table, local, check_exact=True)
    assert len(table) == len(files) * 2 * len(PERIODS)
    first = table[(table.file == files[4]) & (table.damping == 0.05)]
    alone = structnum.response_spectrum(records[4], periods=PERIODS)
    assert first.psa.to_numpy().tobytes() == alone.psa[0].tobytes()
    assert first.period.tolist() == PERIODS and set(table.unit) == {"g"}


def test_rotated_spectra_over_the_cluster(client, files):
    # Components of equal length: the files differ in length, so each is paired with its own
    # samples reversed, written beside it.
    same = []
    for a in (files[0], files[3], files[6]):
        reversed_path = a.replace(".txt", "-reversed.txt")
        np.savetxt(reversed_path, np.loadtxt(a)[::-1], fmt="%.17g")
        same.append((a, reversed_path))
    table = snd.rotated_spectra(same, PERIODS, percentiles=(50.0, 100.0), angle_step=10.0,
                                client=client, partition_size=2, dt=DT, units="g")
    for a, b in same:
        r = structnum.rotated_spectrum(structnum.read_record(a, dt=DT, units="g"),
                                       structnum.read_record(b, dt=DT, units="g"),
                                       periods=PERIODS, percentiles=(50.0, 100.0),
                                       angle_step=10.0)
        rows = table[(table["first"] == a) & (table["second"] == b)]
        assert rows.psa.to_numpy().tobytes() == r.rotd.ravel().tobytes()
        assert rows.percentile.tolist() == [50.0] * len(PERIODS) + [100.0] * len(PERIODS)


def test_a_bad_file_fails_the_computation(client, files, tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_text("0.1\nnot a number\n")
    with pytest.raises(ValueError, match="bad.txt:2"):
        snd.spectra([files[0], str(bad)], PERIODS, client=client, dt=DT, units="g")
