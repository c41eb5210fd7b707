"""The record index in SQLite and the selection of a suite of pairs from it.

:func:`build_index` indexes record files as the tool's ``structnum index`` does;
:func:`select` chooses a suite for a target spectrum as ``structnum select`` does; both return
pandas DataFrames (pandas is imported when they are called). :func:`read_index` reads the tables
of an index with the standard library's :mod:`sqlite3`, the spectra as numpy arrays
(little-endian float64 blobs, docs/index-schema.md).
"""

from __future__ import annotations

import os
import sqlite3
from typing import Any, Dict, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core

__all__ = ["INDEX_SCHEMA_VERSION", "RECORD_INDEX", "build_index", "select", "read_index"]

#: The schema version of the index's tables (PRAGMA user_version).
INDEX_SCHEMA_VERSION: int = 1

#: Whether this build has the record index (SQLite); without it :func:`build_index` and
#: :func:`select` raise RuntimeError (:func:`read_index` needs only the standard library).
RECORD_INDEX: bool = _core.RECORD_INDEX

_Path = Union[str, "os.PathLike[str]"]


def build_index(inputs: Union[_Path, Sequence[_Path]], database: _Path,
                dampings: Sequence[float] = (), jobs: Optional[int] = None,
                batch_size: int = 64, units: Optional[str] = None) -> Any:
    """Index every record file under the folders in an SQLite database, or bring it up to date.

    Parameters
    ----------
    inputs : path or sequence of paths
        Folders (searched recursively) or record files.
    database : path
        The index, created where missing.
    dampings : sequence of float
        Dampings stored beside 0.05.
    jobs : int, optional
        Threads that compute (default: the processors given to the process).
    batch_size : int
        Recordings committed in one transaction.
    units : {"g", "cm/s2", "m/s2"}, optional
        The unit of records whose file states none.

    Returns
    -------
    pandas.DataFrame
        One row: files found, unchanged, indexed, failed, removed, and the records and pairs in
        the index after the build.

    Raises
    ------
    ValueError
        For a database of another schema version or kind (left as it is), a folder that does not
        exist, a damping outside [0, 1).
    RuntimeError
        In a build without SQLite (:data:`RECORD_INDEX` false).
    """
    import pandas as pd

    if isinstance(inputs, (str, os.PathLike)):
        inputs = [inputs]
    summary = _core.build_record_index([os.fspath(p) for p in inputs], os.fspath(database),
                                       [float(d) for d in dampings], int(jobs or 0),
                                       int(batch_size), units)
    return pd.DataFrame([summary])


