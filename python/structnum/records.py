"""Ground-acceleration records: reading the common formats, samples at a constant step, and which
records are the two horizontal components of one recording."""

from __future__ import annotations

import os
import warnings
from typing import Any, List, Optional, Sequence, Tuple

import numpy as np

from . import _core
from ._common import ArrayLike, PathLike, renamed_keywords
from ._core import Record, RecordError

__all__ = ["Record", "RecordError", "read_record", "read_channels", "read_records",
           "record_channels", "component_of_name", "horizontal_pairs",
           "detect_record_format", "resample", "samples_up_to", "synthetic_acceleration",
           "MAX_RECORD_SAMPLES", "MAX_SAMPLES_PER_ROW"]

#: The most samples a record file may give unless ``max_samples`` says otherwise.
MAX_RECORD_SAMPLES: int = _core.MAX_RECORD_SAMPLES
#: The most numbers one line of a record file may hold unless ``max_samples_per_row`` says
#: otherwise.
MAX_SAMPLES_PER_ROW: int = _core.MAX_SAMPLES_PER_ROW


@renamed_keywords(format="format_in")
def read_record(path: PathLike, dt: Optional[float] = None, units: Optional[str] = None, *,
                format_in: Optional[str] = None, channel: Optional[int] = None,
                keep_mean: bool = False, max_samples: Optional[int] = None,
                max_samples_per_row: Optional[int] = None,
                units_override: bool = False) -> Record:
    """Read a ground-acceleration record from a file.

    The formats, told apart by their name and content (the readers' own table,
    ``_core.record_formats()``, lists them):

    - PEER AT2 (``at2``, .AT2): PEER NGA acceleration in g: a 4-line header with NPTS= and DT=
      on its fourth line (both header variants), told by that line or the .AT2 extension.
    - USGS SMC (``smc``, .smc): USGS strong-motion acceleration in cm/s2, the step from its
      sampling rate, told by the .smc extension; velocity, displacement and spectra files are
      refused.
    - time/value text (``two-column``, .txt .csv): two columns of time and acceleration,
      resampled from the first time at their own constant step or the one given.
    - one-column text (``one-column``, .txt): one column of acceleration at the time step given.
    - K-NET ASCII (``knet``, .EW .NS .UD): NIED K-NET: a 17-line labelled header, counts times
      its scale factor in gal, the mean removed.
    - KiK-net ASCII (``kiknet``, .EW1 .NS1 .UD1 .EW2 .NS2 .UD2): NIED KiK-net: K-NET's layout,
      channels 1 to 3 the borehole sensor and 4 to 6 the surface.
    - COSMOS V2 (``cosmos``, .V2 .V2c): COSMOS Volume 2 acceleration by its declared Fortran
      formats, every channel block a record.
    - CSMIP/DMG V2 (``dmg``, .V2): CSMIP/DMG Volume 2: the acceleration block of each channel, a
      record each.
    - ESM ASCII (``esm``, .ASC .asc): Engineering Strong-Motion database and AFAD acceleration:
      a KEY: value header, one value a line.

    A file of several channels needs ``channel`` (or :func:`read_channels`).

    Parameters
    ----------
    path : str or os.PathLike
        The record file.
    dt : float, optional
        Time step [s] of a one-column file; for a two-column file the step to resample at (by
        default its own, which must then be constant). Ignored by the formats that state it.
    units : {"g", "cm/s2", "m/s2"}, optional
        Acceleration unit of the values, for a file that states none (or two). A file that
        states another unit is refused (a ValueError naming both): the values would be
        relabelled, not converted. Convert results instead (``Spectrum.report(unit)``,
        ``output_units=``), or pass ``units_override=True`` for a file whose stated unit is
        wrong.
    format_in : str, optional
        The input format by name ("at2", "smc", "two-column", "one-column", "knet", "kiknet",
        "cosmos", "dmg", "esm"), overriding detection. ``format=`` is its deprecated spelling.
    channel : int, optional
        The channel (from 1) of a COSMOS or CSMIP/DMG file of several.
    keep_mean : bool, default False
        Keep K-NET and KiK-net counts as scaled instead of removing their mean.
    max_samples, max_samples_per_row : int, optional
        Bounds that keep a damaged file from taking memory out of proportion (default
        MAX_RECORD_SAMPLES and MAX_SAMPLES_PER_ROW).
    units_override : bool, default False
        Take ``units`` in place of a different unit the file states.

    Returns
    -------
    Record
        Samples in the record's unit at the constant step ``dt`` [s].

    Raises
    ------
    RecordError
        (a ValueError) when the file cannot be read as a record: its message names the file and
        the line at fault.
    ValueError
        For a bad option (unknown unit or format, step not positive).
    """
    return _core.read_record(os.fspath(path), dt, units, format_in, channel, keep_mean,
                             max_samples, max_samples_per_row, units_override)


@renamed_keywords(format="format_in")
def read_channels(path: PathLike, dt: Optional[float] = None, units: Optional[str] = None, *,
                  format_in: Optional[str] = None, channel: Optional[int] = None,
                  keep_mean: bool = False, max_samples: Optional[int] = None,
                  max_samples_per_row: Optional[int] = None,
                  units_override: bool = False) -> List[Record]:
    """Read every channel of a file, each a record: one per channel of a COSMOS or CSMIP/DMG
    file of several, the one record of any other.

    Parameters
    ----------
    path : str or os.PathLike
        The record file.
    dt, units, format_in, channel, keep_mean, max_samples, max_samples_per_row, units_override
        As for :func:`read_record`; with ``channel`` only that channel is read.
        ``format=`` is the deprecated spelling of ``format_in=``.

    Returns
    -------
    list of Record
        The channels in the file's order (the one record of a file of one).

    Raises
    ------
    RecordError
        (a ValueError) naming the file and line at fault.
    ValueError
        For a bad option.
    """
    return _core.read_records(os.fspath(path), dt, units, format_in, channel, keep_mean,
                              max_samples, max_samples_per_row, units_override)


