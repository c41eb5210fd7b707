"""Response spectra of a large collection of record files over a Dask cluster.

The files are split into partitions; each partition is one task that reads its records (on the
worker's threads) and computes their spectra as one batch of the C++ API (structnum.spectra) on
the worker's threads, and gives a pandas table. The tables form a Dask dataframe, one partition
per task, whose computed value is the table :func:`spectra_frame` makes of the single-machine
batch, bit for bit: the oscillators do not depend on where or on how many threads they run.

    from distributed import Client
    import structnum.dask

    client = Client("tcp://scheduler:8786")          # or Client() for a local cluster
    table = structnum.dask.spectra(paths, dampings=(0.02, 0.05), partition_size=64)

Without a client the computation runs on Dask's default scheduler (threads of this process).
Each task uses ``jobs`` threads: by default its share of the worker machine's cores (the cores
over the worker's thread count), so that a worker started with ``--nthreads 1`` gives each task
every core, and one with ``--nthreads N`` runs N tasks of one thread each. The workers must be
able to import structnum (install the package on each).

A file that cannot be read, or a record that fails the batch's checks, stops the computation
with an error naming the file and its position in the whole list of files (``record 40 of 63
(path): ...``). With ``errors="collect"``, :func:`spectra` and :func:`rotated_spectra` go on
with the other files, and give the table of the good records together with a table of the
failures.

This module needs dask (with dask.dataframe), distributed for a cluster, and pandas; importing
structnum itself does not import them.
"""

from __future__ import annotations

import os
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

import dask
import dask.dataframe as dd
import numpy as np
import pandas as pd

import structnum
from structnum._common import renamed_keywords

__all__ = ["spectra", "spectra_dataframe", "spectra_frame", "rotated_spectra",
           "rotated_spectra_dataframe", "rotated_spectra_frame"]

PathLike = Union[str, "os.PathLike[str]"]

_SPECTRA_COLUMNS = ["file", "record", "unit", "damping", "period", "frequency", "sd", "sv",
                    "psv", "sa", "psa"]
_ROTATED_COLUMNS = ["first", "second", "unit", "damping", "percentile", "period", "frequency",
                    "psa"]
_SPECTRA_FAILURES = ["index", "file", "error", "message"]
_ROTATED_FAILURES = ["index", "first", "second", "error", "message"]
_ERRORS = ("raise", "collect")


