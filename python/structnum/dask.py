"""Response spectra of a large collection of record files over a Dask cluster.

The files are split into partitions; each partition is one task that reads its records (on the worker's threads) and
computes their spectra as one batch of the C++ API (structnum.spectra) on the worker's threads,
and gives a pandas table. The tables form a Dask dataframe, one partition per task, whose
computed value is the table :func:`spectra_frame` makes of the single-machine batch, bit for
bit: the oscillators do not depend on where or on how many threads they run.

    from distributed import Client
    import structnum.dask

    client = Client("tcp://scheduler:8786")          # or Client() for a local cluster
    table = structnum.dask.spectra(paths, dampings=(0.02, 0.05), partition_size=64)

Without a client the computation runs on Dask's default scheduler (threads of this process).
Each task uses ``jobs`` threads: by default its share of the worker machine's cores (the cores
over the worker's thread count), so that a worker started with ``--nthreads 1`` gives each task
every core, and one with ``--nthreads N`` runs N tasks of one thread each. The workers must be
able to import structnum (install the package on each).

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

__all__ = ["spectra", "spectra_dataframe", "spectra_frame", "rotated_spectra",
           "rotated_spectra_dataframe", "rotated_spectra_frame"]

PathLike = Union[str, "os.PathLike[str]"]

_SPECTRA_COLUMNS = ["file", "record", "unit", "damping", "period", "frequency", "sd", "sv",
                    "psv", "sa", "psa"]
_ROTATED_COLUMNS = ["first", "second", "unit", "damping", "percentile", "period", "frequency",
                    "psa"]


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
    """The table of spectra: one row per record, damping and period (in that order), with the
    columns file (as given, or the spectrum's name), record (the spectrum's name), unit (the
    record's acceleration unit), damping, period [s], frequency [Hz], and sd, sv, psv, sa, psa
    in the record's units (those of Spectrum)."""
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
    """The table of rotated spectra: one row per pair, damping, percentile and period, with the
    columns first, second (the pair's files), unit, damping, percentile, period [s],
    frequency [Hz] and psa (RotDnn in the records' unit)."""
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
                                                         "second") else np.float64)
    return pd.DataFrame(data, columns=columns)


def _spectra_partition(files: List[str], periods, dampings, substeps: str, jobs: Optional[int],
                       read: Dict[str, Any]) -> pd.DataFrame:
    threads = _task_jobs(jobs)
    # Reading text is a good part of the work: the files are read on the task's threads too
    # (the readers release the interpreter's lock).
    with ThreadPoolExecutor(max_workers=threads) as pool:
        records = list(pool.map(lambda f: structnum.read_record(f, **read), files))
    results = structnum.spectra(records, periods, dampings, substeps, jobs=threads)
    return spectra_frame(results, files)


def _rotated_partition(pairs: List[Tuple[str, str]], periods, dampings, substeps: str,
                       percentiles, angle_step: float, jobs: Optional[int],
                       read: Dict[str, Any]) -> pd.DataFrame:
    def one(pair: Tuple[str, str]) -> structnum.RotatedSpectrum:
        first, second = (structnum.read_record(f, **read) for f in pair)
        return structnum.rotated_spectrum(first, second, periods=periods, dampings=dampings,
                                          substeps=substeps, percentiles=percentiles,
                                          angle_step=angle_step)

    # Each pair's computation releases the interpreter's lock: the threads run in parallel.
    with ThreadPoolExecutor(max_workers=_task_jobs(jobs)) as pool:
        results = list(pool.map(one, pairs))
    return rotated_spectra_frame(results, pairs)


def _chunks(items: Sequence[Any], partition_size: int) -> List[List[Any]]:
    if partition_size < 1:
        raise ValueError(f"partition_size {partition_size} must be at least 1")
    return [list(items[k:k + partition_size]) for k in range(0, len(items), partition_size)]


def _read_options(dt: Optional[float], units: Optional[str], format: Optional[str],
                  channel: Optional[int]) -> Dict[str, Any]:
    return {"dt": dt, "units": units, "format": format, "channel": channel}


