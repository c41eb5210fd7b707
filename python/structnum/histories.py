"""Response histories of oscillators: one at a time, many together, or streamed block by
block."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Iterator, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core
from ._common import ArrayLike, RecordLike, Result, period_axis, record_args

__all__ = ["ResponseHistory", "ResponseHistories", "HistoryBlock", "response_history",
           "response_histories", "iter_histories", "HISTORY_QUANTITIES"]

#: The quantities of a response history, each formed only when asked for.
HISTORY_QUANTITIES: Tuple[str, ...] = ("displacement", "velocity", "acceleration")


@dataclass(repr=False)
class ResponseHistory(Result):
    """The response of one oscillator, from rest, at every sub-step point.

    Element i m + j is at the end of sub-step j of record step i (m = ``sub_steps``), element 0
    at t = 0.

    Attributes
    ----------
    frequency : float
        The oscillator's frequency [Hz].
    damping : float
        Its damping ratio.
    sub_steps : int
        Sub-steps per record step.
    step : float
        The sub-step dt / m [s].
    displacement, velocity, acceleration : numpy.ndarray or None
        Relative displacement [A s^2], relative velocity [A s] and absolute acceleration [A]
        for a record in A; None where not asked for.
    """

    frequency: float
    damping: float
    sub_steps: int
    step: float
    displacement: np.ndarray
    velocity: np.ndarray
    acceleration: np.ndarray

    @property
    def times(self) -> np.ndarray:
        """The time of each element, k step [s]."""
        return np.arange(self.displacement.size) * self.step


def response_history(acc: RecordLike, dt: Optional[float] = None,
                     period: Optional[float] = None, damping: float = 0.05,
                     substeps: str = "auto", *,
                     frequency: Optional[float] = None) -> ResponseHistory:
    """The response history of one oscillator to a record.

    The sub-steps are those :func:`response_spectrum` takes, so the largest magnitudes of the
    three histories are that spectrum's Sd, Sv and Sa bit for bit.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    period : float, optional
        The oscillator's period [s] (give this or ``frequency``).
    damping : float, default 0.05
        Damping ratio in [0, 1).
    substeps : {"auto", "one"}, default "auto"
        The sub-step rule of :func:`response_spectrum`.
    frequency : float, optional
        The oscillator's frequency [Hz], instead of the period.

    Returns
    -------
    ResponseHistory
        The three histories in the record's units.

    Raises
    ------
    ValueError
        For the inputs response_spectrum refuses, neither or both of period and frequency, and
        a history of more than 2^31 - 1 points.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    if (period is None) == (frequency is None):
        raise ValueError("give one of period or frequency")
    f = frequency if frequency is not None else float(_core.period_frequencies([period])[0])
    return ResponseHistory(**_core.response_history(samples, step, f, damping, substeps))


def _quantities(quantities: Union[str, Sequence[str]]) -> List[str]:
    return [quantities] if isinstance(quantities, str) else list(quantities)


@dataclass(repr=False)
class ResponseHistories(Result):
    """The response histories of one record at every period and damping, formed together.

    Attributes
    ----------
    periods : numpy.ndarray
        Periods [s].
    frequencies : numpy.ndarray
        1 / periods [Hz].
    dampings : numpy.ndarray
        Damping ratios.
    sub_steps : numpy.ndarray
        Sub-steps per record step at each period.
    histories : list of ResponseHistory
        ``histories[d * F + j]`` (F periods) that of periods[j] and dampings[d], also
        ``self[d, j]``; a quantity not asked for is None in each.
    """

    periods: np.ndarray
    frequencies: np.ndarray
    dampings: np.ndarray
    sub_steps: np.ndarray
    histories: List[ResponseHistory]

    def __getitem__(self, key: Tuple[int, int]) -> ResponseHistory:
        """The history of dampings[d] and periods[j]: ``h[d, j]``."""
        d, j = key
        nf, nd = self.frequencies.size, self.dampings.size
        if not (-nd <= d < nd and -nf <= j < nf):
            raise IndexError(f"({d}, {j}) is outside {nd} dampings x {nf} periods")
        return self.histories[(d % nd) * nf + (j % nf)]


