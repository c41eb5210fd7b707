"""Fourier amplitude spectra by the library's own transform, and Konno-Ohmachi smoothing."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional

import numpy as np

from . import _core
from ._common import ArrayLike, RecordLike, Result, record_args

__all__ = ["FourierSpectrum", "fourier_spectrum", "smoothing_frequencies", "konno_ohmachi",
           "KONNO_OHMACHI_BANDWIDTH", "SMOOTHING_TOLERANCE"]

#: The Konno-Ohmachi window's bandwidth b unless told otherwise.
KONNO_OHMACHI_BANDWIDTH: float = _core.KONNO_OHMACHI_BANDWIDTH
#: The relative tolerance of the smoothed sum unless told otherwise.
SMOOTHING_TOLERANCE: float = _core.SMOOTHING_TOLERANCE


@dataclass(repr=False)
class FourierSpectrum(Result):
    """The amplitude spectrum of samples as given (no padding, taper or filter).

    Attributes
    ----------
    frequencies : numpy.ndarray
        f_k = k / (n dt), k = 0 .. n/2 [Hz].
    amplitudes : numpy.ndarray
        abs(X_k) dt at f_k, in the record's unit times s.
    dt : float
        The record's time step [s].
    samples : int
        The record's number of samples n.
    """

    frequencies: np.ndarray
    amplitudes: np.ndarray
    dt: float
    samples: int


def fourier_spectrum(acc: RecordLike, dt: Optional[float] = None) -> FourierSpectrum:
    """The Fourier amplitude spectrum by the library's own transform (the same bits on every
    platform).

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).

    Returns
    -------
    FourierSpectrum
        Amplitudes in the record's unit times s at frequencies [Hz].

    Raises
    ------
    ValueError
        For fewer than 2 samples, a sample that is not finite, or a bad step.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return FourierSpectrum(**_core.fourier_spectrum(samples, step))


def smoothing_frequencies(spectrum: FourierSpectrum) -> np.ndarray:
    """The default frequencies of the smoothed spectrum.

    Parameters
    ----------
    spectrum : FourierSpectrum
        From :func:`fourier_spectrum`.

    Returns
    -------
    numpy.ndarray
        10^(i/20) [Hz] within the spectrum's frequencies.

    Raises
    ------
    ValueError
        For a spectrum that is not one fourier_spectrum gives.
    """
    return _core.smoothing_frequencies(spectrum.frequencies, spectrum.amplitudes, spectrum.dt,
                                       spectrum.samples)


def konno_ohmachi(spectrum: FourierSpectrum, frequencies: Optional[ArrayLike] = None,
                  bandwidth: float = KONNO_OHMACHI_BANDWIDTH,
                  tolerance: float = SMOOTHING_TOLERANCE) -> np.ndarray:
    """The spectrum smoothed by the Konno-Ohmachi window.

    Parameters
    ----------
    spectrum : FourierSpectrum
        From :func:`fourier_spectrum`.
    frequencies : array_like, optional
        Where [Hz] to smooth (default :func:`smoothing_frequencies`).
    bandwidth : float, default KONNO_OHMACHI_BANDWIDTH
        The window's bandwidth b.
    tolerance : float, default SMOOTHING_TOLERANCE
        The relative tolerance of the sum against the full one.

    Returns
    -------
    numpy.ndarray
        The smoothed amplitudes (the spectrum's unit) at ``frequencies``.

    Raises
    ------
    ValueError
        For a frequency that is not positive and finite, or a bandwidth or tolerance out of
        range.
    """
    if frequencies is None:
        frequencies = smoothing_frequencies(spectrum)
    return _core.konno_ohmachi(spectrum.frequencies, spectrum.amplitudes, spectrum.dt,
                               spectrum.samples, frequencies, bandwidth, tolerance)
