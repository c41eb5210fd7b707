"""Record measures: peak motions (of one component and of a rotated pair), Arias intensity,
significant durations, CAV, CAV5 (Kramer and Mitchell), CAVSTD (EPRI) and spectrum intensity.

Units: one convention for every peak motion, as databases list them: PGA in the record's
acceleration unit (``unit``, a Record's own by default) or the one ``output_units`` chooses, PGV
in cm/s, PGD in cm; every result names them in its ``units``. The other measures are in m/s
(Arias), s, cm/s (CAV) and cm (spectrum intensity). :func:`ground_motion` alone gives the
integrals in the record's own unit (A s, A s^2).
"""

from __future__ import annotations

import dataclasses
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple

import numpy as np

from . import _core
from ._common import RecordLike, Result, column_label, record_args, unit_of
from ._core import Record

__all__ = ["PeakMotions", "RotatedPeakMotions", "RotDPeakMotions", "RecordMeasures",
           "ground_motion", "peak_motions", "rotated_peak_motions", "rotd_peak_motions",
           "arias_intensity", "husid_curve", "husid_time", "significant_duration",
           "cumulative_absolute_velocity", "cav5", "cavstd", "spectrum_intensity",
           "spectrum_intensity_periods", "record_measures", "SPECTRUM_INTENSITY_DAMPING",
           "HOUSNER_INTENSITY_DAMPING", "JAPANESE_SI_DIVISOR"]

#: The spectrum intensity's damping of Kramer (1996) and Bradley (2010): 5 %.
SPECTRUM_INTENSITY_DAMPING: float = _core.SPECTRUM_INTENSITY_DAMPING
#: Housner's (1952) damping of his spectrum intensity, and of the Japanese SI value: 20 %.
HOUSNER_INTENSITY_DAMPING: float = _core.HOUSNER_INTENSITY_DAMPING
#: The Japanese SI value is the 20 % spectrum intensity divided by this [s].
JAPANESE_SI_DIVISOR: float = _core.JAPANESE_SI_DIVISOR


def _peak_units(pga_unit: str) -> Dict[str, str]:
    return {"pga": pga_unit, "pgv": "cm/s", "pgd": "cm"}


def _scaled(pga: Any, pgv: Any, pgd: Any, unit: str,
            output_units: Optional[str]) -> Tuple[Any, Any, Any, str]:
    """PGA in ``output_units`` (default ``unit``), PGV in cm/s and PGD in cm of peaks in
    ``unit``, ``unit`` s and ``unit`` s^2: each times one factor, as the tool scales them."""
    target = output_units or unit
    centimetres = _core.acceleration_factor(unit, "cm/s2")
    factor = _core.acceleration_factor(unit, target)
    return pga * factor, pgv * centimetres, pgd * centimetres, target


@dataclass(repr=False)
class PeakMotions(Result):
    """Peaks of a record and of its integrals from rest (trapezoidal rule).

    Attributes
    ----------
    pga, pgv, pgd : float
        PGA in ``units["pga"]`` (the record's unit or the one chosen), PGV in cm/s, PGD in cm.
    units : dict
        The unit of each peak: {"pga": "g", "pgv": "cm/s", "pgd": "cm"}.
    """

    pga: float
    pgv: float
    pgd: float
    units: Dict[str, str] = dataclasses.field(default_factory=dict)


@dataclass(repr=False)
class RotatedPeakMotions(Result):
    """Peaks of a pair turned to each angle 0, 1, ..., 179 degrees.

    Attributes
    ----------
    pga, pgv, pgd : numpy.ndarray
        180 values each: PGA in ``units["pga"]``, PGV in cm/s, PGD in cm.
    notes : list of dict
        What pairing the components did, each a dict of level, kind and message.
    units : dict
        The unit of each peak.
    """

    pga: np.ndarray
    pgv: np.ndarray
    pgd: np.ndarray
    notes: List[Dict[str, str]] = dataclasses.field(default_factory=list)
    units: Dict[str, str] = dataclasses.field(default_factory=dict)

    def _frame_columns(self) -> Dict[str, Any]:
        return {"angle_deg": np.arange(len(self.pga), dtype=np.float64),
                **super()._frame_columns()}


