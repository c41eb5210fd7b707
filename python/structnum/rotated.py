"""Rotated spectra of a horizontal pair: RotD00 to RotD100, and GMRotD50 and GMRotI50."""

from __future__ import annotations

import dataclasses
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple

import numpy as np

from . import _core
from ._common import (ArrayLike, RecordLike, Result, column_label, deprecated_field, period_axis,
                      vector)
from ._core import Record

__all__ = ["RotatedSpectrum", "GMRotSpectrum", "rotated_spectrum", "gmrot_spectrum",
           "rotd_percentile", "ROTD_PERCENTILES"]

#: The percentiles rotated_spectrum computes unless told otherwise: RotD00, RotD50, RotD100.
ROTD_PERCENTILES: Tuple[float, ...] = (0.0, 50.0, 100.0)


@dataclass(repr=False)
class RotatedSpectrum(Result):
    """The rotated spectra of a horizontal pair (Boore 2010).

    Attributes
    ----------
    periods : numpy.ndarray
        Periods [s].
    frequencies : numpy.ndarray
        1 / periods [Hz].
    dampings : numpy.ndarray
        Damping ratios.
    angles : numpy.ndarray
        The angles [degrees] the pair is turned to, 0, angle_step, ... below 180.
    percentiles : numpy.ndarray
        The percentiles computed, in [0, 100].
    rotd : numpy.ndarray
        ``rotd[d, p, j]``: the percentiles[p]-th percentile over the angles of PSA at period j
        and damping d, in the records' unit.
    rotd00_angle, rotd100_angle : numpy.ndarray
        (dampings x periods) the angles [degrees] of RotD00 and RotD100 (``min_angle`` and
        ``max_angle`` are their deprecated spellings).
    psa_by_angle : numpy.ndarray
        ``psa_by_angle[d, j, k]``: PSA at angles[k], in the records' unit.
    unit : str or None
        The pair's acceleration unit.
    notes : list of dict
        What pairing the components did (units converted, samples dropped or padded, starts
        aligned) and warnings of the periods, each a dict of level, kind and message.
    """

    periods: np.ndarray
    frequencies: np.ndarray
    dampings: np.ndarray
    angles: np.ndarray
    percentiles: np.ndarray
    rotd: np.ndarray
    rotd00_angle: np.ndarray
    rotd100_angle: np.ndarray
    psa_by_angle: np.ndarray
    unit: Optional[str] = None
    notes: List[Dict[str, str]] = dataclasses.field(default_factory=list)

    min_angle = deprecated_field("min_angle", "rotd00_angle")
    max_angle = deprecated_field("max_angle", "rotd100_angle")

    @property
    def rotd00(self) -> np.ndarray:
        """RotD00, ``percentile(0)``: (dampings x periods) in the records' unit."""
        return self.percentile(0.0)

    @property
    def rotd50(self) -> np.ndarray:
        """RotD50, ``percentile(50)``: (dampings x periods) in the records' unit."""
        return self.percentile(50.0)

    @property
    def rotd100(self) -> np.ndarray:
        """RotD100, ``percentile(100)``: (dampings x periods) in the records' unit."""
        return self.percentile(100.0)

    def to_frame(self) -> Any:
        """The rotated spectra as a tidy pandas DataFrame (pandas is imported only here).

        Returns
        -------
        pandas.DataFrame
            One row per damping and period: ``damping``, ``period_s``, ``frequency_hz``, a
            column per percentile with the unit (``rotd50_g``, ``rotd100_cm_s2``) and the
            angles ``rotd00_angle_deg`` and ``rotd100_angle_deg``.

        Raises
        ------
        ImportError
            Without pandas.
        """
        import pandas as pd

        n, m = len(self.dampings), len(self.periods)
        columns: Dict[str, Any] = {"damping": np.repeat(self.dampings, m),
                                   "period_s": np.tile(self.periods, n),
                                   "frequency_hz": np.tile(self.frequencies, n)}
        for k, p in enumerate(self.percentiles):
            name = f"rotd{int(p):02d}" if float(p).is_integer() else f"rotd{p:g}"
            columns[column_label(name, self.unit or "A")] = self.rotd[:, k, :].reshape(n * m)
        columns["rotd00_angle_deg"] = np.asarray(self.rotd00_angle).reshape(n * m)
        columns["rotd100_angle_deg"] = np.asarray(self.rotd100_angle).reshape(n * m)
        return pd.DataFrame(columns)

    def percentile(self, p: float) -> np.ndarray:
        """RotDp of the pair.

        Parameters
        ----------
        p : float
            A percentile among ``percentiles``.

        Returns
        -------
        numpy.ndarray
            (dampings x periods) in the records' unit.

        Raises
        ------
        KeyError
            When ``p`` was not computed.
        """
        hits = np.flatnonzero(self.percentiles == p)
        if hits.size == 0:
            raise KeyError(f"percentile {p} was not computed (computed: {list(self.percentiles)})")
        return self.rotd[:, hits[0], :]

    def gmrot(self, max_period: Optional[float] = None) -> "GMRotSpectrum":
        """GMRotD50 and GMRotI50 of the pair: ``gmrot_spectrum(self, max_period)``.

        Parameters
        ----------
        max_period : float, optional
            The longest period [s] of the penalty (default every period).

        Returns
        -------
        GMRotSpectrum
            As :func:`gmrot_spectrum` gives it.

        Raises
        ------
        ValueError
            As :func:`gmrot_spectrum` does.
        """
        return gmrot_spectrum(self, max_period)