def spectra_dataframe(files: Sequence[PathLike], periods=None, dampings=(0.05,),
                      substeps: str = "auto", *, partition_size: int = 32,
                      jobs: Optional[int] = None, dt: Optional[float] = None,
                      units: Optional[str] = None, format: Optional[str] = None,
                      channel: Optional[int] = None) -> dd.DataFrame:
    """The spectra of the record files as a lazy Dask dataframe, one partition (one task) per
    ``partition_size`` files, each the batch of its records on ``jobs`` threads. The records are
    read on the workers with the options of structnum.read_record (dt, units, format,
    channel). Periods default to STANDARD_PERIODS. The columns are those of spectra_frame."""
    files = [os.fspath(f) for f in files]
    if not files:
        raise ValueError("no record files are given")
    p = np.array(structnum.STANDARD_PERIODS if periods is None else periods, dtype=np.float64)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    read = _read_options(dt, units, format, channel)
    parts = [dask.delayed(_spectra_partition)(chunk, p, d, substeps, jobs, read)
             for chunk in _chunks(files, partition_size)]
    meta = spectra_frame([])
    return dd.from_delayed(parts, meta=meta, verify_meta=False)


def spectra(files: Sequence[PathLike], periods=None, dampings=(0.05,), substeps: str = "auto", *,
            client: Any = None, partition_size: int = 32, jobs: Optional[int] = None,
            dt: Optional[float] = None, units: Optional[str] = None,
            format: Optional[str] = None, channel: Optional[int] = None) -> pd.DataFrame:
    """The spectra of the record files computed over the cluster of ``client`` (a
    distributed.Client; by default the current one, or Dask's default scheduler), as one pandas
    table in the files' order: that of spectra_frame of structnum.spectra of the same records.
    See spectra_dataframe for the arguments."""
    frame = spectra_dataframe(files, periods, dampings, substeps, partition_size=partition_size,
                              jobs=jobs, dt=dt, units=units, format=format, channel=channel)
    return _compute(frame, client)


def rotated_spectra_dataframe(pairs: Sequence[Tuple[PathLike, PathLike]], periods=None,
                              dampings=(0.05,), substeps: str = "auto",
                              percentiles=structnum.ROTD_PERCENTILES, angle_step: float = 1.0, *,
                              partition_size: int = 8, jobs: Optional[int] = None,
                              dt: Optional[float] = None, units: Optional[str] = None,
                              format: Optional[str] = None,
                              channel: Optional[int] = None) -> dd.DataFrame:
    """The rotated spectra RotDnn of pairs of horizontal component files as a lazy Dask
    dataframe, one partition per ``partition_size`` pairs, the pairs of a partition computed on
    ``jobs`` threads. Columns: those of rotated_spectra_frame."""
    pairs = [(os.fspath(a), os.fspath(b)) for a, b in pairs]
    if not pairs:
        raise ValueError("no pairs of record files are given")
    p = np.array(structnum.STANDARD_PERIODS if periods is None else periods, dtype=np.float64)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    pc = np.array(percentiles, dtype=np.float64, ndmin=1)
    read = _read_options(dt, units, format, channel)
    parts = [dask.delayed(_rotated_partition)(chunk, p, d, substeps, pc, angle_step, jobs, read)
             for chunk in _chunks(pairs, partition_size)]
    return dd.from_delayed(parts, meta=rotated_spectra_frame([], []), verify_meta=False)


def rotated_spectra(pairs: Sequence[Tuple[PathLike, PathLike]], periods=None, dampings=(0.05,),
                    substeps: str = "auto", percentiles=structnum.ROTD_PERCENTILES,
                    angle_step: float = 1.0, *, client: Any = None, partition_size: int = 8,
                    jobs: Optional[int] = None, dt: Optional[float] = None,
                    units: Optional[str] = None, format: Optional[str] = None,
                    channel: Optional[int] = None) -> pd.DataFrame:
    """The rotated spectra of the pairs computed over the cluster, as one pandas table in the
    pairs' order (see rotated_spectra_dataframe)."""
    frame = rotated_spectra_dataframe(pairs, periods, dampings, substeps, percentiles,
                                      angle_step, partition_size=partition_size, jobs=jobs, dt=dt,
                                      units=units, format=format, channel=channel)
    return _compute(frame, client)


def _compute(frame: dd.DataFrame, client: Any) -> pd.DataFrame:
    table = client.compute(frame).result() if client is not None else frame.compute()
    return table.reset_index(drop=True)
