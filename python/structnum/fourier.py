"""Fourier amplitude spectra by the library's own transform, and Konno-Ohmachi smoothing."""

from __future__ import annotations

import warnings
from dataclasses import dataclass
from typing import Any, Dict, Optional

import numpy as np

from . import _core
from ._common import ArrayLike, RecordLike, Result, record_args

__all__ = ["FourierSpectrum", "fourier_spectrum", "smoothing_frequencies", "konno_ohmachi",
           "main_lobe_frequencies", "KONNO_OHMACHI_BANDWIDTH", "SMOOTHING_TOLERANCE",
           "SMOOTHING_LOBE_FREQUENCIES"]

#: The Konno-Ohmachi window's bandwidth b unless told otherwise.
KONNO_OHMACHI_BANDWIDTH: float = _core.KONNO_OHMACHI_BANDWIDTH
#: The relative tolerance of the smoothed sum unless told otherwise.
SMOOTHING_TOLERANCE: float = _core.SMOOTHING_TOLERANCE
#: The fewest of the transform's frequencies the window's main lobe must hold for a smoothed
#: value to be an average of the spectrum near it (the default grid keeps only those).
SMOOTHING_LOBE_FREQUENCIES: int = _core.SMOOTHING_LOBE_FREQUENCIES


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

    def _frame_columns(self) -> Dict[str, Any]:
        return {"frequency_hz": self.frequencies, "fas": self.amplitudes}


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


def smoothing_frequencies(spectrum: FourierSpectrum,
                          bandwidth: float = KONNO_OHMACHI_BANDWIDTH) -> np.ndarray:
    """The default frequencies of the smoothed spectrum.

    Only those whose window's main lobe, fc 10^(-pi/b) < f < fc 10^(pi/b), holds at least
    SMOOTHING_LOBE_FREQUENCIES of the transform's frequencies: below, a smoothed value averages
    the side lobes' far frequencies rather than the spectrum near fc (for a record of duration
    T at b = 40, below about 5.5 / T to 8.3 / T Hz).

    Parameters
    ----------
    spectrum : FourierSpectrum
        From :func:`fourier_spectrum`.
    bandwidth : float, default KONNO_OHMACHI_BANDWIDTH
        The window's bandwidth b.

    Returns
    -------
    numpy.ndarray
        10^(i/20) [Hz] within the spectrum's frequencies, each with enough of them in its lobe.

    Raises
    ------
    ValueError
        For a spectrum that is not one fourier_spectrum gives, or a bad bandwidth.
    """
    return _core.smoothing_frequencies(spectrum.frequencies, spectrum.amplitudes, spectrum.dt,
                                       spectrum.samples, bandwidth)


def main_lobe_frequencies(spectrum: FourierSpectrum, frequencies: ArrayLike,
                          bandwidth: float = KONNO_OHMACHI_BANDWIDTH) -> np.ndarray:
    """How many of the transform's frequencies the window's main lobe holds about each
    frequency: below SMOOTHING_LOBE_FREQUENCIES the smoothed value there is not to be trusted.

    Parameters
    ----------
    spectrum : FourierSpectrum
        From :func:`fourier_spectrum`.
    frequencies : float or array_like
        The centre frequencies fc [Hz].
    bandwidth : float, default KONNO_OHMACHI_BANDWIDTH
        The window's bandwidth b.

    Returns
    -------
    numpy.ndarray
        The counts (int64), one per frequency.

    Raises
    ------
    ValueError
        For a frequency that is not positive and finite, or a bad bandwidth.
    """
    f = np.array(frequencies, dtype=np.float64, ndmin=1)
    return np.asarray(_core.main_lobe_frequencies(spectrum.frequencies, spectrum.amplitudes,
                                                  spectrum.dt, spectrum.samples, f, bandwidth),
                      dtype=np.int64)


def konno_ohmachi(spectrum: FourierSpectrum, frequencies: Optional[ArrayLike] = None,
                  bandwidth: float = KONNO_OHMACHI_BANDWIDTH,
                  tolerance: float = SMOOTHING_TOLERANCE, window: float = 0.0) -> np.ndarray:
    """The spectrum smoothed by the Konno-Ohmachi window.

    Parameters
    ----------
    spectrum : FourierSpectrum
        From :func:`fourier_spectrum`.
    frequencies : array_like, optional
        Where [Hz] to smooth (default :func:`smoothing_frequencies` at ``bandwidth``); a
        warning names those whose main lobe holds too few of the transform's frequencies.
    bandwidth : float, default KONNO_OHMACHI_BANDWIDTH
        The window's bandwidth b.
    tolerance : float, default SMOOTHING_TOLERANCE
        The relative tolerance of the sum against the full one.
    window : float, default 0.0
        Above 0, the truncated window of other programs instead, to compare with them: only the
        frequencies with ``|b log10(f / fc)| <= window`` are summed (3 is pykooh's simplified
        mode; at b = 40 its values lie up to about 1e-2 from the full sum, beside strong
        lines), and NaN where the window holds no frequency.

    Returns
    -------
    numpy.ndarray
        The smoothed amplitudes (the spectrum's unit) at ``frequencies``.

    Raises
    ------
    ValueError
        For a frequency that is not positive and finite, or a bandwidth, tolerance or window out
        of range.
    """
    if frequencies is None:
        frequencies = smoothing_frequencies(spectrum, bandwidth)
    else:
        f = np.array(frequencies, dtype=np.float64, ndmin=1)
        if np.all(np.isfinite(f)) and np.all(f > 0):
            thin = f[main_lobe_frequencies(spectrum, f, bandwidth) < SMOOTHING_LOBE_FREQUENCIES]
            if thin.size:
                warnings.warn(f"the smoothing window's main lobe holds fewer than "
                              f"{SMOOTHING_LOBE_FREQUENCIES} of the transform's frequencies at "
                              f"{', '.join(f'{x:g}' for x in thin)} Hz: the smoothed values there "
                              "average far frequencies", UserWarning, stacklevel=2)
    return _core.konno_ohmachi(spectrum.frequencies, spectrum.amplitudes, spectrum.dt,
                               spectrum.samples, frequencies, bandwidth, tolerance, window)
