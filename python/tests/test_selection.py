# The record index and the selection from it: the selection against a brute-force ranking of the
# same database with sqlite3 and numpy, the tables read back, and bad input through the tool
# (exit 2, the database unchanged).
import hashlib
import io
import math
import os
import sqlite3
import subprocess

import numpy as np
import pytest

import structnum

PAIRS = 18

pytestmark = pytest.mark.skipif(not structnum.RECORD_INDEX,
                                reason="this build has no record index (no SQLite)")


def _write_pair(folder, k, samples=800, per_event=3):
    event = k // per_event
    for azimuth, phase in ((90, 0.0), (360, 1.3)):
        f1 = 0.5 + 0.37 * (k % 11)
        f2 = 2.0 + 0.61 * (k % 7)
        amplitude = 0.05 + 0.02 * (k % 13)
        t = 0.01 * np.arange(samples)
        a = amplitude * t * np.exp(-t / 2.0) * (np.sin(2 * np.pi * f1 * t + phase) +
                                                0.5 * np.sin(2 * np.pi * f2 * t + 2 * phase))
        lines = ["PEER NGA STRONG MOTION DATABASE RECORD",
                 f"Event-{event}, 1/{event % 28 + 1}/2000, Station-{k}, {azimuth}",
                 "ACCELERATION TIME SERIES IN UNITS OF G",
                 f"NPTS={samples}, DT= .0100 SEC"]
        values = [f"{v:15.7E}" for v in a]
        lines += ["".join(values[i:i + 5]) for i in range(0, samples, 5)]
        (folder / f"P{k:04d}_SYN{azimuth:03d}.AT2").write_text("\n".join(lines) + "\n")


@pytest.fixture(scope="module")
def index(tmp_path_factory):
    folder = tmp_path_factory.mktemp("records")
    for k in range(PAIRS):
        _write_pair(folder, k)
    database = folder.parent / "records.sqlite"
    summary = structnum.build_index(folder, database, dampings=[0.02], jobs=2, batch_size=5)
    assert summary.loc[0, "pairs"] == PAIRS and summary.loc[0, "failed"] == 0
    return database


TARGET = ([0.01, 0.2, 0.8, 3.0, 20.0], [0.3, 0.9, 0.7, 0.15, 0.005])


def _log_log(periods, values, at):
    return np.exp(np.interp(np.log(at), np.log(periods), np.log(values)))


def _brute_force(database, count, periods, scale, max_per_event, measure, damping=0.05):
    """Every pair's factor and misfit from the blobs, ranked, then the greedy pick."""
    con = sqlite3.connect(database)
    grid = np.array([r[0] for r in con.execute("SELECT period_s FROM periods ORDER BY 1")])
    rows = con.execute(
        "SELECT p.pair_id, p.event, s.rotd50_g, s.rotd100_g, a.psa_g, b.psa_g FROM pairs p "
        "JOIN pair_spectra s ON s.pair_id = p.pair_id AND s.damping = ? "
        "JOIN record_spectra a ON a.record_id = p.record_1 AND a.damping = ? "
        "JOIN record_spectra b ON b.record_id = p.record_2 AND b.damping = ?",
        (damping, damping, damping)).fetchall()
    con.close()
    inside = (grid >= periods[0]) & (grid <= periods[1])
    target = _log_log(TARGET[0], TARGET[1], grid[inside])
    ranked = []
    for pair_id, event, rotd50, rotd100, a, b in rows:
        curves = {"rotd50": np.frombuffer(rotd50, "<f8"), "rotd100": np.frombuffer(rotd100, "<f8"),
                  "geomean": np.sqrt(np.frombuffer(a, "<f8") * np.frombuffer(b, "<f8"))}
        residual = np.log(target) - np.log(curves[measure][inside])
        ln_scale = min(max(residual.mean(), math.log(scale[0])), math.log(scale[1]))
        misfit = math.sqrt(np.mean((residual - ln_scale) ** 2))
        ranked.append((misfit, pair_id, event, math.exp(ln_scale)))
    ranked.sort()
    suite, per_event = [], {}
    for misfit, pair_id, event, factor in ranked:
        if max_per_event and per_event.get(event, 0) == max_per_event:
            continue
        per_event[event] = per_event.get(event, 0) + 1
        suite.append((pair_id, factor, misfit))
        if len(suite) == count:
            break
    return suite


@pytest.mark.parametrize("count, periods, scale, max_per_event, measure, damping", [
    (5, (0.1, 4.0), (0.5, 4.0), 1, "rotd50", 0.05),
    (11, (0.2, 2.0), (0.25, 10.0), 3, "rotd100", 0.05),
    (8, (0.05, 8.0), (0.9, 1.1), 2, "geomean", 0.02),
    (PAIRS, (0.01, 20.0), (0.01, 100.0), None, "rotd50", 0.05),
])
def test_selection_is_the_brute_force_ranking(index, count, periods, scale, max_per_event,
                                              measure, damping):
    suite = structnum.select(index, TARGET, count=count, periods=periods, scale=scale,
                             max_per_event=max_per_event, measure=measure, damping=damping)
    expected = _brute_force(index, count, periods, scale, max_per_event, measure, damping)
    assert list(suite["pair_id"]) == [p for p, _, _ in expected]
    np.testing.assert_allclose(suite["scale_factor"], [f for _, f, _ in expected], rtol=1e-12)
    np.testing.assert_allclose(suite["misfit"], [m for _, _, m in expected], rtol=1e-9)
    assert list(suite["rank"]) == list(range(1, count + 1))
    assert suite.attrs["candidates"] == PAIRS


