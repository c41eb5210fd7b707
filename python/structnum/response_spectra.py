"""Response spectra of one record and of a batch of records on threads."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any, Callable, Dict, Iterable, List, Optional, Tuple, Union

import numpy as np

from . import _core
from ._common import (STANDARD_PERIODS, ArrayLike, RecordLike, Result, column_label, period_axis,
                      record_args, vector)
from ._core import BatchError, Record

__all__ = ["Spectrum", "ReportedSpectrum", "BatchError", "response_spectrum", "spectra",
           "sub_steps_for",
           "default_jobs", "frequency_list", "STANDARD_PERIODS", "QUANTITIES",
           "MAX_PERIOD_PER_STEP", "MIN_PERIOD_PER_STEP"]

#: The five spectral quantities, in the order of the C routines: relative displacement Sd,
#: relative velocity Sv, pseudo-velocity PSV, absolute acceleration Sa, pseudo-acceleration PSA.
QUANTITIES: Tuple[str, ...] = ("sd", "sv", "psv", "sa", "psa")
#: The longest period, in (sub-)steps, an oscillator may have.
MAX_PERIOD_PER_STEP: float = _core.MAX_PERIOD_PER_STEP
#: The shortest period, in (sub-)steps, an oscillator may have.
MIN_PERIOD_PER_STEP: float = _core.MIN_PERIOD_PER_STEP


@dataclass(repr=False)
class Spectrum(Result):
    """Response spectra of one record: the five quantities at every period for each damping.

    Attributes
    ----------
    periods : numpy.ndarray
        Periods [s], in the order given.
    frequencies : numpy.ndarray
        1 / periods [Hz].
    dampings : numpy.ndarray
        Damping ratios, in the order given.
    sd, sv, psv, sa, psa : numpy.ndarray
        Each of shape (dampings, periods): Sd in A s^2, Sv and PSV in A s, Sa and PSA in A, for
        a record in the acceleration unit A.
    unit : str or None
        The record's acceleration unit A (None where unknown).
    name : str
        The record's name.
    """

    periods: np.ndarray
    frequencies: np.ndarray
    dampings: np.ndarray
    sd: np.ndarray
    sv: np.ndarray
    psv: np.ndarray
    sa: np.ndarray
    psa: np.ndarray
    unit: Optional[str] = None
    name: str = ""

    @property
    def units(self) -> Dict[str, str]:
        """The unit of each quantity as computed, in the record's unit ("A" where unknown)."""
        a = self.unit or "A"
        return {"sd": f"{a} s^2", "sv": f"{a} s", "psv": f"{a} s", "sa": a, "psa": a}

    def __getitem__(self, quantity: str) -> np.ndarray:
        """The array of a quantity by its name: ``s["psa"]``."""
        if quantity not in QUANTITIES:
            raise KeyError(f"{quantity!r} is not one of {', '.join(QUANTITIES)}")
        return getattr(self, quantity)

    def report(self, unit: Optional[str] = None) -> "ReportedSpectrum":
        """The spectrum in the units reports give, as the structnum tool writes its CSV.

        Parameters
        ----------
        unit : {"g", "cm/s2", "m/s2"}, optional
            The unit of Sa and PSA (default: the record's).

        Returns
        -------
        ReportedSpectrum
            Sd in cm, Sv and PSV in cm/s, Sa and PSA in ``unit``: each value times
            report_factor (the tool's bits); its ``units`` name the new units.

        Raises
        ------
        ValueError
            When the record's unit is unknown, or the spectrum is already in report units.
        """
        if self.unit is None:
            raise ValueError("the spectrum's record has no unit: give it one to report in cm")
        target = unit or self.unit
        scaled_values = {q: getattr(self, q) * _core.report_factor(q, self.unit, target)
                         for q in QUANTITIES}
        return ReportedSpectrum(self.periods, self.frequencies, self.dampings, unit=target,
                                 name=self.name, **scaled_values)

    def to_frame(self) -> Any:
        """The spectrum as a tidy pandas DataFrame (pandas is imported only here).

        Returns
        -------
        pandas.DataFrame
            One row per damping and period: ``damping``, ``period_s``, ``frequency_hz`` and a
            column per quantity with its unit (``sd_cm``, ``psa_g`` for a reported spectrum;
            ``sd_g_s2``, ``psa_g`` in the record's units), and ``record`` where it has a name.

        Raises
        ------
        ImportError
            Without pandas.
        """
        import pandas as pd

        n, m = len(self.dampings), len(self.periods)
        columns: Dict[str, Any] = {}
        if self.name:
            columns["record"] = [self.name] * (n * m)
        columns["damping"] = np.repeat(self.dampings, m)
        columns["period_s"] = np.tile(self.periods, n)
        columns["frequency_hz"] = np.tile(self.frequencies, n)
        units = self.units
        for q in QUANTITIES:
            columns[column_label(q, units[q])] = np.asarray(getattr(self, q)).reshape(n * m)
        return pd.DataFrame(columns)

    def column_names(self) -> List[str]:
        """The tool's CSV column names of the reported spectrum.

        Returns
        -------
        list of str
            Damping by damping, the five quantities: "sd_cm_5pct", ..., "psa_g_5pct".
        """
        a = self.unit or "g"
        return [_core.column_name(q, a, float(d)) for d in self.dampings for q in QUANTITIES]