@dataclass(repr=False)
class RotDPeakMotions(Result):
    """RotD00, RotD50 and RotD100 of PGA, PGV and PGD of a pair.

    Attributes
    ----------
    rotd00, rotd50, rotd100 : PeakMotions
        The percentile over the angles of each peak (PGA in ``units["pga"]``, PGV in cm/s, PGD
        in cm).
    notes : list of dict
        What pairing the components did, each a dict of level, kind and message.
    units : dict
        The unit of each peak.
    """

    rotd00: PeakMotions
    rotd50: PeakMotions
    rotd100: PeakMotions
    notes: List[Dict[str, str]] = dataclasses.field(default_factory=list)
    units: Dict[str, str] = dataclasses.field(default_factory=dict)

    def _frame_columns(self) -> Dict[str, Any]:
        peaks = (self.rotd00, self.rotd50, self.rotd100)
        columns: Dict[str, Any] = {"percentile": [0.0, 50.0, 100.0]}
        for name in ("pga", "pgv", "pgd"):
            columns[column_label(name, self.units.get(name))] = [getattr(p, name) for p in peaks]
        return columns


@dataclass(repr=False)
class RecordMeasures(Result):
    """Every measure of one record, as a database lists them.

    Attributes
    ----------
    pga : float
        In ``units["pga"]``: the record's unit or the one chosen.
    pgv : float
        [cm/s].
    pgd : float
        [cm].
    arias : float
        Arias intensity [m/s].
    d5_75, d5_95 : float
        Significant durations [s].
    cav : float
        [cm/s].
    cav5 : float
        Kramer and Mitchell's (2006) CAV5 [cm/s]: |a| integrated where it reaches 5 cm/s2.
    cavstd : float
        EPRI's standardized CAV [cm/s]: the 1-s windows whose peak reaches 0.025 g.
    spectrum_intensity : float
        [cm], PSV at ``spectrum_intensity_damping`` integrated over 0.1 s to 2.5 s.
    spectrum_intensity_damping : float
        0.05 (Kramer, Bradley) unless chosen; 0.2 is Housner's 1952 intensity.
    units : dict
        The unit of each measure.
    """

    pga: float
    pgv: float
    pgd: float
    arias: float
    d5_75: float
    d5_95: float
    cav: float
    cav5: float
    cavstd: float
    spectrum_intensity: float
    spectrum_intensity_damping: float = 0.05
    units: Dict[str, str] = dataclasses.field(default_factory=dict)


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