def select(database: _Path, target: Union[_Path, Any, Tuple[Sequence[float], Sequence[float]]],
           count: int = 11, periods: Tuple[float, float] = (0.1, 4.0),
           scale: Tuple[float, float] = (0.5, 4.0), max_per_event: Optional[int] = None,
           magnitude: Optional[Tuple[float, float]] = None, measure: str = "rotd50",
           damping: float = 0.05) -> Any:
    """Choose a suite of pairs from an index for a target spectrum.

    Every pair that passes the constraints is scaled by the least-squares factor of ln values
    over ``periods`` (clamped to ``scale``) and ranked by its misfit, the root mean square of the
    ln differences over those periods; the best ``count`` are taken, at most ``max_per_event``
    of one event.

    Parameters
    ----------
    database : path
        The index.
    target : path, TargetSpectrum or (periods, values)
        A target CSV file (period_s,psa_g), a :class:`structnum.TargetSpectrum`, or the periods
        [s] and values [g].
    count : int
        Pairs in the suite.
    periods : (float, float)
        The periods compared [s].
    scale : (float, float)
        Bounds of the scale factor.
    max_per_event : int, optional
        Most pairs of one event.
    magnitude : (float, float), optional
        Magnitudes admitted (pairs without one are then left out).
    measure : {"rotd50", "rotd100", "geomean"}
        The measure of a pair compared with the target.
    damping : float
        Damping of the spectra compared (one the index holds).

    Returns
    -------
    pandas.DataFrame
        One row a pair, best first: rank, file_1, file_2, channel_1, channel_2, scale_factor,
        misfit, clamped, pair_id, station, event, magnitude and spectrum (the unscaled measure at
        the index's periods, in g). ``attrs`` holds "periods", "target" (at those periods),
        "compared" (the first and last index of the periods compared) and "candidates".

    Raises
    ------
    ValueError
        For a bad target, a period range outside it, bad bounds, a database that is not an index
        of this version, and fewer pairs left by the constraints than ``count``.
    RuntimeError
        In a build without SQLite (:data:`RECORD_INDEX` false).
    """
    import pandas as pd

    if isinstance(target, (str, os.PathLike)):
        target_file: Optional[str] = os.fspath(target)
        target_periods: Sequence[float] = []
        target_values: Sequence[float] = []
    else:
        target_file = None
        periods_and_values = ((target.periods, target.values) if hasattr(target, "periods")
                              else target)
        target_periods = [float(t) for t in periods_and_values[0]]
        target_values = [float(v) for v in periods_and_values[1]]
    low, high = magnitude if magnitude is not None else (None, None)
    result = _core.select_records(os.fspath(database), target_file, target_periods,
                                  target_values, int(count), float(periods[0]),
                                  float(periods[1]), float(scale[0]), float(scale[1]),
                                  int(max_per_event or 0), low, high, measure, float(damping))
    rows = [dict(rank=k + 1, **pair) for k, pair in enumerate(result["suite"])]
    columns = ["rank", "file_1", "file_2", "channel_1", "channel_2", "scale_factor", "misfit",
               "clamped", "pair_id", "station", "event", "magnitude", "spectrum"]
    frame = pd.DataFrame(rows, columns=columns)
    frame.attrs["periods"] = result["periods"]
    frame.attrs["target"] = result["target"]
    frame.attrs["compared"] = (result["first_compared"], result["last_compared"])
    frame.attrs["candidates"] = result["candidates"]
    return frame


def read_index(database: _Path, damping: float = 0.05) -> Dict[str, Any]:
    """The tables of an index as DataFrames, read with the standard library's sqlite3.

    Parameters
    ----------
    database : path
        The index (opened read-only).
    damping : float
        The damping of the spectra read.

    Returns
    -------
    dict of str to pandas.DataFrame or numpy.ndarray
        "files", "records" and "pairs" as their tables (the pairs with their files' paths and
        RotD50 and RotD100 arrays, the records with their PSA arrays), "periods" an array [s].

    Raises
    ------
    ValueError
        For a database that is not an index of this version.
    """
    import pandas as pd

    connection = sqlite3.connect(f"file:{os.fspath(database)}?mode=ro", uri=True)
    try:
        version = connection.execute("PRAGMA user_version").fetchone()[0]
        if version != INDEX_SCHEMA_VERSION:
            raise ValueError(f"{os.fspath(database)}: an index of schema version {version}; "
                             f"this structnum reads version {INDEX_SCHEMA_VERSION}")
        periods = np.array([row[0] for row in connection.execute(
            "SELECT period_s FROM periods ORDER BY period_index")])
        files = pd.read_sql_query("SELECT * FROM files ORDER BY file_id", connection)
        records = pd.read_sql_query(
            "SELECT r.*, s.psa_g FROM records r LEFT JOIN record_spectra s "
            "ON s.record_id = r.record_id AND s.damping = ? ORDER BY r.record_id",
            connection, params=(damping,))
        pairs = pd.read_sql_query(
            "SELECT p.*, f1.path AS file_1, f2.path AS file_2, s.rotd50_g, s.rotd100_g "
            "FROM pairs p JOIN records r1 ON r1.record_id = p.record_1 "
            "JOIN records r2 ON r2.record_id = p.record_2 "
            "JOIN files f1 ON f1.file_id = r1.file_id JOIN files f2 ON f2.file_id = r2.file_id "
            "LEFT JOIN pair_spectra s ON s.pair_id = p.pair_id AND s.damping = ? "
            "ORDER BY p.pair_id", connection, params=(damping,))
    finally:
        connection.close()

    def arrays(column):
        return [np.frombuffer(b, dtype="<f8").copy() if b is not None else None for b in column]

    records["psa_g"] = arrays(records["psa_g"])
    pairs["rotd50_g"] = arrays(pairs["rotd50_g"])
    pairs["rotd100_g"] = arrays(pairs["rotd100_g"])
    return {"files": files, "records": records, "pairs": pairs, "periods": periods}
