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


@pytest.fixture(scope="module")
def many(synthetic, tmp_path_factory):
    """63 short one-column files, the 40th (index 39) of one sample, which the batch refuses,
    and the 11th (index 10) not a record at all."""
    folder = tmp_path_factory.mktemp("many")
    paths = []
    for k in range(63):
        path = folder / f"r{k:02d}.txt"
        if k == 39:
            path.write_text("0.1\n")
        elif k == 10:
            path.write_text("0.1\nnot a number\n")
        else:
            np.savetxt(path, np.roll(synthetic, 11 * k)[:300], fmt="%.17g")
        paths.append(str(path))
    return paths


def test_a_bad_record_is_named_by_its_file_and_place_in_the_whole_list(client, many):
    files = many[:10] + many[11:]  # every file readable; the one-sample record is now 39th
    with pytest.raises(structnum.BatchError) as e:
        snd.spectra(files, PERIODS, client=client, partition_size=8, dt=DT, units="g")
    bad = many[39]
    assert str(e.value) == (f"record 39 of 62 ({bad}): the record has 1 sample; at least 2 are "
                            "needed")
    assert (e.value.index, e.value.path) == (38, bad)
    assert e.value.reason == "the record has 1 sample; at least 2 are needed"
    with pytest.raises(structnum.RecordError, match=r"r10.txt:2") as e:
        snd.spectra(many[:20], PERIODS, partition_size=8, dt=DT, units="g")
    assert e.value.index == 10


def test_collected_errors_leave_the_good_records_rows(client, many):
    table, failures = snd.spectra(many, PERIODS, client=client, partition_size=8, dt=DT,
                                  units="g", errors="collect")
    good = [f for k, f in enumerate(many) if k not in (10, 39)]
    records = [structnum.read_record(f, dt=DT, units="g") for f in good]
    local = snd.spectra_frame(structnum.spectra(records, PERIODS), good)
    pd.testing.assert_frame_equal(table, local, check_exact=True)
    assert failures["index"].tolist() == [10, 39]
    assert failures["file"].tolist() == [many[10], many[39]]
    assert failures["error"].tolist() == ["RecordError", "BatchError"]
    assert "r10.txt:2" in failures["message"][0]
    assert failures["message"][1].startswith(f"record 40 of 63 ({many[39]}): the record has 1")
    # Nothing fails: the failures' table is empty, with its columns.
    table, failures = snd.spectra(good[:5], PERIODS, dt=DT, units="g", errors="collect")
    assert len(failures) == 0 and list(failures) == ["index", "file", "error", "message"]
    assert len(table) == 5 * len(PERIODS)
    with pytest.raises(ValueError, match="errors must be 'raise' or 'collect', not 'skip'"):
        snd.spectra(good, PERIODS, dt=DT, errors="skip")


def test_collected_errors_of_pairs(client, files, tmp_path):
    short = tmp_path / "short.txt"
    short.write_text("0.1\n")  # one sample: no pair to turn
    pairs = [(files[0], files[0]), (files[0], str(short)), (files[2], files[2])]
    table, failures = snd.rotated_spectra(pairs, PERIODS, angle_step=30.0, client=client,
                                          partition_size=2, dt=DT, units="g", errors="collect")
    assert failures["index"].tolist() == [1] and failures["error"].tolist() == ["ValueError"]
    assert failures["message"][0] == (f"record 2 of 3 ({files[0]}, {short}): the record has 1 "
                                      "sample; at least 2 are needed")
    assert table["first"].unique().tolist() == [files[0], files[2]]
    with pytest.raises(structnum.BatchError, match=r"record 2 of 3 \(.*\): the record has 1"):
        snd.rotated_spectra(pairs, PERIODS, angle_step=30.0, client=client, partition_size=2,
                            dt=DT, units="g")


def test_format_is_a_deprecated_spelling_of_format_in(files):
    new = snd.spectra(files[:2], PERIODS, dt=DT, units="g", format_in="one-column")
    with pytest.warns(DeprecationWarning, match="format= is deprecated; use format_in="):
        old = snd.spectra(files[:2], PERIODS, dt=DT, units="g", format="one-column")
    pd.testing.assert_frame_equal(new, old, check_exact=True)


def test_a_unit_that_contradicts_the_files_is_refused_unless_overridden(client, tmp_path):
    # The files state g; "cm/s2" would relabel them, as read_record refuses it.
    path = tmp_path / "stated.txt"
    path.write_text("time (s), acc (g)\n" + "".join(f"{0.02 * k:.2f}, {0.01 * (k % 5)}\n"
                                                     for k in range(200)))
    with pytest.raises(ValueError, match=r"states its values in g, not cm/s2"):
        snd.spectra([str(path)], PERIODS, client=client, units="cm/s2")
    table = snd.spectra([str(path)], 1.0, client=client, units="cm/s2", units_override=True)
    assert set(table.unit) == {"cm/s2"} and table.period.tolist() == [1.0]