@dataclass(repr=False)
class ReportedSpectrum(Spectrum):
    """A spectrum in the units reports give, as :meth:`Spectrum.report` makes it.

    Attributes
    ----------
    periods, frequencies, dampings : numpy.ndarray
        As the spectrum's ([s], [Hz], ratios).
    sd, sv, psv, sa, psa : numpy.ndarray
        Each of shape (dampings, periods): Sd in cm, Sv and PSV in cm/s, Sa and PSA in ``unit``.
    unit : str or None
        The acceleration unit of Sa and PSA.
    name : str
        The record's name.
    """

    @property
    def units(self) -> Dict[str, str]:
        a = self.unit or "g"
        return {q: _core.unit_name(q, a) for q in QUANTITIES}

    def report(self, unit: Optional[str] = None) -> "ReportedSpectrum":
        raise ValueError("the spectrum is already in report units")


def response_spectrum(acc: RecordLike, dt: Optional[float] = None,
                      periods: Optional[ArrayLike] = None,
                      dampings: ArrayLike = (0.05,), substeps: str = "auto", *,
                      frequencies: Optional[ArrayLike] = None,
                      unit: Optional[str] = None) -> Spectrum:
    """Response spectra of a ground-acceleration record: Sd, Sv, PSV, Sa, PSA.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the constant step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    periods : float or array_like, optional
        Oscillator periods [s], in any order (default STANDARD_PERIODS); a number is one.
    dampings : float or array_like, default (0.05,)
        Damping ratios in [0, 1).
    substeps : {"auto", "one"}, default "auto"
        "auto" divides each step into ceil(10 dt / T) sub-steps (the NGA-West2 database's
        spectra); "one" follows the record's own samples (the C routine SPECFR, smc2psa).
    frequencies : array_like, optional
        Oscillator frequencies [Hz], instead of periods.
    unit : str, optional
        The record's acceleration unit for the result (a Record's by default).

    Returns
    -------
    Spectrum
        The quantities of shape (dampings, periods) in the record's units.

    Raises
    ------
    ValueError
        For fewer than 2 samples, a sample that is not finite, a step that is not positive and
        finite, a period or frequency that is not positive and finite, a damping outside
        [0, 1), or a period outside 1e-6 to 1e5 (sub-)steps, with the C++ API's message.
    """
    samples, step, u, name = record_args(acc, dt, unit)
    p, f = period_axis(periods, frequencies)
    raw = _core.response_spectrum(samples, step, f, vector(dampings), substeps)
    return Spectrum(p, raw["frequencies"], raw["dampings"], raw["sd"], raw["sv"], raw["psv"],
                    raw["sa"], raw["psa"], unit=u, name=name)


