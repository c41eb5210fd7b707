"""Record processing: mean and trend removal, taper, zero pads, Butterworth filters in three
conventions, and integration to velocity and displacement."""

from __future__ import annotations

import warnings
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Union

import numpy as np

from . import _core
from ._common import ArrayLike, RecordLike, Result, record_args, unit_of

__all__ = ["ProcessedRecord", "process", "filter_gain", "FILTER_CONVENTIONS", "MAX_FILTER_ORDER",
           "MAX_DETREND_DEGREE", "USABLE_PERIOD_FACTOR", "SNR_THRESHOLD", "SNR_BAND",
           "DRIFT_FRACTION", "HIGHPASS_RAISE_FACTOR", "MAX_HIGHPASS_RAISES"]

#: The filter conventions: ``acausal`` (forward and backward, zero phase, -6 dB at the corner,
#: the default), ``causal`` (one pass, -3 dB) and ``frequency`` (the zero-phase gain
#: 1 / sqrt(1 + (fc / f)^(2n)) on the transform, -3 dB).
FILTER_CONVENTIONS = ("acausal", "causal", "frequency")
#: The highest Butterworth order taken.
MAX_FILTER_ORDER: int = _core.MAX_FILTER_ORDER
#: The highest degree of the polynomial baseline (``baseline="poly:N"``).
MAX_DETREND_DEGREE: int = _core.MAX_DETREND_DEGREE
#: The longest usable period is 1 / (USABLE_PERIOD_FACTOR highpass), as in NGA-West2.
USABLE_PERIOD_FACTOR: float = _core.USABLE_PERIOD_FACTOR
#: The signal-to-noise ratio corners="auto" asks for by default, and the band it searches [Hz].
SNR_THRESHOLD: float = _core.SNR_THRESHOLD
SNR_BAND: tuple = _core.SNR_BAND
#: raise_highpass: the largest |final displacement| / peak displacement left, the factor of each
#: raise and the most raises.
DRIFT_FRACTION: float = _core.DRIFT_FRACTION
HIGHPASS_RAISE_FACTOR: float = _core.HIGHPASS_RAISE_FACTOR
MAX_HIGHPASS_RAISES: int = _core.MAX_HIGHPASS_RAISES


@dataclass(repr=False)
class ProcessedRecord(Result):
    """A processed record: acceleration, velocity and displacement at the record's step.

    Attributes
    ----------
    time : numpy.ndarray
        The time of each value [s], from ``start_time`` (before the record's start where the
        pads are kept).
    acceleration : numpy.ndarray
        In ``unit``.
    velocity : numpy.ndarray
        [cm/s], the trapezoid integral from rest.
    displacement : numpy.ndarray
        [cm].
    unit : str
        The acceleration's unit (the record's).
    dt : float
        The time step [s].
    start_time : float
        The time of the first value [s].
    pad_before, pad_after : int
        The zeros added before and after the record.
    pads_kept : bool
        Whether the arrays still hold them.
    highpass, lowpass : float or None
        The corners used [Hz].
    shortest_usable_period, longest_usable_period : float
        The usable period band [s]: 1 / lowpass (2 dt without one) to
        1 / (USABLE_PERIOD_FACTOR highpass) (the record's duration without one).
    steps : list of str
        Every step applied, in order.
    notes : list of dict
        Notes and warnings (``level``, ``kind``, ``message``).
    """

    time: np.ndarray
    acceleration: np.ndarray
    velocity: np.ndarray
    displacement: np.ndarray
    unit: str
    dt: float
    start_time: float
    pad_before: int
    pad_after: int
    pads_kept: bool
    highpass: Optional[float]
    lowpass: Optional[float]
    shortest_usable_period: float
    longest_usable_period: float
    steps: List[str]
    notes: List[Dict[str, Any]]

    def to_record(self, name: str = "") -> "_core.Record":
        """The processed acceleration as a Record, for the spectra of the processed record.

        Parameters
        ----------
        name : str, default ""
            The record's name.

        Returns
        -------
        Record
            ``acceleration`` (copied) at ``dt`` in ``unit``, starting at ``start_time``.
        """
        return _core.Record(self.acceleration, self.dt, self.unit, name, self.start_time)


