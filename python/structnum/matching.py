"""Spectral matching in the time domain: a record adjusted by wavelets so that its response
spectrum meets a target over a period range (a pair, so that its RotD100 or RotDnn does).

The method is Al Atik and Abrahamson's (2010, Earthquake Spectra 26(3), 601-617): improved
tapered cosine wavelets that add no velocity or displacement at the end of the record, their
amplitudes each iteration from the linear system of the oscillators' responses to them at the
peak times of each period's response (solved by damped least squares; for one component with
the change held back at the samples already changed most), relaxed, until the largest and mean
misfits meet their limits.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Sequence, Tuple

import numpy as np

from . import _core
from ._common import ArrayLike, RecordLike, Result, record_args, unit_of

__all__ = ["MatchedComponent", "MatchResult", "match", "MATCH_LARGEST_MISFIT",
           "MATCH_MEAN_MISFIT", "MATCH_RELAXATION", "MATCH_REGULARIZATION", "MATCH_ITERATIONS",
           "MATCH_PERIODS_PER_DECADE"]

#: The default limits of the largest and of the mean misfit |PSA / target - 1|.
MATCH_LARGEST_MISFIT: float = _core.MATCH_LARGEST_MISFIT
MATCH_MEAN_MISFIT: float = _core.MATCH_MEAN_MISFIT
#: The default relaxation factor of the wavelets' amplitudes.
MATCH_RELAXATION: float = _core.MATCH_RELAXATION
#: The default damping mu of the least-squares system (C^T C + mu diag(C^T C)) b = C^T r.
MATCH_REGULARIZATION: float = _core.MATCH_REGULARIZATION
#: The default iteration limit.
MATCH_ITERATIONS: int = _core.MATCH_ITERATIONS
#: The default number of periods matched per decade.
MATCH_PERIODS_PER_DECADE: int = _core.MATCH_PERIODS_PER_DECADE


@dataclass(repr=False)
class MatchedComponent(Result):
    """One matched component.

    Attributes
    ----------
    acceleration : numpy.ndarray
        The matched record, in the record's unit.
    spectrum, original_spectrum : numpy.ndarray
        PSA of the matched and of the given record at the periods (the library's spectrum).
    before, after : dict
        ``pga`` (record's unit), ``pgv`` [cm/s], ``pgd`` [cm], ``arias`` [m/s], ``d5_75``,
        ``d5_95`` [s], ``final_velocity`` [cm/s], ``final_displacement`` [cm].
    largest_change : float
        The largest |matched - given| acceleration, in the record's unit.
    scale : float
        The factor the record was scaled by first (1 without ``scale_first``).
    """

    acceleration: np.ndarray
    spectrum: np.ndarray
    original_spectrum: np.ndarray
    before: Dict[str, float]
    after: Dict[str, float]
    largest_change: float
    scale: float


@dataclass(repr=False)
class MatchResult(Result):
    """A match: the periods, the target, each component and how the iteration went.

    Attributes
    ----------
    periods : numpy.ndarray
        The periods matched [s], log-spaced over the range.
    target : numpy.ndarray
        The target PSA at them, in the record's unit.
    damping : float
        The damping ratio.
    components : list of MatchedComponent
        One, or the two of a pair.
    rotd_percentile : float
        For a pair, the RotDnn matched (0 for one component).
    original_rotd, matched_rotd : numpy.ndarray
        For a pair, its RotDnn before and after (empty for one component).
    iterations : list of tuple
        (largest misfit, mean misfit, periods) of each iteration's record, the misfit over
        the periods of its stage (their number; fewer in a coarse stage).
    best_iteration : int
        The iterate returned.
    largest_misfit, mean_misfit : float
        Of the result, by the library's spectrum.
    stop : str
        "converged", "iteration-limit", "diverged" or "stalled".
    notes : list of dict
        A warning (kind ``match-not-met``) where the limits were not met.
    """

    periods: np.ndarray
    target: np.ndarray
    damping: float
    components: List[MatchedComponent]
    rotd_percentile: float
    original_rotd: np.ndarray
    matched_rotd: np.ndarray
    iterations: List[Tuple[float, float, int]]
    best_iteration: int
    largest_misfit: float
    mean_misfit: float
    stop: str
    notes: List[Dict[str, Any]]

    @property
    def acceleration(self) -> np.ndarray:
        """The first (or only) matched component's acceleration."""
        return self.components[0].acceleration


def _target_arrays(target: Any) -> Tuple[np.ndarray, np.ndarray, Optional[float]]:
    """(periods, values in g, damping or None) of a target: an object with ``periods`` and
    ``values`` (and ``damping``), a dict of them, or a pair (periods, values)."""
    if isinstance(target, dict):
        return (np.asarray(target["periods"], dtype=np.float64),
                np.asarray(target["values"], dtype=np.float64), target.get("damping"))
    if hasattr(target, "periods") and hasattr(target, "values"):
        return (np.asarray(target.periods, dtype=np.float64),
                np.asarray(target.values, dtype=np.float64), getattr(target, "damping", None))
    periods, values = target
    return np.asarray(periods, dtype=np.float64), np.asarray(values, dtype=np.float64), None


def _result(out: Dict[str, Any]) -> MatchResult:
    components = [MatchedComponent(**c) for c in out.pop("components")]
    out.pop("unit", None)
    out.pop("pair_notes", None)
    return MatchResult(components=components, **out)


def match(record: RecordLike, target: Any, periods: Sequence[float] = (0.05, 5.0), *,
          damping: Optional[float] = None, pair: Optional[RecordLike] = None,
          rotd: float = 100.0, max_misfit: float = MATCH_LARGEST_MISFIT,
          mean_misfit: float = MATCH_MEAN_MISFIT, relaxation: float = MATCH_RELAXATION,
          regularization: float = MATCH_REGULARIZATION, max_iterations: int = MATCH_ITERATIONS,
          pair_iterations: int = 12, per_decade: int = MATCH_PERIODS_PER_DECADE,
          stages: int = 3,
          scale_first: bool = True, usable_band: Optional[Tuple[float, float]] = None,
          dt: Optional[float] = None, unit: Optional[str] = None) -> MatchResult:
    """The record matched to the target in the time domain.

    Parameters
    ----------
    record : Record or array_like
        The record, or its samples at the step ``dt`` in ``unit``.
    target : object, dict or tuple
        The target PSA [g]: an object with ``periods`` [s] and ``values`` [g] (and
        ``damping``), such as a :class:`TargetSpectrum` of :mod:`structnum.targets`, a dict
        of them, or (periods, values); log-log between its periods, which must cover the
        range.
    periods : sequence of float, default (0.05, 5.0)
        The range matched, (first, last) [s].
    damping : float, optional
        The damping ratio (default the target's, else 0.05).
    pair : Record or array_like, optional
        The second horizontal component: the pair is matched so that its RotDnn meets the
        target (each component to the target times its share PSA / RotDnn, iterated on RotDnn).
    rotd : float, default 100
        The percentile of the pair's rotated spectrum matched.
    max_misfit, mean_misfit : float
        The limits of the largest and the mean |PSA / target - 1| over the periods.
    relaxation : float, default MATCH_RELAXATION (0.7)
        The factor of the wavelets' amplitudes, in (0, 1].
    regularization : float, default MATCH_REGULARIZATION (0.003)
        The damping of the least-squares system of the wavelets' responses, at the start;
        halved after an iterate that lowers the largest misfit, doubled after one that does not,
        within 0.1 to 10 times this value.
    max_iterations : int, default MATCH_ITERATIONS (30)
        The wavelet iterations of one component.
    pair_iterations : int, default 12
        The outer iterations of a pair on its RotDnn.
    per_decade : int, default MATCH_PERIODS_PER_DECADE (40)
        The periods matched per decade, log-spaced.
    stages : int, default 3
        One component matched coarse to dense: at per_decade / 2**(stages - 1) first, the
        density doubled at each stage up to per_decade (1: at per_decade only).
    scale_first : bool, default True
        Scale the record to the target's level first (sum(target) / sum(PSA)).
    usable_band : tuple of float, optional
        (shortest, longest) usable period [s] of the record's processing; the range must lie
        within it.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : str, optional
        The samples' unit (a Record's own by default).

    Returns
    -------
    MatchResult
        The matched record(s), their spectra by the library's spectrum, the misfit of each
        iteration and the measures before and after.

    Raises
    ------
    ValueError
        With the reason: a target that does not cover the range, a range beyond the Nyquist
        period or the usable band, a record shorter than the longest period, a bad option.
    """
    t_periods, t_values, t_damping = _target_arrays(target)
    first, last = (float(p) for p in periods)
    options = {"damping": damping if damping is not None else (t_damping or 0.05),
               "first_period": first, "last_period": last, "per_decade": per_decade, "stages": stages,
               "max_misfit": max_misfit, "mean_misfit": mean_misfit, "relaxation": relaxation,
               "regularization": regularization, "max_iterations": max_iterations,
               "pair_iterations": pair_iterations, "rotd": rotd, "scale_first": scale_first,
               "shortest_usable_period": None if usable_band is None else usable_band[0],
               "longest_usable_period": None if usable_band is None else usable_band[1]}
    if pair is None:
        samples, step, _, _ = record_args(record, dt, None)
        out = _core.match_record(samples, step, unit_of(record, unit), t_periods, t_values,
                                 options)
    else:
        out = _core.match_pair(record, pair, dt, unit, t_periods, t_values, options)
    return _result(out)
