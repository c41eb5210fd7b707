"""Modal combination: design values from modal responses (the C routine CQC)."""

from __future__ import annotations

from typing import Sequence

import numpy as np

from . import _core
from ._common import ArrayLike

__all__ = ["combine"]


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