def read_records(*args: Any, **kwargs: Any) -> List[Record]:
    """Read every channel of a file: the deprecated name of :func:`read_channels`.

    Parameters
    ----------
    *args, **kwargs
        As for :func:`read_channels`.

    Returns
    -------
    list of Record
        As :func:`read_channels` gives them.

    Raises
    ------
    RecordError
        As :func:`read_channels` raises it.
    """
    warnings.warn("read_records() is deprecated; use read_channels()", DeprecationWarning,
                  stacklevel=2)
    return read_channels(*args, **kwargs)


@renamed_keywords(format="format_in")
def record_channels(path: PathLike, format_in: Optional[str] = None) -> List[int]:
    """The channel numbers :func:`read_channels` gives of a file.

    Parameters
    ----------
    path : str or os.PathLike
        The record file.
    format_in : str, optional
        The input format by name, overriding detection (``format=`` is deprecated).

    Returns
    -------
    list of int
        The channels from 1, or ``[0]`` for a file of one record.

    Raises
    ------
    RecordError
        When the file cannot be read.
    """
    return _core.record_channels(os.fspath(path), format_in)


def component_of_name(file_name: str) -> Tuple[str, str]:
    """The component a file's name gives, and the name with it replaced by ``*``.

    Parameters
    ----------
    file_name : str
        A file name without its folder: "RSN6_IMPVALL.I_I-ELC180.AT2", "AOM0051801241951.EW".

    Returns
    -------
    tuple of str
        The stem and the component ("RSN6_IMPVALL.I_I-ELC*.AT2", "180"); the name and "" for a
        name that gives none. Files of one folder with one stem are components of one recording.

    Raises
    ------
    TypeError
        For a file_name that is not a str.
    """
    return tuple(_core.component_of_name(file_name))


def horizontal_pairs(records: Sequence[Record],
                     files: Optional[Sequence[PathLike]] = None) -> List[Tuple[int, int, str]]:
    """The pairs of horizontal components among records, by the rule of ``structnum inspect``.

    Records are of one recording when their headers state the same station, event time (and
    sensor, where both state one), or when their files are in one folder and have one stem
    (:func:`component_of_name`); the channels of a file of several pair only within it. A
    recording's records are a pair when exactly two are horizontal and the headers that both
    state a station, event time or sensor agree.

    Parameters
    ----------
    records : sequence of Record
        The records, as read.
    files : sequence of str or os.PathLike, optional
        The file of each record (its folder counts); by default each record's name.

    Returns
    -------
    list of tuple
        ``(first, second, by)``: indices into ``records``, first < second, in the order of the
        first, and "headers" or "names", what put the two in one recording.

    Raises
    ------
    ValueError
        For ``files`` not one for each record.
    """
    paths = [] if files is None else [os.fspath(f) for f in files]
    return [tuple(p) for p in _core.horizontal_pairs(list(records), paths)]


def detect_record_format(path: PathLike) -> str:
    """The input format a file is read as, by its name and content.

    Parameters
    ----------
    path : str or os.PathLike
        The record file.

    Returns
    -------
    str
        The format's short name: "at2", "smc", "one-column", ...

    Raises
    ------
    RecordError
        When the file cannot be read or holds no data.
    """
    return _core.detect_record_format(os.fspath(path))


def resample(times: ArrayLike, values: ArrayLike, dt: float,
             n: Optional[int] = None) -> np.ndarray:
    """Samples of a piecewise-linear function at a constant step.

    Parameters
    ----------
    times : array_like
        The points' times [s], never decreasing.
    values : array_like
        The function's values at ``times`` (any unit; the samples have it).
    dt : float
        Time step [s] of the samples at t = 0, dt, dt + dt, ...
    n : int, optional
        The number of samples; by default as many as fit up to the last time.

    Returns
    -------
    numpy.ndarray
        The samples, float64.

    Raises
    ------
    ValueError
        Unless times and values have the same length of at least 2 and are finite, the times
        never decrease, dt is positive and the points reach the last sample's time.
    """
    return _core.resample(times, values, dt, n)


def samples_up_to(end_time: float, dt: float) -> int:
    """The number of samples at the running times 0, dt, dt + dt, ... up to ``end_time``.

    Parameters
    ----------
    end_time : float
        The last time [s].
    dt : float
        Time step [s].

    Returns
    -------
    int
        The count, the sample at 0 included.
    """
    return _core.samples_up_to(end_time, dt)


def synthetic_acceleration() -> Tuple[np.ndarray, np.ndarray]:
    """The built-in synthetic record of the demonstrations.

    Returns
    -------
    times : numpy.ndarray
        Times [s] every 0.02 s up to 20.2 s.
    acceleration : numpy.ndarray
        Ground acceleration [g] at ``times``; ``resample(times, acceleration, 0.02)`` gives
        samples at a constant step.
    """
    return _core.synthetic_acceleration()