def _task_jobs(jobs: Optional[int]) -> int:
    """The threads a task uses: as given, else its share of the cores of a distributed worker's
    machine, else one per core."""
    if jobs is not None:
        return jobs
    try:
        from distributed import get_worker

        worker = get_worker()
    except (ImportError, ValueError):
        return structnum.default_jobs()
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    state = getattr(worker, "state", worker)  # distributed moved nthreads to Worker.state
    return max(1, (cores or 1) // max(1, state.nthreads))


def spectra_frame(results: Sequence[structnum.Spectrum],
                  files: Optional[Sequence[PathLike]] = None) -> pd.DataFrame:
    """The table of spectra: one row per record, damping and period (in that order).

    Parameters
    ----------
    results : sequence of structnum.Spectrum
        The spectra, such as structnum.spectra gives them.
    files : sequence of str or os.PathLike, optional
        The file of each spectrum (by default the spectrum's name).

    Returns
    -------
    pandas.DataFrame
        The columns file, record (the spectrum's name), unit (the record's acceleration unit
        A), damping, period [s], frequency [Hz], and sd [A s^2], sv and psv [A s], sa and psa
        [A].
    """
    parts: Dict[str, List[np.ndarray]] = {c: [] for c in _SPECTRA_COLUMNS}
    for k, s in enumerate(results):
        nd, nf = s.dampings.size, s.periods.size
        file = os.fspath(files[k]) if files is not None else s.name
        parts["file"].append(np.full(nd * nf, file, dtype=object))
        parts["record"].append(np.full(nd * nf, s.name, dtype=object))
        parts["unit"].append(np.full(nd * nf, s.unit, dtype=object))
        parts["damping"].append(np.repeat(s.dampings, nf))
        parts["period"].append(np.tile(s.periods, nd))
        parts["frequency"].append(np.tile(s.frequencies, nd))
        for q in structnum.QUANTITIES:
            parts[q].append(s[q].ravel())
    return _frame(parts, _SPECTRA_COLUMNS)


def rotated_spectra_frame(results: Sequence[structnum.RotatedSpectrum],
                          pairs: Sequence[Tuple[PathLike, PathLike]]) -> pd.DataFrame:
    """The table of rotated spectra: one row per pair, damping, percentile and period.

    Parameters
    ----------
    results : sequence of structnum.RotatedSpectrum
        The rotated spectra.
    pairs : sequence of (path, path)
        The files of each pair.

    Returns
    -------
    pandas.DataFrame
        The columns first, second (the pair's files), unit, damping, percentile, period [s],
        frequency [Hz] and psa (RotDnn in the records' unit).
    """
    parts: Dict[str, List[np.ndarray]] = {c: [] for c in _ROTATED_COLUMNS}
    for r, (first, second) in zip(results, pairs):
        nd, npc, nf = r.rotd.shape
        n = nd * npc * nf
        parts["first"].append(np.full(n, os.fspath(first), dtype=object))
        parts["second"].append(np.full(n, os.fspath(second), dtype=object))
        parts["unit"].append(np.full(n, r.unit, dtype=object))
        parts["damping"].append(np.repeat(r.dampings, npc * nf))
        parts["percentile"].append(np.tile(np.repeat(r.percentiles, nf), nd))
        parts["period"].append(np.tile(r.periods, nd * npc))
        parts["frequency"].append(np.tile(r.frequencies, nd * npc))
        parts["psa"].append(r.rotd.ravel())
    return _frame(parts, _ROTATED_COLUMNS)


def _frame(parts: Dict[str, List[np.ndarray]], columns: List[str]) -> pd.DataFrame:
    data = {}
    for c in columns:
        if parts[c]:
            data[c] = np.concatenate(parts[c])
        else:
            data[c] = np.array([], dtype=object if c in ("file", "record", "unit", "first",
                                                         "second", "error", "message")
                               else np.float64)
    return pd.DataFrame(data, columns=columns)


def _failure(index: int, total: int, what: str, error: BaseException) -> str:
    reason = getattr(error, "reason", None) or str(error)
    return f"record {index + 1} of {total} ({what}): {reason}"


def _batch_error(index: int, total: int, file: str, error: BaseException) -> BaseException:
    """The batch's error for the record of ``file`` at ``index`` of the whole list: its message
    and ``index`` say where it is in the list, ``path`` names the file."""
    reason = getattr(error, "reason", None) or str(error)
    out = structnum.BatchError(_failure(index, total, file, error))
    out.index, out.reason, out.path = index, reason, file
    return out


def _failures_frame(rows: List[Dict[str, Any]], columns: List[str]) -> pd.DataFrame:
    parts: Dict[str, List[np.ndarray]] = {c: [] for c in columns}
    for row in rows:
        for c in columns:
            parts[c].append(np.array([row[c]], dtype=np.int64 if c == "index" else object))
    frame = _frame(parts, columns)
    frame["index"] = frame["index"].astype(np.int64)
    return frame


def _read_all(files: List[str], read: Dict[str, Any], threads: int, offset: int, total: int,
              collect: bool, failures: List[Dict[str, Any]]) -> List[Optional[Any]]:
    """The records of the files, read on the task's threads (the readers release the
    interpreter's lock): None for a file that failed, when failures are collected."""

    def one(k: int) -> Optional[Any]:
        try:
            return structnum.read_record(files[k], **read)
        except (ValueError, OSError) as e:
            if not collect:
                e.index = offset + k  # type: ignore[attr-defined]
                raise
            failures.append({"index": offset + k, "file": files[k], "error": type(e).__name__,
                             "message": str(e)})
            return None

    with ThreadPoolExecutor(max_workers=threads) as pool:
        return list(pool.map(one, range(len(files))))


def _spectra_partition(files: List[str], offset: int, total: int, periods, dampings,
                       substeps: str, jobs: Optional[int], read: Dict[str, Any],
                       errors: str) -> Tuple[pd.DataFrame, pd.DataFrame]:
    """The table of a partition's records (files[k] the file at offset + k of the whole list of
    total) and the table of its failures."""
    threads = _task_jobs(jobs)
    collect = errors == "collect"
    failures: List[Dict[str, Any]] = []
    records = _read_all(files, read, threads, offset, total, collect, failures)
    keep = [k for k, r in enumerate(records) if r is not None]
    while True:
        try:
            results = structnum.spectra([records[k] for k in keep], periods, dampings, substeps,
                                        jobs=threads)
            break
        except structnum.BatchError as e:
            k = keep[e.index]
            if not collect:
                raise _batch_error(offset + k, total, files[k], e) from None
            failures.append({"index": offset + k, "file": files[k], "error": "BatchError",
                             "message": _failure(offset + k, total, files[k], e)})
            del keep[e.index]  # the batch again without it (its checks come before any work)
    failures.sort(key=lambda f: f["index"])
    return (spectra_frame(results, [files[k] for k in keep]),
            _failures_frame(failures, _SPECTRA_FAILURES))


def _rotated_partition(pairs: List[Tuple[str, str]], offset: int, total: int, periods, dampings,
                       substeps: str, percentiles, angle_step: float, jobs: Optional[int],
                       read: Dict[str, Any],
                       errors: str) -> Tuple[pd.DataFrame, pd.DataFrame]:
    collect = errors == "collect"
    failures: List[Dict[str, Any]] = []

    def one(k: int) -> Optional[structnum.RotatedSpectrum]:
        pair = pairs[k]
        try:
            first, second = (structnum.read_record(f, **read) for f in pair)
            return structnum.rotated_spectrum(first, second, periods=periods, dampings=dampings,
                                              substeps=substeps, percentiles=percentiles,
                                              angle_step=angle_step)
        except (ValueError, OSError) as e:
            what = f"{pair[0]}, {pair[1]}"
            if not collect:
                if isinstance(e, structnum.RecordError):
                    raise
                raise _batch_error(offset + k, total, what, e) from None
            failures.append({"index": offset + k, "first": pair[0], "second": pair[1],
                             "error": type(e).__name__,
                             "message": _failure(offset + k, total, what, e)})
            return None

    # Each pair's computation releases the interpreter's lock: the threads run in parallel.
    with ThreadPoolExecutor(max_workers=_task_jobs(jobs)) as pool:
        results = list(pool.map(one, range(len(pairs))))
    kept = [k for k, r in enumerate(results) if r is not None]
    failures.sort(key=lambda f: f["index"])
    return (rotated_spectra_frame([results[k] for k in kept], [pairs[k] for k in kept]),
            _failures_frame(failures, _ROTATED_FAILURES))


def _chunks(items: Sequence[Any], partition_size: int) -> List[Tuple[int, List[Any]]]:
    """(offset, items) of each partition."""
    if partition_size < 1:
        raise ValueError(f"partition_size {partition_size} must be at least 1")
    return [(k, list(items[k:k + partition_size])) for k in range(0, len(items), partition_size)]


def _errors_arg(errors: str) -> str:
    if errors not in _ERRORS:
        raise ValueError(f"errors must be 'raise' or 'collect', not {errors!r}")
    return errors


def _read_options(dt: Optional[float], units: Optional[str], format_in: Optional[str],
                  channel: Optional[int], units_override: bool) -> Dict[str, Any]:
    return {"dt": dt, "units": units, "format_in": format_in, "channel": channel,
            "units_override": units_override}


def _spectra_parts(files: Sequence[PathLike], periods, dampings, substeps: str,
                   partition_size: int, jobs: Optional[int], read: Dict[str, Any],
                   errors: str) -> List[Any]:
    names = [os.fspath(f) for f in files]
    if not names:
        raise ValueError("no record files are given")
    p = np.array(structnum.STANDARD_PERIODS if periods is None else periods, dtype=np.float64,
                 ndmin=1)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    return [dask.delayed(_spectra_partition, nout=2)(chunk, offset, len(names), p, d, substeps,
                                                     jobs, read, errors)
            for offset, chunk in _chunks(names, partition_size)]


def _rotated_parts(pairs: Sequence[Tuple[PathLike, PathLike]], periods, dampings, substeps: str,
                   percentiles, angle_step: float, partition_size: int, jobs: Optional[int],
                   read: Dict[str, Any], errors: str) -> List[Any]:
    names = [(os.fspath(a), os.fspath(b)) for a, b in pairs]
    if not names:
        raise ValueError("no pairs of record files are given")
    p = np.array(structnum.STANDARD_PERIODS if periods is None else periods, dtype=np.float64,
                 ndmin=1)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    pc = np.array(percentiles, dtype=np.float64, ndmin=1)
    return [dask.delayed(_rotated_partition, nout=2)(chunk, offset, len(names), p, d, substeps,
                                                     pc, angle_step, jobs, read, errors)
            for offset, chunk in _chunks(names, partition_size)]


@renamed_keywords(format="format_in")
def spectra_dataframe(files: Sequence[PathLike], periods=None, dampings=(0.05,),
                      substeps: str = "auto", *, partition_size: int = 32,
                      jobs: Optional[int] = None, dt: Optional[float] = None,
                      units: Optional[str] = None, format_in: Optional[str] = None,
                      channel: Optional[int] = None,
                      units_override: bool = False) -> dd.DataFrame:
    """The spectra of record files as a lazy Dask dataframe, one partition (one task) per
    ``partition_size`` files, each the batch of its records on ``jobs`` threads.

    Parameters
    ----------
    files : sequence of str or os.PathLike
        The record files, read on the workers.
    periods : array_like, optional
        Periods [s] (default structnum.STANDARD_PERIODS).
    dampings : array_like, default (0.05,)
        Damping ratios.
    substeps : {"auto", "one"}, default "auto"
        The sub-step rule of structnum.response_spectrum.
    partition_size : int, default 32
        Files per partition.
    jobs : int, optional
        Threads per task (default: the task's share of its worker's cores).
    dt, units, format_in, channel, units_override
        The reading options of structnum.read_record (``format=`` is the deprecated spelling
        of ``format_in=``).

    Returns
    -------
    dask.dataframe.DataFrame
        The columns of :func:`spectra_frame`.

    Raises
    ------
    ValueError
        When no files are given or partition_size is below 1. When computed: RecordError for
        a file that cannot be read, BatchError naming the file and its position in ``files``
        for a record the batch refuses.
    """
    read = _read_options(dt, units, format_in, channel, units_override)
    parts = _spectra_parts(files, periods, dampings, substeps, partition_size, jobs, read,
                           "raise")
    return dd.from_delayed([table for table, _ in parts], meta=spectra_frame([]),
                           verify_meta=False)


@renamed_keywords(format="format_in")
def spectra(files: Sequence[PathLike], periods=None, dampings=(0.05,), substeps: str = "auto", *,
            client: Any = None, partition_size: int = 32, jobs: Optional[int] = None,
            dt: Optional[float] = None, units: Optional[str] = None,
            format_in: Optional[str] = None, channel: Optional[int] = None,
            units_override: bool = False,
            errors: str = "raise") -> Union[pd.DataFrame, Tuple[pd.DataFrame, pd.DataFrame]]:
    """The spectra of record files computed over a cluster, as one pandas table in the files'
    order: that of spectra_frame of structnum.spectra of the same records, bit for bit.

    Parameters
    ----------
    files : sequence of str or os.PathLike
        The record files, read on the workers.
    periods, dampings, substeps, partition_size, jobs, dt, units, format_in, channel,
    units_override
        As for :func:`spectra_dataframe`.
    client : distributed.Client, optional
        The cluster's client (by default the current one, or Dask's default scheduler).
    errors : {"raise", "collect"}, default "raise"
        "raise" stops at the first file that fails; "collect" goes on with the others.

    Returns
    -------
    table : pandas.DataFrame
        The columns of :func:`spectra_frame`, the good records' rows only with "collect".
    failures : pandas.DataFrame
        With "collect" only: one row per file that failed, with the columns index (its
        position in ``files``, from 0), file, error (the exception's type) and message.

    Raises
    ------
    RecordError
        For a file that cannot be read (naming the file and line).
    BatchError
        For a record the batch refuses: the message ``record N of M (file): reason``,
        ``index`` its position in ``files`` (from 0) and ``path`` the file.
    ValueError
        For no files, a bad partition_size or errors.
    """
    collect = _errors_arg(errors) == "collect"
    read = _read_options(dt, units, format_in, channel, units_override)
    parts = _spectra_parts(files, periods, dampings, substeps, partition_size, jobs, read, errors)
    table, failures = _gather(parts, client, _SPECTRA_FAILURES, spectra_frame([]))
    return (table, failures) if collect else table


@renamed_keywords(format="format_in")
def rotated_spectra_dataframe(pairs: Sequence[Tuple[PathLike, PathLike]], periods=None,
                              dampings=(0.05,), substeps: str = "auto",
                              percentiles=structnum.ROTD_PERCENTILES, angle_step: float = 1.0, *,
                              partition_size: int = 8, jobs: Optional[int] = None,
                              dt: Optional[float] = None, units: Optional[str] = None,
                              format_in: Optional[str] = None,
                              channel: Optional[int] = None,
                      units_override: bool = False) -> dd.DataFrame:
    """The rotated spectra RotDnn of pairs of horizontal component files as a lazy Dask
    dataframe, one partition per ``partition_size`` pairs, computed on ``jobs`` threads.

    Parameters
    ----------
    pairs : sequence of (path, path)
        The component files of each pair.
    periods, dampings, substeps
        As for :func:`spectra_dataframe`.
    percentiles : array_like, default structnum.ROTD_PERCENTILES
        Percentiles in [0, 100].
    angle_step : float, default 1.0
        The step [degrees] of the angles.
    partition_size : int, default 8
        Pairs per partition.
    jobs, dt, units, format_in, channel, units_override
        As for :func:`spectra_dataframe`.

    Returns
    -------
    dask.dataframe.DataFrame
        The columns of :func:`rotated_spectra_frame`.

    Raises
    ------
    ValueError
        When no pairs are given or partition_size is below 1. When computed: RecordError for
        a file that cannot be read, BatchError naming the pair and its position in ``pairs``
        for a pair that cannot be computed.
    """
    read = _read_options(dt, units, format_in, channel, units_override)
    parts = _rotated_parts(pairs, periods, dampings, substeps, percentiles, angle_step,
                           partition_size, jobs, read, "raise")
    return dd.from_delayed([table for table, _ in parts], meta=rotated_spectra_frame([], []),
                           verify_meta=False)


@renamed_keywords(format="format_in")
def rotated_spectra(pairs: Sequence[Tuple[PathLike, PathLike]], periods=None, dampings=(0.05,),
                    substeps: str = "auto", percentiles=structnum.ROTD_PERCENTILES,
                    angle_step: float = 1.0, *, client: Any = None, partition_size: int = 8,
                    jobs: Optional[int] = None, dt: Optional[float] = None,
                    units: Optional[str] = None, format_in: Optional[str] = None,
                    channel: Optional[int] = None, units_override: bool = False,
                    errors: str = "raise"
                    ) -> Union[pd.DataFrame, Tuple[pd.DataFrame, pd.DataFrame]]:
    """The rotated spectra of pairs computed over a cluster, as one pandas table in the pairs'
    order.

    Parameters
    ----------
    pairs : sequence of (path, path)
        The component files of each pair.
    periods, dampings, substeps, percentiles, angle_step, partition_size, jobs
        As for :func:`rotated_spectra_dataframe`.
    dt, units, format_in, channel, units_override
        The reading options of structnum.read_record.
    client : distributed.Client, optional
        The cluster's client.
    errors : {"raise", "collect"}, default "raise"
        "raise" stops at the first pair that fails; "collect" goes on with the others.

    Returns
    -------
    table : pandas.DataFrame
        The columns of :func:`rotated_spectra_frame`.
    failures : pandas.DataFrame
        With "collect" only: the columns index (the pair's position, from 0), first, second,
        error and message.

    Raises
    ------
    RecordError
        For a file that cannot be read.
    BatchError
        For a pair that cannot be computed, naming it and its position in ``pairs``.
    ValueError
        For no pairs, a bad partition_size or errors.
    """
    collect = _errors_arg(errors) == "collect"
    read = _read_options(dt, units, format_in, channel, units_override)
    parts = _rotated_parts(pairs, periods, dampings, substeps, percentiles, angle_step,
                           partition_size, jobs, read, errors)
    table, failures = _gather(parts, client, _ROTATED_FAILURES, rotated_spectra_frame([], []))
    return (table, failures) if collect else table


def _gather(parts: List[Any], client: Any, failure_columns: List[str],
            empty: pd.DataFrame) -> Tuple[pd.DataFrame, pd.DataFrame]:
    """The partitions computed (on the client's cluster, or Dask's default scheduler) and
    joined in order: the table and the failures."""
    if client is not None:
        computed = client.gather(client.compute(parts))
    else:
        computed = dask.compute(*parts)
    tables = [t for t, _ in computed]
    failures = [f for _, f in computed]
    table = pd.concat(tables, ignore_index=True) if tables else empty
    failed = (pd.concat(failures, ignore_index=True) if failures
              else _failures_frame([], failure_columns))
    return table, failed
