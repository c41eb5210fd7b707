"""Spectrum tables for plots: peak flags, broadening, scaling and the axes' layout (the C
routines PEAKS, SPREAD, SPACK, SPSCALE and GETAXS)."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any, Optional

import numpy as np

from . import _core
from ._common import ArrayLike, Result

__all__ = ["SpectrumTable", "AxisLayout", "PlotLayout", "peak_flags", "broaden", "scaled",
           "plot_layout"]


@dataclass(repr=False)
class SpectrumTable(Result):
    """Spectrum curves over shared abscissae.

    Attributes
    ----------
    abscissae : numpy.ndarray
        Frequencies [Hz] or periods [s].
    curves : numpy.ndarray
        ``curves[k, j]`` the ordinate of curve k at abscissae[j], in the curves' unit.
    """

    abscissae: np.ndarray
    curves: np.ndarray


@dataclass(repr=False)
class AxisLayout(Result):
    """One plot axis.

    A linear axis has ``divisions`` of ``step`` from ``start``; a logarithmic one spans the
    decades 10^first_decade to 10^(first_decade + divisions).

    Attributes
    ----------
    kind : {"linear", "log"}
        The axis' kind.
    divisions : int
        Its divisions (decades on a logarithmic axis).
    division_length : float
        The length of one division, in the plot's length unit.
    start, step : float
        A linear axis' first value and step, in the axis' unit.
    first_decade : int
        A logarithmic axis' first decade.
    low, high : float
        The range the axis covers, in the axis' unit.
    """

    kind: str
    divisions: int
    division_length: float
    start: float
    step: float
    first_decade: int
    low: float
    high: float


@dataclass(repr=False)
class PlotLayout(Result):
    """A table ready for plotting (periods ascending in a period plot) and its two axes.

    Attributes
    ----------
    table : SpectrumTable
        The table as plotted.
    x, y : AxisLayout
        The abscissa's and the ordinate's axis.
    """

    table: SpectrumTable
    x: AxisLayout
    y: AxisLayout


def _curves(curves: ArrayLike) -> Any:
    a = np.asarray(curves)
    return a.reshape(1, -1) if a.ndim == 1 else a


def peak_flags(ordinates: ArrayLike, broadening_percent: float) -> np.ndarray:
    """The peaks of a curve, as the C routine PEAKS flags them.

    Parameters
    ----------
    ordinates : array_like
        The curve's values over ascending frequencies.
    broadening_percent : float
        The broadening [%]; below 1e-5 no row is flagged.

    Returns
    -------
    numpy.ndarray
        1 at every interior row not lower than either neighbour, 0 elsewhere.

    Raises
    ------
    ValueError
        For a value that is not finite.
    """
    return _core.peak_flags(ordinates, broadening_percent)


def broaden(abscissae: ArrayLike, curves: ArrayLike, broadening_percent: float, *,
            flags: Optional[ArrayLike] = None, curve: Optional[int] = None,
            rule: str = "plateau") -> SpectrumTable:
    """The table with every flagged row widened into a plateau of +-percent of its frequency.

    Parameters
    ----------
    abscissae : array_like
        Ascending frequencies [Hz].
    curves : array_like
        One curve, or an array curves x abscissae.
    broadening_percent : float
        The plateau's half width [%] of each flagged frequency.
    flags : array_like, optional
        The rows to widen (1) and keep (0); by default peak_flags of ``curves[curve]``.
    curve : int, optional
        The curve whose peaks are flagged (default 0).
    rule : {"plateau", "envelope"}, default "plateau"
        "plateau" is the C routine SPREAD's, bit for bit; "envelope" also keeps every value at
        least the raw curve interpolated log-log.

    Returns
    -------
    SpectrumTable
        The broadened table, in the curves' unit.

    Raises
    ------
    ValueError
        For both flags and curve, a bad table or an unknown rule.
    """
    if flags is not None and curve is not None:
        raise ValueError("give flags or curve, not both")
    if flags is None and curve is None:
        curve = 0
    a, c = _core.broaden(abscissae, _curves(curves), flags, curve, broadening_percent, rule)
    return SpectrumTable(a, c)


def scaled(abscissae: ArrayLike, curves: ArrayLike, scale: float) -> SpectrumTable:
    """A copy of the table with every ordinate times ``scale`` (the C routine SPACK).

    Parameters
    ----------
    abscissae : array_like
        The abscissae (kept as they are).
    curves : array_like
        One curve, or an array curves x abscissae.
    scale : float
        The factor.

    Returns
    -------
    SpectrumTable
        The scaled table.

    Raises
    ------
    ValueError
        For a bad table.
    """
    a, c = _core.scaled(abscissae, _curves(curves), scale)
    return SpectrumTable(a, c)


def plot_layout(abscissae: ArrayLike, curves: ArrayLike, abscissa: str = "period",
                x_axis: str = "log", y_axis: str = "log") -> PlotLayout:
    """The table prepared for a plot, as SPSCALE and GETAXS lay it out.

    Parameters
    ----------
    abscissae : array_like
        Ascending frequencies [Hz].
    curves : array_like
        One curve, or an array curves x abscissae.
    abscissa : {"period", "frequency"}, default "period"
        What the plot's x axis shows ([s] or [Hz]).
    x_axis, y_axis : {"log", "linear"}, default "log"
        Each axis' kind.

    Returns
    -------
    PlotLayout
        The table as plotted and its axes.

    Raises
    ------
    ValueError
        For a bad table, abscissa or axis kind.
    """
    a, c, x, y = _core.plot_layout(abscissae, _curves(curves), abscissa, x_axis, y_axis)
    return PlotLayout(SpectrumTable(a, c), AxisLayout(**x), AxisLayout(**y))