def process(record: RecordLike, highpass: Optional[float] = None,
            lowpass: Optional[float] = None, *, order: int = 4, filter: str = "acausal",
            taper: float = 0.0, pad: Union[str, float] = "auto", baseline: str = "none",
            demean: bool = False, pre_event: Union[None, float, str] = None,
            strip_pads: bool = False,
            corners: Optional[str] = None, snr_threshold: float = _core.SNR_THRESHOLD,
            raise_highpass: bool = False, dt: Optional[float] = None,
            unit: Optional[str] = None) -> ProcessedRecord:
    """The record processed: mean and trend removed, tapered, padded, filtered, integrated.

    The steps run in this order, each where asked: mean removal, the polynomial baseline, the
    taper, the zero pads, the filter, the integration (trapezoid rule from rest), the NGA-West2
    baseline, the pads stripped.

    Parameters
    ----------
    record : Record or array_like
        The record, or its samples at the step ``dt`` in ``unit``.
    highpass, lowpass : float, optional
        Butterworth corners [Hz], below the Nyquist frequency; both give a band-pass (the two
        in cascade, each of ``order``).
    order : int, default 4
        The Butterworth order, 1 to MAX_FILTER_ORDER.
    filter : str, default "acausal"
        One of FILTER_CONVENTIONS.
    taper : float, default 0
        The fraction of the record, at most 0.5, under a cosine (Hann) taper at each end.
    pad : str or float, default "auto"
        Zeros before and after, half at each end: "auto" (1.5 order / highpass in all, Converse
        and Brady; none without a high-pass), "pow2" (to a power of two samples), "none", or
        a time [s] in all.
    baseline : str, default "none"
        "poly:N": the least-squares polynomial of degree N (1 to MAX_DETREND_DEGREE) removed
        from the acceleration before the filter; "nga": the NGA-West2 correction after the
        integration (degree 6 without constant and linear terms, fitted to the displacement).
    demean : bool, default False
        Remove the mean of the whole record first.
    pre_event : float or "file", optional
        Remove the mean of the first ``pre_event`` seconds instead (not with ``demean``);
        "file" takes the time before the trigger the record's file states (K-NET and KiK-net:
        15 s), refused for a record whose file states none.
    strip_pads : bool, default False
        Cut the pads off the results.
    corners : str, optional
        "auto": the high-pass and low-pass corners chosen from the signal-to-noise ratio (not
        with ``highpass`` or ``lowpass``). The noise is the ``pre_event`` window, or a K-NET or
        KiK-net Record's 15 s before its trigger; the signal the rest. Each window's
        Konno-Ohmachi (b = 40) smoothed amplitude spectrum is divided by the square root of its
        duration; the corners bound the longest run of frequencies of SNR_BAND (0.1-20 Hz, at
        most 0.8 of the Nyquist frequency; 50 a decade) where signal / noise >= snr_threshold.
    snr_threshold : float, default SNR_THRESHOLD (3)
        The ratio ``corners="auto"`` asks for.
    raise_highpass : bool, default False
        Raise the high-pass corner by HIGHPASS_RAISE_FACTOR (1.25) at a time, at most
        MAX_HIGHPASS_RAISES (10) times and below the low-pass corner, while the final
        displacement exceeds DRIFT_FRACTION (5 %) of its peak; each raise is in ``steps`` and
        ``notes``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    unit : str, optional
        The samples' unit (g, cm/s2, m/s2; a Record's own by default).

    Returns
    -------
    ProcessedRecord
        Acceleration in the record's unit, velocity [cm/s], displacement [cm], and what was done.

    Raises
    ------
    ValueError
        Naming the value at fault: a corner at or above the Nyquist frequency, a high-pass at
        or above the low-pass, an order or degree out of range, a taper outside [0, 0.5], a
        pre-event window outside the record, a record shorter than one period of the high-pass
        corner, a sample that is not finite; demean and pre_event together; corners="auto"
        without a noise window (naming why) or with a corner given; raise_highpass without a
        high-pass corner.
    """
    if demean and pre_event is not None:
        raise ValueError("give demean=True or pre_event, not both")
    samples, step, _, _ = record_args(record, dt, None)
    start = record.start_time if isinstance(record, _core.Record) else 0.0
    if corners not in (None, "auto"):
        raise ValueError(f"corners: {corners!r} is not 'auto' or None")
    format_in = record.format if isinstance(record, _core.Record) else None
    from_file = isinstance(pre_event, str)
    if from_file and pre_event != "file":
        raise ValueError(f"pre_event: {pre_event!r} is not a time in seconds or 'file'")
    out = _core.process(samples, step, unit_of(record, unit), start, highpass, lowpass, order,
                        filter, taper, pad, baseline, demean, None if from_file else pre_event,
                        strip_pads, "auto" if corners == "auto" else "given", snr_threshold,
                        raise_highpass, format_in, from_file)
    for note in out["notes"]:
        if note["level"] == "warning":
            warnings.warn(note["message"], UserWarning, stacklevel=2)
    n = len(out["acceleration"])
    time = out["start_time"] + out["dt"] * np.arange(n, dtype=np.float64)
    return ProcessedRecord(time=time, **out)


def filter_gain(frequencies: ArrayLike, dt: float, highpass: Optional[float] = None,
                lowpass: Optional[float] = None, *, order: int = 4,
                filter: str = "acausal") -> np.ndarray:
    """The gain |H(f)| of the filter :func:`process` applies, as its convention applies it.

    Parameters
    ----------
    frequencies : array_like
        [Hz], from 0 to the Nyquist frequency 1 / (2 dt).
    dt : float
        The time step [s].
    highpass, lowpass : float, optional
        The corners [Hz].
    order : int, default 4
        The Butterworth order.
    filter : str, default "acausal"
        One of FILTER_CONVENTIONS: the acausal gain is the square of the digital filter's.

    Returns
    -------
    numpy.ndarray
        The gain at each frequency.

    Raises
    ------
    ValueError
        For a frequency, corner, order or step out of range.
    """
    return _core.filter_gain(frequencies, dt, highpass, lowpass, order, filter)
