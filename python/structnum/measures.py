"""Record measures: peak motions (of one component and of a rotated pair), Arias intensity,
significant durations, CAV, CAV5 and spectrum intensity.

Units: for a record in the acceleration unit A, the peaks of :func:`peak_motions` are in A,
A s and A s^2; the measures that need the record's unit (``unit``, a Record's own by default)
are in the units databases list them in (m/s, cm/s, cm).
"""

from __future__ import annotations

import dataclasses
from dataclasses import dataclass
from typing import Dict, List, Optional, Tuple

import numpy as np

from . import _core
from ._common import RecordLike, Result, record_args, unit_of

__all__ = ["PeakMotions", "RotatedPeakMotions", "RotDPeakMotions", "RecordMeasures",
           "ground_motion", "peak_motions", "rotated_peak_motions", "rotd_peak_motions",
           "arias_intensity", "husid_curve", "husid_time", "significant_duration",
           "cumulative_absolute_velocity", "cav5", "spectrum_intensity",
           "spectrum_intensity_periods", "record_measures"]

@dataclass(repr=False)
class PeakMotions(Result):
    """Peaks of a record and of its integrals from rest (trapezoidal rule).

    Attributes
    ----------
    pga, pgv, pgd : float
        In A, A s and A s^2 for a record in A.
    """

    pga: float
    pgv: float
    pgd: float


@dataclass(repr=False)
class RotatedPeakMotions(Result):
    """Peaks of a pair turned to each angle 0, 1, ..., 179 degrees.

    Attributes
    ----------
    pga, pgv, pgd : numpy.ndarray
        180 values each, in A, A s and A s^2 for records in A.
    notes : list of dict
        What pairing the components did, each a dict of level, kind and message.
    """

    pga: np.ndarray
    pgv: np.ndarray
    pgd: np.ndarray
    notes: List[Dict[str, str]] = dataclasses.field(default_factory=list)


@dataclass(repr=False)
class RotDPeakMotions(Result):
    """RotD00, RotD50 and RotD100 of PGA, PGV and PGD of a pair.

    Attributes
    ----------
    rotd00, rotd50, rotd100 : PeakMotions
        The percentile over the angles of each peak.
    notes : list of dict
        What pairing the components did, each a dict of level, kind and message.
    """

    rotd00: PeakMotions
    rotd50: PeakMotions
    rotd100: PeakMotions
    notes: List[Dict[str, str]] = dataclasses.field(default_factory=list)


@dataclass(repr=False)
class RecordMeasures(Result):
    """Every measure of one record, as a database lists them.

    Attributes
    ----------
    pga : float
        In the record's unit.
    pgv : float
        [cm/s].
    pgd : float
        [cm].
    arias : float
        Arias intensity [m/s].
    d5_75, d5_95 : float
        Significant durations [s].
    cav, cav5 : float
        [cm/s].
    spectrum_intensity : float
        Housner's [cm].
    """

    pga: float
    pgv: float
    pgd: float
    arias: float
    d5_75: float
    d5_95: float
    cav: float
    cav5: float
    spectrum_intensity: float


def ground_motion(acc: RecordLike, dt: Optional[float] = None) -> Tuple[np.ndarray, np.ndarray]:
    """Ground velocity and displacement integrated from rest by the trapezoidal rule.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).

    Returns
    -------
    velocity : numpy.ndarray
        At every sample, in A s.
    displacement : numpy.ndarray
        At every sample, in A s^2.

    Raises
    ------
    ValueError
        For fewer than 2 samples, a sample that is not finite, or a step that is not positive
        and finite.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.ground_motion(samples, step)


def peak_motions(acc: RecordLike, dt: Optional[float] = None) -> PeakMotions:
    """PGA, PGV and PGD of one component (no baseline correction or filter).

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).

    Returns
    -------
    PeakMotions
        In A, A s and A s^2 for a record in A.

    Raises
    ------
    ValueError
        For fewer than 2 samples, a sample that is not finite, or a step that is not positive
        and finite.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return PeakMotions(**_core.peak_motions(samples, step))


def rotated_peak_motions(first: RecordLike, second: RecordLike,
                         dt: Optional[float] = None, *, unit: Optional[str] = None,
                         pad_shorter: bool = False) -> RotatedPeakMotions:
    """The peaks of h1 cos(theta) + h2 sin(theta) for theta = 0, 1, ..., 179 degrees, the pair
    paired as :func:`rotated_spectrum` pairs it.

    Parameters
    ----------
    first, second : Record or array_like
        The horizontal components h1 and h2, of the same time step.
    dt : float, optional
        Time step [s] (the first Record's own by default).
    unit : str, optional
        The pair's acceleration unit (default the first component's); Records in another unit
        are converted to it.
    pad_shorter : bool, default False
        Pad the shorter component with zeros instead of dropping the longer's extra samples.

    Returns
    -------
    RotatedPeakMotions
        180 values of each peak, with the notes of the pairing.

    Raises
    ------
    ValueError
        For a bad record or components of different time steps.
    """
    return RotatedPeakMotions(**_core.rotated_pair_peak_motions(first, second, dt, unit,
                                                                pad_shorter))