def spectra(records: Iterable[Union[Record, Tuple[ArrayLike, float]]],
            periods: Optional[ArrayLike] = None, dampings: ArrayLike = (0.05,),
            substeps: str = "auto", *, frequencies: Optional[ArrayLike] = None,
            jobs: Optional[int] = None,
            progress: Optional[Callable[[int, int], None]] = None) -> List[Spectrum]:
    """Response spectra of many records at the same periods and dampings, on threads.

    Result k belongs to records[k] and equals :func:`response_spectrum` of that record bit for
    bit, whatever the thread count. Every record is checked before any oscillator runs. The
    batch stops between records at Ctrl-C (SIGINT) or another signal whose handler raises.

    Parameters
    ----------
    records : iterable of Record or (samples, dt) pairs
        The records; a pair's dt is its time step [s].
    periods, dampings, substeps, frequencies
        As for :func:`response_spectrum`.
    jobs : int, optional
        Threads (at least 1; default one per core, :func:`default_jobs`).
    progress : callable, optional
        ``progress(done, total)`` after each record is complete, from the batch's threads one
        call at a time; an exception from it stops the batch and is raised.

    Returns
    -------
    list of Spectrum
        One per record; they share their periods, frequencies and dampings (read-only).

    Raises
    ------
    BatchError
        (a ValueError) for the first bad record: its ``index`` (from 0) and ``reason``; no
        result is given.
    ValueError
        For a bad period, damping, ``substeps``, ``jobs`` or ``progress``, or an item that is
        neither a Record nor a pair.
    KeyboardInterrupt
        At Ctrl-C, between records; the threads are left ready for the next batch.
    """
    # Checked here: pybind11 would refuse them with a TypeError that lists every record.
    if not isinstance(substeps, str):
        raise ValueError(f"substeps must be 'auto' or 'one', not {substeps!r}")
    if progress is not None and not callable(progress):
        raise ValueError(f"progress must be a function of (done, total), not {progress!r}")
    items: List[Tuple[Any, float]] = []
    meta: List[Tuple[Optional[str], str]] = []
    for k, r in enumerate(records):
        if isinstance(r, Record):
            items.append((r.samples, r.dt))
            meta.append((r.unit, r.name))
        else:
            try:
                samples, step = r
            except (TypeError, ValueError):
                raise ValueError(f"record {k + 1} must be a Record or a (samples, dt) pair")
            items.append((samples, float(step)))
            meta.append((None, ""))
    p, f = period_axis(periods, frequencies)
    f = np.array(f, dtype=np.float64, ndmin=1)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    # records x quantities x dampings x periods; the results are views of it, and share their
    # periods, frequencies and dampings (read-only).
    block = _core.spectra(items, f, d, substeps, jobs, progress)
    for shared in (p, f, d):
        shared.flags.writeable = False
    sd, sv, psv, sa, psa = block[:, 0], block[:, 1], block[:, 2], block[:, 3], block[:, 4]
    return [Spectrum(p, f, d, sd[k], sv[k], psv[k], sa[k], psa[k], unit=u, name=n)
            for k, (u, n) in enumerate(meta)]


def sub_steps_for(rule: str, frequency: float, dt: float) -> int:
    """The sub-steps per record step of an oscillator.

    Parameters
    ----------
    rule : {"auto", "one"}
        The sub-step rule of :func:`response_spectrum`.
    frequency : float
        The oscillator's frequency [Hz].
    dt : float
        The record's time step [s].

    Returns
    -------
    int
        Sub-steps per step (1 under "one").

    Raises
    ------
    ValueError
        For an unknown rule.
    """
    return _core.sub_steps_for(rule, frequency, dt)


def default_jobs() -> int:
    """The threads a batch uses unless told otherwise.

    Returns
    -------
    int
        One per processor this process may run on (its affinity and CPU quota), at least 1.
    """
    return _core.default_jobs()


def frequency_list(frequencies: ArrayLike = (), periods: ArrayLike = ()) -> np.ndarray:
    """Ascending frequencies without near-duplicates, as the C routine FRELST gives them.

    Parameters
    ----------
    frequencies : array_like, optional
        Frequencies [Hz].
    periods : array_like, optional
        Periods [s], each taken as 1 / period.

    Returns
    -------
    numpy.ndarray
        Ascending frequencies [Hz]; of values closer than 1e-5 to their upper neighbour the
        upper one is kept.

    Raises
    ------
    ValueError
        For a value that is not positive and finite, or none at all.
    """
    return _core.frequency_list(np.asarray(frequencies, dtype=np.float64),
                                np.asarray(periods, dtype=np.float64))