def rotated_spectrum(first: RecordLike, second: RecordLike,
                     dt: Optional[float] = None, periods: Optional[ArrayLike] = None,
                     dampings: ArrayLike = (0.05,), substeps: str = "auto",
                     percentiles: ArrayLike = ROTD_PERCENTILES,
                     angle_step: float = 1.0, *,
                     frequencies: Optional[ArrayLike] = None, unit: Optional[str] = None,
                     pad_shorter: bool = False) -> RotatedSpectrum:
    """The orientation-independent spectra RotD00 ... RotD100 of a horizontal pair.

    For each period and damping, PSA of the component turned to each angle 0, angle_step, ...
    below 180 degrees, and the percentiles over the angles (linear between the sorted values
    at p / 100 (n - 1)). PSA at 0 and 90 degrees are the components' own PSA bit for bit.

    The components are paired by the library's rule: in one unit (``unit``, else the first's),
    with one time step, aligned by their stated starts, over the samples both have (the longer's
    others dropped), or with ``pad_shorter`` the shorter padded with zeros; what was done is in
    ``notes`` and issued as a UserWarning.

    Parameters
    ----------
    first, second : Record or array_like
        The two horizontal components, of the same time step.
    dt : float, optional
        Time step [s] (the first Record's own by default).
    periods : float or array_like, optional
        Periods [s] (default STANDARD_PERIODS); a number is one.
    dampings : float or array_like, default (0.05,)
        Damping ratios.
    substeps : {"auto", "one"}, default "auto"
        The sub-step rule of :func:`response_spectrum`.
    percentiles : array_like, default ROTD_PERCENTILES
        Percentiles in [0, 100].
    angle_step : float, default 1.0
        The step [degrees] of the angles, in [0.001, 180].
    frequencies : array_like, optional
        Frequencies [Hz], instead of periods.
    unit : str, optional
        The acceleration unit of the result ("g", "cm/s^2", "m/s^2"; default the first
        component's); Records in another unit are converted to it.
    pad_shorter : bool, default False
        Pad the shorter component with zeros to the longer's end instead of dropping the
        longer's extra samples.

    Returns
    -------
    RotatedSpectrum
        The percentiles, the angles of RotD00 and RotD100 and PSA at every angle, in the
        pair's unit, with the notes of the pairing.

    Raises
    ------
    ValueError
        For the inputs response_spectrum refuses, components of different time steps, a
        percentile outside [0, 100] or an angle step outside [0.001, 180].
    """
    p, f = period_axis(periods, frequencies)
    raw = _core.rotated_pair_spectrum(first, second, dt, f, vector(dampings), substeps,
                                      vector(percentiles), angle_step, unit, pad_shorter)
    raw["rotd00_angle"] = raw.pop("min_angle")
    raw["rotd100_angle"] = raw.pop("max_angle")
    return RotatedSpectrum(p, **raw)