def rotd_peak_motions(first: RecordLike, second: RecordLike,
                      dt: Optional[float] = None, *, unit: Optional[str] = None,
                      pad_shorter: bool = False) -> RotDPeakMotions:
    """RotD00, RotD50 and RotD100 of PGA, PGV and PGD of a horizontal pair, paired as
    :func:`rotated_spectrum` pairs it.

    Parameters
    ----------
    first, second : Record or array_like
        The horizontal components, of the same time step.
    dt : float, optional
        Time step [s] (the first Record's own by default).
    unit : str, optional
        The pair's acceleration unit (default the first component's); Records in another unit
        are converted to it.
    pad_shorter : bool, default False
        Pad the shorter component with zeros instead of dropping the longer's extra samples.

    Returns
    -------
    RotDPeakMotions
        The three percentiles of each peak, with the notes of the pairing.

    Raises
    ------
    ValueError
        For a bad record or components of different time steps.
    """
    raw = _core.rotd_pair_peak_motions(first, second, dt, unit, pad_shorter)
    notes = raw.pop("notes")
    return RotDPeakMotions(**{k: PeakMotions(**v) for k, v in raw.items()}, notes=notes)


def arias_intensity(acc: RecordLike, dt: Optional[float] = None,
                    unit: Optional[str] = None) -> float:
    """Arias intensity pi / (2 g) times the integral of a^2 dt, exact for the piecewise-linear
    record.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default).

    Returns
    -------
    float
        [m/s].

    Raises
    ------
    ValueError
        For a bad record, or no unit known.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.arias_intensity(samples, step, unit_of(acc, unit))


def husid_curve(acc: RecordLike, dt: Optional[float] = None) -> np.ndarray:
    """The normalised Husid curve.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).

    Returns
    -------
    numpy.ndarray
        The running integral of a^2 at every sample over its value at the end (0 to 1).

    Raises
    ------
    ValueError
        For a bad record, or one whose every sample is 0.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.husid_curve(samples, step)


def husid_time(acc: RecordLike, dt: Optional[float] = None, fraction: float = 0.05) -> float:
    """The time at which the Husid curve first reaches a fraction, solved on the step's cubic.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    fraction : float, default 0.05
        In [0, 1].

    Returns
    -------
    float
        [s] from the record's start.

    Raises
    ------
    ValueError
        For a bad record, one whose every sample is 0, or a fraction outside [0, 1].
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.husid_time(samples, step, fraction)


def significant_duration(acc: RecordLike, dt: Optional[float] = None,
                         start: float = 0.05, end: float = 0.95) -> float:
    """The time between the Husid curve's crossings of two fractions.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    start, end : float, default 0.05 and 0.95
        The fractions (D5-95 by default, D5-75 with end=0.75).

    Returns
    -------
    float
        [s].

    Raises
    ------
    ValueError
        For a bad record, one whose every sample is 0, or fractions not 0 <= start < end <= 1.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.significant_duration(samples, step, start, end)


def cumulative_absolute_velocity(acc: RecordLike, dt: Optional[float] = None,
                                 unit: Optional[str] = None) -> float:
    """CAV, the integral of abs(a) dt, exact across sign changes within a step.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default).

    Returns
    -------
    float
        [cm/s].

    Raises
    ------
    ValueError
        For a bad record, or no unit known.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.cumulative_absolute_velocity(samples, step, unit_of(acc, unit))


def cav5(acc: RecordLike, dt: Optional[float] = None, unit: Optional[str] = None) -> float:
    """CAV5: CAV over the one-second windows whose peak reaches 5 cm/s2.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default).

    Returns
    -------
    float
        [cm/s].

    Raises
    ------
    ValueError
        For a bad record, or no unit known.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.cav5(samples, step, unit_of(acc, unit))


def spectrum_intensity(acc: RecordLike, dt: Optional[float] = None,
                       unit: Optional[str] = None) -> float:
    """Housner's spectrum intensity: PSV at 5 % damping integrated over 0.1 s to 2.5 s.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default).

    Returns
    -------
    float
        [cm].

    Raises
    ------
    ValueError
        For a bad record, or no unit known.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return _core.spectrum_intensity(samples, step, unit_of(acc, unit))


def spectrum_intensity_periods() -> np.ndarray:
    """The periods of the spectrum intensity's integral.

    Returns
    -------
    numpy.ndarray
        The 241 periods 0.10, 0.11, ..., 2.50 [s].
    """
    return _core.spectrum_intensity_periods()


def record_measures(acc: RecordLike, dt: Optional[float] = None,
                    unit: Optional[str] = None) -> RecordMeasures:
    """Every measure of one record, as the tool's ``structnum measures`` row.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default).

    Returns
    -------
    RecordMeasures
        In the units its fields list.

    Raises
    ------
    ValueError
        As the single measures do, and when every sample is 0.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return RecordMeasures(**_core.record_measures(samples, step, unit_of(acc, unit)))