def peak_motions(acc: RecordLike, dt: Optional[float] = None, unit: Optional[str] = None, *,
                 output_units: Optional[str] = None) -> PeakMotions:
    """PGA, PGV and PGD of one component (no baseline correction or filter).

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default; needed for arrays).
    output_units : {"g", "cm/s2", "m/s2"}, optional
        The unit of PGA (default the record's).

    Returns
    -------
    PeakMotions
        PGA in the record's unit or ``output_units``, PGV in cm/s, PGD in cm; ``units`` names
        them.

    Raises
    ------
    ValueError
        For fewer than 2 samples, a sample that is not finite, a step that is not positive
        and finite, or no unit known.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    u = unit_of(acc, unit)
    raw = _core.peak_motions(samples, step)
    pga, pgv, pgd, target = _scaled(raw["pga"], raw["pgv"], raw["pgd"], u, output_units)
    return PeakMotions(pga, pgv, pgd, units=_peak_units(target))


def _pair_unit(first: RecordLike, second: RecordLike,
               unit: Optional[str]) -> Tuple[str, Optional[str]]:
    """(the pair's unit, the unit the pairing converts Records to): for Records ``unit`` or the
    first's own, for arrays ``unit`` as the unit of their values."""
    records = isinstance(first, Record) or isinstance(second, Record)
    pair = unit
    if pair is None and isinstance(first, Record):
        pair = first.unit
    if pair is None:
        raise ValueError("the pair's unit is needed (g, cm/s2 or m/s2) to give PGV in cm/s and "
                         "PGD in cm: give unit=")
    return pair, unit if records else None


def rotated_peak_motions(first: RecordLike, second: RecordLike,
                         dt: Optional[float] = None, *, unit: Optional[str] = None,
                         pad_shorter: bool = False,
                         output_units: Optional[str] = None) -> RotatedPeakMotions:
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
        are converted to it. For arrays, the unit of their values (needed).
    pad_shorter : bool, default False
        Pad the shorter component with zeros instead of dropping the longer's extra samples.

    output_units : {"g", "cm/s2", "m/s2"}, optional
        The unit of PGA (default the pair's).

    Returns
    -------
    RotatedPeakMotions
        180 values of each peak (PGA in the pair's unit or ``output_units``, PGV in cm/s, PGD
        in cm), with the notes of the pairing.

    Raises
    ------
    ValueError
        For a bad record, components of different time steps, or no unit known.
    """
    u, convert = _pair_unit(first, second, unit)
    raw = _core.rotated_pair_peak_motions(first, second, dt, convert, pad_shorter)
    pga, pgv, pgd, target = _scaled(raw["pga"], raw["pgv"], raw["pgd"], u, output_units)
    return RotatedPeakMotions(pga, pgv, pgd, notes=raw["notes"], units=_peak_units(target))


def rotd_peak_motions(first: RecordLike, second: RecordLike,
                      dt: Optional[float] = None, *, unit: Optional[str] = None,
                      pad_shorter: bool = False,
                      output_units: Optional[str] = None) -> RotDPeakMotions:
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
        are converted to it. For arrays, the unit of their values (needed).
    pad_shorter : bool, default False
        Pad the shorter component with zeros instead of dropping the longer's extra samples.

    output_units : {"g", "cm/s2", "m/s2"}, optional
        The unit of PGA (default the pair's).

    Returns
    -------
    RotDPeakMotions
        The three percentiles of each peak (PGA in the pair's unit or ``output_units``, PGV in
        cm/s, PGD in cm, as ``structnum measures --pair`` gives them), with the notes of the
        pairing.

    Raises
    ------
    ValueError
        For a bad record, components of different time steps, or no unit known.
    """
    u, convert = _pair_unit(first, second, unit)
    raw = _core.rotd_pair_peak_motions(first, second, dt, convert, pad_shorter)
    notes = raw.pop("notes")
    peaks = {}
    for k, v in raw.items():
        pga, pgv, pgd, target = _scaled(v["pga"], v["pgv"], v["pgd"], u, output_units)
        peaks[k] = PeakMotions(pga, pgv, pgd, units=_peak_units(target))
    return RotDPeakMotions(**peaks, notes=notes, units=_peak_units(output_units or u))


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
    """CAV5 of Kramer and Mitchell (2006): |a| integrated over the time where |a| >= 5 cm/s2,
    exact for the piecewise-linear record (each step split at its crossings of the threshold).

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


def cavstd(acc: RecordLike, dt: Optional[float] = None, unit: Optional[str] = None) -> float:
    """EPRI's standardized CAV (CAVSTD, TR-100082, 1991): |a| integrated over the one-second
    windows from the first sample whose peak |a| reaches 0.025 g.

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
    return _core.standardized_cav(samples, step, unit_of(acc, unit))


def spectrum_intensity(acc: RecordLike, dt: Optional[float] = None,
                       unit: Optional[str] = None, *,
                       damping: float = SPECTRUM_INTENSITY_DAMPING) -> float:
    """The spectrum intensity: PSV at ``damping`` integrated over 0.1 s to 2.5 s.

    The conventions differ in the damping: 5 % (the default) is the spectrum intensity of
    Kramer (1996) and Bradley (2010); Housner (1952) took 20 %
    (``HOUSNER_INTENSITY_DAMPING``), and the Japanese SI value is the 20 % integral divided by
    2.4 (``JAPANESE_SI_DIVISOR``).

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default).
    damping : float, default 0.05
        The oscillator's damping, a fraction of critical.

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
    return _core.spectrum_intensity(samples, step, unit_of(acc, unit), damping)


def spectrum_intensity_periods() -> np.ndarray:
    """The periods of the spectrum intensity's integral.

    Returns
    -------
    numpy.ndarray
        The 241 periods 0.10, 0.11, ..., 2.50 [s].
    """
    return _core.spectrum_intensity_periods()


def record_measures(acc: RecordLike, dt: Optional[float] = None,
                    unit: Optional[str] = None, *, output_units: Optional[str] = None,
                    si_damping: float = SPECTRUM_INTENSITY_DAMPING) -> RecordMeasures:
    """Every measure of one record, as the tool's ``structnum measures`` row.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : {"g", "cm/s2", "m/s2"}, optional
        The record's acceleration unit (a Record's own by default).
    output_units : {"g", "cm/s2", "m/s2"}, optional
        The unit of PGA (default the record's).
    si_damping : float, default 0.05
        The damping of the spectrum intensity (0.2 for Housner's 1952 intensity).

    Returns
    -------
    RecordMeasures
        In the units its fields list, and its ``units`` names.

    Raises
    ------
    ValueError
        As the single measures do, and when every sample is 0.
    TypeError
        For a list of records: measure each, ``[record_measures(r) for r in records]``.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    u = unit_of(acc, unit)
    raw = _core.record_measures(samples, step, u, si_damping)
    target = output_units or u
    raw["pga"] = raw["pga"] * _core.acceleration_factor(u, target)
    units = {**_peak_units(target), "arias": "m/s", "d5_75": "s", "d5_95": "s", "cav": "cm/s",
             "cav5": "cm/s", "cavstd": "cm/s", "spectrum_intensity": "cm"}
    return RecordMeasures(**raw, units=units)