@dataclass(repr=False)
class GMRotSpectrum(Result):
    """The geometric-mean spectra of a rotated pair (Boore, Watson-Lamprey and Abrahamson 2006).

    Attributes
    ----------
    periods, frequencies, dampings, angles : numpy.ndarray
        As the rotated spectrum's ([s], [Hz], ratios, [degrees]).
    gmrotd50 : numpy.ndarray
        ``gmrotd50[d, j]``: the median over the angles theta in [0, 90) of
        sqrt(PSA(theta) PSA(theta + 90)) at period j and damping d.
    gmroti50 : numpy.ndarray
        ``gmroti50[d, j]``: that geometric mean at the one angle for all periods that minimises
        the penalty.
    gmroti50_angle : numpy.ndarray
        That angle [degrees] for each damping.
    penalty : numpy.ndarray
        For each damping, the mean of (GMRotD / GMRotD50 - 1)^2 over the penalty's periods.
    gmrotd_by_angle : numpy.ndarray
        ``gmrotd_by_angle[d, j, k]``: the geometric mean at angles[k].
    penalty_periods : int
        The number of periods of the penalty.
    penalty_max_period : float
        The longest period [s] the penalty may take.
    unit : str or None
        The records' unit, that of every PSA value.
    """

    periods: np.ndarray
    frequencies: np.ndarray
    dampings: np.ndarray
    angles: np.ndarray
    gmrotd50: np.ndarray
    gmroti50: np.ndarray
    gmroti50_angle: np.ndarray
    penalty: np.ndarray
    gmrotd_by_angle: np.ndarray
    penalty_periods: int
    penalty_max_period: float
    unit: Optional[str] = None


def gmrot_spectrum(rotated: RotatedSpectrum, max_period: Optional[float] = None) -> GMRotSpectrum:
    """GMRotD50, GMRotI50, the angle of GMRotI50 and its penalty for each damping.

    Parameters
    ----------
    rotated : RotatedSpectrum
        From :func:`rotated_spectrum`, with an angle step that divides 90 degrees.
    max_period : float, optional
        The longest period [s] the penalty takes (such as the record's longest usable period;
        default every period).

    Returns
    -------
    GMRotSpectrum
        The geometric-mean spectra in the records' unit.

    Raises
    ------
    ValueError
        When the angle step does not divide 90 degrees, max_period is not positive, or no
        period is at most max_period, with the C++ API's message.
    """
    limit = float("inf") if max_period is None else float(max_period)
    raw = _core.gmrot_spectrum(rotated.frequencies, rotated.angles, rotated.percentiles,
                               rotated.dampings, rotated.rotd, rotated.rotd00_angle,
                               rotated.rotd100_angle, rotated.psa_by_angle, limit)
    return GMRotSpectrum(rotated.periods, unit=rotated.unit, **raw)


def rotd_percentile(values: ArrayLike, percent: float) -> float:
    """A percentile of values as RotDnn defines it.

    Parameters
    ----------
    values : array_like
        The values (such as a peak at every angle).
    percent : float
        The percentile, 0 to 100.

    Returns
    -------
    float
        Linear between the order statistics at percent / 100 (n - 1).

    Raises
    ------
    ValueError
        For no values, a value that is not finite, or a percentile outside [0, 100].
    """
    return _core.rotd_percentile(values, percent)
