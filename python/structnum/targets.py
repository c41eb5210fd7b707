"""Design target spectra, the scaling of a record's spectrum to a target, and the code checks of
a suite of scaled records.

Targets are pseudo-acceleration spectra in g at ascending positive periods: ASCE/SEI 7-22's
two-period design spectrum (11.4.5.2) and its MCER spectrum (11.4.6, 1.5
times it), its multi-period spectrum as published (11.4.5.1), the EN 1998-1:2004 elastic spectra
(3.2.2.2 horizontal with tables 3.2 and 3.3, 3.2.2.3 vertical with table 3.4), and tables of
one's own, log-log between their periods. The numbers are the C++ API's, bit for bit.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple

import numpy as np

from . import _core
from ._common import STANDARD_PERIODS, ArrayLike, PathLike, Record, Result

__all__ = ["TargetSpectrum", "ScaleResult", "SuiteCheck", "asce7_spectrum", "asce7_multi_period",
           "ec8_spectrum", "ec8_corners", "ec8_damping_correction", "read_target",
           "write_target", "target_at", "scale_factor", "record_psa", "pair_psa",
           "asce7_period_range", "ec8_period_range", "check_suite", "read_suite",
           "check_suite_file", "PAIR_MEASURES", "SUITE_CODES"]

#: How a pair's spectrum is taken for scaling: RotD50, RotD100 (1-degree angles) or the
#: geometric mean of the two components' PSA.
PAIR_MEASURES = ("rotd50", "rotd100", "geomean")
#: The code checks of a suite: ASCE/SEI 7-22 16.2.3.2 and EN 1998-1 3.2.3.1.2(4).
SUITE_CODES = ("asce7", "ec8")


@dataclass(repr=False)
class TargetSpectrum(Result):
    """A target spectrum: pseudo-acceleration in g at positive, strictly increasing periods.

    Attributes
    ----------
    periods : numpy.ndarray
        Periods [s].
    values : numpy.ndarray
        Pseudo-acceleration [g] at each period.
    damping : float
        The damping ratio the target is for.
    description : str
        Its source and parameters, one line.
    pga : float or None
        The value at period 0 [g] where the source states one (0.4 SDS, ag S, avg, a table's row
        at period 0).
    """

    periods: np.ndarray
    values: np.ndarray
    damping: float
    description: str
    pga: Optional[float]


@dataclass(repr=False)
class ScaleResult(Result):
    """The factor scaling a spectrum to a target, and its misfit over the period range.

    Attributes
    ----------
    factor : float
        The factor as applied (clamped to the limits).
    unclamped : float
        The factor before the limits.
    clamped : bool
        Whether the limits changed it.
    rms_ln_misfit : float
        sqrt(sum w (ln(f S) - ln T)^2 / sum w) over the spectrum's periods in the range.
    max_ratio_difference : float
        The largest abs(f S / T - 1) there ...
    max_ratio_period : float
        ... and its period [s].
    periods_used : int
        The spectrum's periods in the range.
    """

    factor: float
    unclamped: float
    clamped: bool
    rms_ln_misfit: float
    max_ratio_difference: float
    max_ratio_period: float
    periods_used: int


@dataclass(repr=False)
class SuiteCheck(Result):
    """The code check of a suite, period by period.

    Attributes
    ----------
    code : str
        "asce7" or "ec8".
    rule : str
        The clause and its words, one line.
    period_range : tuple of float
        (lower, upper) [s].
    fraction : float
        0.9: the mean must reach this fraction of the target.
    periods, target, required, mean, margin : numpy.ndarray
        At each period of the spectra within the range: the target [g], 0.9 of it, the mean of
        the scaled members [g] and mean / required - 1.
    passes : numpy.ndarray
        Whether the mean reaches the required value at each period (bool).
    mean_pga, required_pga : float or None
        EN 1998-1: the mean scaled PGA [g] against ag S (None where not checked).
    members : int
        The spectra in the mean.
    records : int
        The records (pairs) of the suite ...
    minimum_records : int
        ... and the least the code asks for: 11 (ASCE 7-22 16.2.2) or 3 (EN 1998-1).
    passed : bool
        Every period, the PGA rule and the count.
    suite_factor : float
        The one factor on every scale factor that makes the suite meet the spectral (and PGA)
        rule with nothing to spare: the largest required / mean.
    """

    code: str
    rule: str
    period_range: Tuple[float, float]
    fraction: float
    periods: np.ndarray
    target: np.ndarray
    required: np.ndarray
    mean: np.ndarray
    margin: np.ndarray
    passes: np.ndarray
    mean_pga: Optional[float]
    required_pga: Optional[float]
    members: int
    records: int
    minimum_records: int
    passed: bool
    suite_factor: float


def _target(d: Dict[str, Any]) -> TargetSpectrum:
    return TargetSpectrum(**d)


def asce7_spectrum(sds: float, sd1: float, tl: float, periods: Optional[ArrayLike] = None,
                   mcer: bool = False) -> TargetSpectrum:
    """ASCE/SEI 7-22 two-period design response spectrum (11.4.5.2), or its MCER spectrum.

    With T0 = 0.2 SD1 / SDS and TS = SD1 / SDS: SDS (0.4 + 0.6 T / T0) below T0, SDS up to TS,
    SD1 / T up to TL, SD1 TL / T^2 beyond; with ``mcer`` 1.5 times these
    (11.4.6). 5 % damping.

    Parameters
    ----------
    sds, sd1 : float
        The design spectral acceleration parameters [g].
    tl : float
        The long-period transition period [s].
    periods : array_like, optional
        Positive, strictly increasing periods [s] (default STANDARD_PERIODS).
    mcer : bool, default False
        The MCER spectrum.

    Returns
    -------
    TargetSpectrum

    Raises
    ------
    ValueError
        For parameters not positive and finite, TS above TL, or bad periods.
    """
    p = STANDARD_PERIODS if periods is None else periods
    return _target(_core.asce7_spectrum(sds, sd1, tl, p, mcer))


def asce7_multi_period(periods: ArrayLike, values: ArrayLike,
                       description: str = "ASCE 7-22 multi-period spectrum") -> TargetSpectrum:
    """The multi-period spectrum (ASCE/SEI 7-22 11.4.5.1) as its table is published.

    Parameters
    ----------
    periods : array_like
        Periods [s], increasing; a first one of 0 is the PGA.
    values : array_like
        The values [g].
    description : str, optional
        Its description.

    Returns
    -------
    TargetSpectrum

    Raises
    ------
    ValueError
        For tables of different lengths, fewer than 2 positive periods, periods not strictly
        increasing or values not positive.
    """
    return _target(_core.asce7_multi_period(periods, values, description))


def ec8_spectrum(spectrum_type: int, ground: str, ag: float, periods: Optional[ArrayLike] = None,
                 importance: float = 1.0, damping: float = 0.05,
                 vertical: bool = False) -> TargetSpectrum:
    """The EN 1998-1:2004 elastic response spectrum, horizontal (3.2.2.2) or vertical (3.2.2.3).

    The design ground acceleration is importance * ag; eta = sqrt(10 / (5 + xi)) >= 0.55 with xi
    the damping in percent (eq. 3.6); S, TB, TC, TD from table 3.2 (type 1) or 3.3 (type 2), or
    for the vertical avg / ag, TB, TC, TD from table 3.4.

    Parameters
    ----------
    spectrum_type : {1, 2}
        The spectrum type.
    ground : {"A", "B", "C", "D", "E"}
        The ground type.
    ag : float
        agR [g], the reference peak ground acceleration on type A ground.
    periods : array_like, optional
        Positive, strictly increasing periods [s] up to 4 s (default the standard periods up to
        4 s).
    importance : float, default 1.0
        The importance factor gammaI.
    damping : float, default 0.05
        The viscous damping ratio.
    vertical : bool, default False
        The vertical spectrum.

    Returns
    -------
    TargetSpectrum

    Raises
    ------
    ValueError
        For a bad type or ground, ag or importance not positive, a damping outside [0, 1), or
        bad periods (also beyond 4 s).
    """
    p = STANDARD_PERIODS[STANDARD_PERIODS <= 4.0] if periods is None else periods
    return _target(_core.ec8_spectrum(spectrum_type, ground, ag, p, importance, damping,
                                      vertical))


def ec8_corners(spectrum_type: int, ground: str,
                vertical: bool = False) -> Tuple[float, float, float, float]:
    """S (or avg / ag for the vertical), TB, TC and TD of EN 1998-1 tables 3.2 to 3.4.

    Parameters
    ----------
    spectrum_type : {1, 2}
        The spectrum type.
    ground : {"A", "B", "C", "D", "E"}
        The ground type (no part of the vertical's).
    vertical : bool, default False
        Table 3.4.

    Returns
    -------
    tuple of float
        (S, TB, TC, TD), the periods in s.

    Raises
    ------
    ValueError
        For a bad type or ground.
    """
    return _core.ec8_corners(spectrum_type, ground, vertical)


def ec8_damping_correction(damping: float) -> float:
    """eta = sqrt(10 / (5 + 100 damping)), at least 0.55 (EN 1998-1 eq. 3.6).

    Parameters
    ----------
    damping : float
        The damping ratio, in [0, 1).

    Returns
    -------
    float

    Raises
    ------
    ValueError
        For a damping outside [0, 1).
    """
    return _core.ec8_damping_correction(damping)


def read_target(path: PathLike) -> TargetSpectrum:
    """A target from a CSV file: the file ``structnum target`` writes, or a table of one's own.

    A header names a period column ("period_s", "period", "t") and a value column ("psa_g",
    "psa", "sa", "value"; a unit in the name or in brackets, "psa [m/s2]", or a column "unit" on
    every row); without a header the columns are period, value and optionally unit. '#' lines are
    comments ("# damping: 0.05" and "# description: ..." are read); a row at period 0 is the PGA.
    Values are converted to g.

    Parameters
    ----------
    path : str or os.PathLike
        The file.

    Returns
    -------
    TargetSpectrum

    Raises
    ------
    ValueError
        For a file that cannot be read, a missing column, a field that is not a number (naming
        its line), periods not strictly increasing or not positive, values not positive.
    """
    return _target(_core.read_target(path))


def write_target(target: TargetSpectrum, path: PathLike) -> None:
    """Writes the target as the CSV ``read_target`` and the tool's ``--target`` read.

    Parameters
    ----------
    target : TargetSpectrum
        The target.
    path : str or os.PathLike
        The file, replaced.

    Returns
    -------
    None

    Raises
    ------
    ValueError
        For a target that is not valid.
    """
    text = _core.target_csv(target.periods, target.values, target.damping, target.pga,
                            target.description)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def target_at(target: TargetSpectrum, periods: ArrayLike) -> np.ndarray:
    """The target at the periods, log-log between its own (exactly its values at them).

    Parameters
    ----------
    target : TargetSpectrum
        The target.
    periods : array_like
        Periods [s] within the target's range.

    Returns
    -------
    numpy.ndarray
        The values [g].

    Raises
    ------
    ValueError
        For a period outside the target's range, naming it.
    """
    return _core.target_at(target.periods, target.values, np.array(periods, ndmin=1,
                                                                   dtype=np.float64))


def scale_factor(target: TargetSpectrum, periods: ArrayLike, spectrum: ArrayLike,
                 period_range: Tuple[float, float], method: str = "mse",
                 period: Optional[float] = None, weights: Optional[ArrayLike] = None,
                 limits: Optional[Tuple[float, float]] = None) -> ScaleResult:
    """The factor that scales a spectrum to the target over a period range.

    ``"mse"``: the f minimising sum w (ln(f S) - ln T)^2 over the spectrum's periods in the
    range, ln f = sum w (ln T - ln S) / sum w; ``"period"``: f = T(T1) / S(T1).

    Parameters
    ----------
    target : TargetSpectrum
        The target.
    periods : array_like
        The spectrum's periods [s], positive and strictly increasing.
    spectrum : array_like
        Its pseudo-acceleration [g].
    period_range : tuple of float
        (lower, upper) [s], within the target.
    method : {"mse", "period"}, default "mse"
        How the factor is found.
    period : float, optional
        T1 [s] of the "period" method.
    weights : array_like, optional
        One weight per period of the spectrum (default all 1).
    limits : tuple of float, optional
        (min, max) of the factor: a factor beyond them is clamped.

    Returns
    -------
    ScaleResult

    Raises
    ------
    ValueError
        For a range outside the target or with no period of the spectrum, bad values, weights
        or limits, or a T1 outside the spectrum's periods.
    """
    if method == "period" and period is None:
        raise ValueError("method 'period' needs period=T1")
    lower, upper = period_range
    low, high = (None, None) if limits is None else limits
    return ScaleResult(**_core.scale_factor(
        target.periods, target.values, periods, spectrum, lower, upper, method,
        0.0 if period is None else period, weights, low, high))


def record_psa(record: Record, periods: Optional[ArrayLike] = None,
               damping: float = 0.05) -> np.ndarray:
    """The PSA of a record in g (a record stating no unit is taken in g).

    Parameters
    ----------
    record : Record
        The record.
    periods : array_like, optional
        Positive, strictly increasing periods [s] (default STANDARD_PERIODS).
    damping : float, default 0.05
        The damping ratio.

    Returns
    -------
    numpy.ndarray
        PSA [g] at each period.

    Raises
    ------
    ValueError
        As response_spectrum.
    """
    p = STANDARD_PERIODS if periods is None else periods
    return _core.record_psa(record, p, damping)


def pair_psa(first: Record, second: Record, periods: Optional[ArrayLike] = None,
             measure: str = "rotd50", damping: float = 0.05) -> np.ndarray:
    """The PSA of a pair of horizontal components in g under a measure.

    Parameters
    ----------
    first, second : Record
        The components, paired as rotated_spectrum pairs them.
    periods : array_like, optional
        Positive, strictly increasing periods [s] (default STANDARD_PERIODS).
    measure : {"rotd50", "rotd100", "geomean"}, default "rotd50"
        RotD50, RotD100 (1-degree angles) or the geometric mean of the components' PSA.
    damping : float, default 0.05
        The damping ratio.

    Returns
    -------
    numpy.ndarray
        PSA [g] at each period.

    Raises
    ------
    ValueError
        For a pair that cannot be paired, or another measure.
    """
    p = STANDARD_PERIODS if periods is None else periods
    return _core.pair_psa(first, second, p, measure, damping)


def asce7_period_range(first_mode: float,
                       second_mode: Optional[float] = None) -> Tuple[float, float]:
    """ASCE/SEI 7-22 16.2.3.1's range from the first-mode periods of the two directions.

    The upper bound 2 times the larger (the code allows 1.5 times with analysis), the lower 0.2
    times the smaller (the code asks for the lesser of this and the period of 90 % mass
    participation).

    Parameters
    ----------
    first_mode : float
        The first-mode period [s] of one principal direction.
    second_mode : float, optional
        That of the other (default the same).

    Returns
    -------
    tuple of float
        (lower, upper) [s].

    Raises
    ------
    ValueError
        For periods not positive.
    """
    return _core.asce7_period_range(first_mode,
                                    first_mode if second_mode is None else second_mode)


def ec8_period_range(t1: float) -> Tuple[float, float]:
    """EN 1998-1 3.2.3.1.2(4)c's range 0.2 T1 to 2 T1.

    Parameters
    ----------
    t1 : float
        The fundamental period [s].

    Returns
    -------
    tuple of float
        (lower, upper) [s].

    Raises
    ------
    ValueError
        For T1 not positive.
    """
    return _core.ec8_period_range(t1)


def check_suite(code: str, target: TargetSpectrum, periods: ArrayLike,
                spectra: ArrayLike, scale_factors: ArrayLike,
                period_range: Tuple[float, float], pgas: Optional[ArrayLike] = None,
                records: Optional[int] = None) -> SuiteCheck:
    """The code check of a suite whose members have the spectra and scale factors given.

    ``"asce7"``: ASCE/SEI 7-22 16.2.3.2, the average of the pairs' maximum-direction (RotD100)
    spectra, as scaled, not below 90 % of the target at any period of the range; at least 11
    records. ``"ec8"``: EN 1998-1 3.2.3.1.2(4), the mean of the components' spectra not below
    90 % of the elastic spectrum from 0.2 T1 to 2 T1, and the mean PGA not below ag S (the
    target's pga); at least 3 records.

    Parameters
    ----------
    code : {"asce7", "ec8"}
        The rule.
    target : TargetSpectrum
        The target.
    periods : array_like
        The spectra's periods [s].
    spectra : array_like
        One row per member: its PSA [g] before scaling (ASCE 7: each pair's RotD100; EN 1998-1:
        each component's).
    scale_factors : array_like
        One per member.
    period_range : tuple of float
        (lower, upper) [s], within the target.
    pgas : array_like, optional
        EN 1998-1: each member's PGA [g] before scaling.
    records : int, optional
        The records (pairs) of the suite, for the count rule (default the members).

    Returns
    -------
    SuiteCheck

    Raises
    ------
    ValueError
        For a range outside the target or with no period of the spectra, or bad values.
    """
    lower, upper = period_range
    d = _core.check_suite(code, target.periods, target.values, target.pga, lower, upper,
                          periods, np.array(spectra, ndmin=2, dtype=np.float64), scale_factors,
                          pgas, 0 if records is None else records)
    d["passes"] = np.array(d["passes"], dtype=bool)
    return SuiteCheck(**d)


def read_suite(path: PathLike) -> List[Tuple[str, Optional[str], float]]:
    """The rows of a suite file: a CSV whose header names file_1, file_2 and scale_factor.

    Parameters
    ----------
    path : str or os.PathLike
        The file; relative paths in it are taken from its folder.

    Returns
    -------
    list of tuple
        (file_1, file_2 or None, scale_factor) per row.

    Raises
    ------
    ValueError
        For a missing column, a scale factor not positive, or no rows.
    """
    return _core.read_suite(path)




def check_suite_file(path: PathLike, code: str, target: TargetSpectrum,
                     period_range: Optional[Tuple[float, float]] = None,
                     t1: Optional[float] = None) -> SuiteCheck:
    """The code check of a suite file, its records read and their spectra computed, as the
    tool's ``structnum check`` does.

    ASCE 7-22 takes each pair's RotD100 (a single component its PSA); EN 1998-1 each component's
    PSA and PGA. The spectra are at the target's damping, at the standard periods within the
    range and its bounds.

    Parameters
    ----------
    path : str or os.PathLike
        The suite file (header file_1, file_2, scale_factor), as read_suite reads it.
    code : {"asce7", "ec8"}
        The rule.
    target : TargetSpectrum
        The target.
    period_range : tuple of float, optional
        (lower, upper) [s]; for "asce7" this or ``t1``.
    t1 : float, optional
        The fundamental period [s]: "ec8" takes 0.2 T1 to 2 T1, "asce7" 0.2 T1 to 2 T1 as its
        16.2.3.1 bounds from one first-mode period.

    Returns
    -------
    SuiteCheck

    Raises
    ------
    ValueError
        For a bad suite file, a record that cannot be read, both or neither of period_range and
        t1 (ec8: a period_range), or a range outside the target.
    """
    from .records import read_record

    if (period_range is None) == (t1 is None):
        raise ValueError("give period_range or t1, not both nor neither")
    if code == "ec8" and period_range is not None:
        raise ValueError("ec8: the range is 0.2 T1 to 2 T1 (3.2.3.1.2(4)c); give t1")
    if period_range is None:
        period_range = ec8_period_range(t1) if code == "ec8" else asce7_period_range(t1)
    lower, upper = period_range
    inside = STANDARD_PERIODS[(STANDARD_PERIODS > lower) & (STANDARD_PERIODS < upper)]
    periods = np.unique(np.concatenate([[lower, upper], inside]))
    entries = read_suite(path)
    spectra, factors, pgas = [], [], []
    for first, second, factor in entries:
        a = read_record(first)
        b = None if second is None else read_record(second)
        if code == "asce7":
            spectra.append(record_psa(a, periods, target.damping) if b is None
                           else pair_psa(a, b, periods, "rotd100", target.damping))
            factors.append(factor)
            continue
        for c in (a,) if b is None else (a, b):
            spectra.append(record_psa(c, periods, target.damping))
            factors.append(factor)
            pgas.append(np.max(np.abs(c.samples)) * _core.acceleration_factor(c.unit, "g"))
    return check_suite(code, target, periods, spectra, factors, period_range,
                       pgas=pgas if code == "ec8" else None, records=len(entries))