def response_histories(acc: RecordLike, dt: Optional[float] = None,
                       periods: Optional[ArrayLike] = None, dampings: ArrayLike = (0.05,),
                       substeps: str = "auto", *, frequencies: Optional[ArrayLike] = None,
                       quantities: Union[str, Sequence[str]] = HISTORY_QUANTITIES
                       ) -> ResponseHistories:
    """The whole response histories of a record at every period and damping.

    They are formed in the processor's lanes together, each equal bit for bit to
    :func:`response_history` of its oscillator. A history of N record steps of m sub-steps
    holds N m + 1 points per quantity: for long records at many periods, :func:`iter_histories`
    forms them block by block.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    periods : array_like, optional
        Periods [s] (default STANDARD_PERIODS).
    dampings : array_like, default (0.05,)
        Damping ratios.
    substeps : {"auto", "one"}, default "auto"
        The sub-step rule.
    frequencies : array_like, optional
        Frequencies [Hz], instead of periods.
    quantities : str or sequence of str, default all three
        Among "displacement", "velocity" and "acceleration"; the others cost neither time nor
        memory.

    Returns
    -------
    ResponseHistories
        The histories by damping and period.

    Raises
    ------
    ValueError
        For the inputs response_spectrum refuses, an unknown or no quantity, and a history of
        more than 2^31 - 1 points.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    p, f = period_axis(periods, frequencies)
    f = np.array(f, dtype=np.float64, ndmin=1)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    raw = _core.response_histories(samples, step, f, d, substeps, _quantities(quantities))
    histories = [ResponseHistory(**h) for h in raw]
    nf = f.size
    sub_steps = np.array([h.sub_steps for h in histories[:nf]], dtype=np.int64)
    return ResponseHistories(p, f, d, sub_steps, histories)


@dataclass(repr=False)
class HistoryBlock(Result):
    """One block of a history stream; the blocks of a stream follow one another.

    Attributes
    ----------
    first_points : numpy.ndarray
        The index of each period's first point in the block.
    displacement, velocity, acceleration : list of numpy.ndarray or None
        For each quantity formed, a list over the periods of arrays dampings x points, the
        points first_points[j], first_points[j] + 1, ... of the history of periods[j]; None
        for a quantity not asked for.
    """

    first_points: np.ndarray
    displacement: Optional[List[np.ndarray]]
    velocity: Optional[List[np.ndarray]]
    acceleration: Optional[List[np.ndarray]]


def iter_histories(acc: RecordLike, dt: Optional[float] = None,
                   periods: Optional[ArrayLike] = None, dampings: ArrayLike = (0.05,),
                   substeps: str = "auto", *, frequencies: Optional[ArrayLike] = None,
                   quantities: Union[str, Sequence[str]] = HISTORY_QUANTITIES,
                   block: int = 4096) -> Iterator[HistoryBlock]:
    """The histories of :func:`response_histories` block by block, whatever the record's length.

    Each block is formed for all oscillators at once with the interpreter's lock released.

    Parameters
    ----------
    acc, dt, periods, dampings, substeps, frequencies, quantities
        As for :func:`response_histories`.
    block : int, default 4096
        The most points per oscillator and quantity in a block (at least one record step).

    Returns
    -------
    iterator of HistoryBlock
        The blocks in order; the inputs are checked when the iterator is made.

    Raises
    ------
    ValueError
        As response_histories does, and for a block below 2 points.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    _, f = period_axis(periods, frequencies)
    f = np.array(f, dtype=np.float64, ndmin=1)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    if int(block) < 0:
        raise ValueError(f"block {block} must be at least 2 points")
    stream = _core.HistoryStream(samples, step, f, d, substeps, _quantities(quantities),
                                 int(block))

    def blocks() -> Iterator[HistoryBlock]:
        while True:
            raw = stream.next()
            if raw is None:
                return
            yield HistoryBlock(**raw)

    return blocks()