def test_a_design_target_selects_as_its_table(index):
    target = structnum.asce7_spectrum(1.0, 0.6, 8.0, structnum.STANDARD_PERIODS)
    by_object = structnum.select(index, target, count=4)
    by_table = structnum.select(index, (target.periods, target.values), count=4)
    assert list(by_object["pair_id"]) == list(by_table["pair_id"])
    np.testing.assert_array_equal(by_object.attrs["target"], target.values)


@pytest.mark.filterwarnings("ignore:.*longer than the record")
def test_the_index_reads_back_with_sqlite3(index):
    tables = structnum.read_index(index)
    assert len(tables["pairs"]) == PAIRS and len(tables["records"]) == 2 * PAIRS
    np.testing.assert_array_equal(tables["periods"], structnum.STANDARD_PERIODS)
    pair = tables["pairs"].iloc[0]
    record = structnum.read_record(pair["file_1"])
    psa = tables["records"].set_index("record_id").loc[pair["record_1"], "psa_g"]
    own = structnum.response_spectrum(record.samples, record.dt,
                                      periods=structnum.STANDARD_PERIODS, dampings=[0.05])
    np.testing.assert_array_equal(psa, np.asarray(own.psa).ravel())
    assert np.all(pair["rotd50_g"] <= pair["rotd100_g"])


def test_bad_selections_raise(index):
    with pytest.raises(ValueError, match="leave"):
        structnum.select(index, TARGET, count=PAIRS + 1)
    with pytest.raises(ValueError, match="outside the target"):
        structnum.select(index, TARGET, periods=(0.005, 4.0))
    with pytest.raises(ValueError):
        structnum.select(index, ([1.0, 0.5], [1.0, 1.0]))
    with pytest.raises(ValueError, match="0.1 is not in the index, which holds 0.02,0.05"):
        structnum.select(index, TARGET, damping=0.1)


@pytest.fixture
def tool_path():
    path = os.environ.get("STRUCTNUM_TOOL")
    if not path:
        pytest.skip("STRUCTNUM_TOOL (the built structnum tool) is not set: run the tests by ctest")
    return path


def _digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def test_the_tool_exits_2_and_leaves_the_database(index, tool_path, tmp_path):
    target = tmp_path / "target.csv"
    target.write_text("period_s,psa_g\n" + "".join(
        f"{t},{v}\n" for t, v in zip(*TARGET)))
    bad_target = tmp_path / "bad.csv"
    bad_target.write_text("period_s,psa_g\n1.0,0.5\n0.5,0.4\n")
    other = tmp_path / "other.sqlite"
    con = sqlite3.connect(other)
    con.executescript("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                      "INSERT INTO meta VALUES ('schema', 'structnum-record-index');"
                      "PRAGMA user_version = 9;")
    con.close()
    cases = [
        (["select", "--db", index, "--target", target, "--count", str(PAIRS + 1)], index,
         "constraints leave"),
        (["select", "--db", index, "--target", target, "--periods", "0.001,4"], index,
         "outside the target"),
        (["select", "--db", index, "--target", bad_target], index, "increas"),
        (["select", "--db", other, "--target", target], other, "schema version 9"),
        (["index", tmp_path, "--db", other], other, "schema version 9"),
        (["index", tmp_path / "missing", "--db", index], index, "neither a folder"),
    ]
    for args, database, message in cases:
        before = _digest(database)
        run = subprocess.run([tool_path] + [str(a) for a in args], capture_output=True, text=True,
                             cwd=tmp_path)
        assert run.returncode == 2, (args, run.stderr)
        assert message in run.stderr, (args, run.stderr)
        assert _digest(database) == before, args


def test_the_tool_writes_the_suite_the_function_gives(index, tool_path, tmp_path):
    target = tmp_path / "target.csv"
    target.write_text("period_s,psa_g\n" + "".join(f"{t},{v}\n" for t, v in zip(*TARGET)))
    run = subprocess.run([tool_path, "select", "--db", str(index), "--target", str(target),
                          "--count", "4", "--max-per-event", "1", "--code", "asce7",
                          "--out", "suite.csv", "--plot", "suite.svg"],
                         capture_output=True, text=True, cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    import pandas as pd

    written = pd.read_csv(tmp_path / "suite.csv")
    suite = structnum.select(index, target, count=4, max_per_event=1)
    assert list(written["file_1"]) == list(suite["file_1"])
    np.testing.assert_array_equal(written["scale_factor"], suite["scale_factor"])
    assert "asce7 check" in run.stderr
    assert (tmp_path / "suite.svg").read_text().startswith("<?xml")
    # The code check of the suite as select makes it is the one `check` makes of the suite file.
    chosen = subprocess.run([tool_path, "select", "--db", str(index), "--target", str(target),
                             "--count", "4", "--max-per-event", "1", "--code", "asce7",
                             "--format", "json"], capture_output=True, text=True, cwd=tmp_path)
    import json

    selected = json.loads(chosen.stdout)["checks"][0]
    checked = subprocess.run([tool_path, "check", "suite.csv", "--code", "asce7", "--target",
                              str(target), "--periods", "0.1,4"], capture_output=True, text=True,
                             cwd=tmp_path)
    assert checked.returncode == 0, checked.stderr
    rows = pd.read_csv(io.StringIO(checked.stdout))
    np.testing.assert_allclose(rows["mean_g"], [p["mean_g"] for p in selected["periods"]],
                               rtol=1e-9)
    assert list(rows["pass"]) == [p["pass"] for p in selected["periods"]]
