"""Modal combination: design values from modal responses (the C routine CQC)."""

from __future__ import annotations

from typing import Optional, Sequence, Union

import numpy as np

from . import _core
from ._common import ArrayLike

__all__ = ["combine", "cqc_coefficients"]


def combine(modal: ArrayLike, coefficients: ArrayLike, rule: str = "cqc",
            directions: Sequence[bool] = (True, True, True), percentage_factor: float = 0.0, *,
            storage: str = "full") -> np.ndarray:
    """Design values of the items from their modal responses (the C routine CQC).

    Parameters
    ----------
    modal : array_like
        Items x modes: the modal responses, in the items' units.
    coefficients : array_like
        With storage "full", an array modes x modes (one block for every direction) or
        3 x modes x modes (one for X, Y, Z), element [m, j] the coefficient of modes (j, m), of
        which j >= m is read; with "diagonal" (srss and abs only) C(m, m) as modes values or
        3 x modes.
    rule : {"cqc", "srss", "abs"}, default "cqc"
        The combination of the modes.
    directions : sequence of 3 bool, default all
        The directions X, Y, Z that take part.
    percentage_factor : float, default 0.0
        0: the directions combined by SRSS; above 0 by the percentage rule (0.3: the 100-30
        rule).
    storage : {"full", "diagonal"}, default "full"
        How ``coefficients`` is laid out.

    Returns
    -------
    numpy.ndarray
        One design value per item, in the items' units.

    Raises
    ------
    ValueError
        For shapes that do not match, an unknown rule or storage, or a value that is not
        finite.
    """
    return _core.combine(modal, coefficients, rule, tuple(bool(d) for d in directions),
                         percentage_factor, storage)


def cqc_coefficients(periods: Optional[ArrayLike] = None, *,
                     frequencies: Optional[ArrayLike] = None,
                     damping: Union[float, ArrayLike] = 0.05) -> np.ndarray:
    """The modal correlation coefficients of the complete quadratic combination.

    Der Kiureghian (1981): rho[i, j] = 8 sqrt(zi zj) (zi + r zj) r^1.5 / ((1 - r^2)^2
    + 4 zi zj r (1 + r^2) + 4 (zi^2 + zj^2) r^2) with r = fj / fi, for modes of natural
    frequencies f and damping ratios z. The result is ``combine``'s one block of coefficients
    for every direction.

    Parameters
    ----------
    periods : array_like, optional
        The modes' natural periods [s]; give these or ``frequencies``.
    frequencies : array_like, optional
        The modes' natural frequencies (in any one unit, or angular).
    damping : float or array_like, default 0.05
        The damping ratio of every mode, or one per mode, each in [0, 1).

    Returns
    -------
    numpy.ndarray
        Modes x modes, symmetric, 1 on the diagonal.

    Raises
    ------
    ValueError
        When neither or both of ``periods`` and ``frequencies`` are given, a period or frequency
        is not positive and finite, the dampings are neither one nor one per mode, or a damping
        is outside [0, 1).
    """
    if (periods is None) == (frequencies is None):
        raise ValueError("give the modes' periods or their frequencies (one of the two)")
    if periods is not None:
        t = np.asarray(periods, dtype=float)
        if t.ndim != 1 or not np.all(np.isfinite(t) & (t > 0.0)):
            raise ValueError("periods must be positive and finite, in one dimension")
        f = 1.0 / t
    else:
        f = frequencies
    return _core.cqc_coefficients(f, np.atleast_1d(np.asarray(damping, dtype=float)))
