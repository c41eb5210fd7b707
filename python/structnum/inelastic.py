"""Inelastic response spectra: the bilinear single-degree-of-freedom system's response to a
record, and its constant-ductility and constant-strength spectra."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional

import numpy as np

from . import _core
from ._common import STANDARD_PERIODS, ArrayLike, RecordLike, Result, record_args

__all__ = ["InelasticResponse", "InelasticSpectrum", "inelastic_response", "inelastic_spectrum",
           "INELASTIC_INTEGRATORS"]

#: The integrators: "exact" (closed form between the changes of state, each found to rounding)
#: and "newmark" (average acceleration with Newton iteration).
INELASTIC_INTEGRATORS = ("exact", "newmark")


@dataclass(repr=False)
class InelasticResponse(Result):
    """The response of one bilinear system to a record, energies per unit mass at its end.

    Attributes
    ----------
    peak_displacement : float
        um, the largest abs(u) at the samples and at every change of state, in the record's unit
        times s^2.
    ductility : float
        um / uy.
    excursions : int
        The entries into a yielding state.
    input_energy : float
        The relative input energy -integral ag du (Uang and Bertero, 1990), in the record's unit
        squared times s^2.
    damping_energy, kinetic_energy, strain_energy, hysteretic_energy : float
        The energy dissipated by damping, the kinetic and the recoverable strain energy at the end,
        and the plastic work; their sum is the input energy.
    stalled_steps : int
        Record steps of the exact integrator that met more than 32 changes of state, the rest of
        each taken in one state (0 but in pathological cases).
    """

    peak_displacement: float
    ductility: float
    excursions: int
    input_energy: float
    damping_energy: float
    kinetic_energy: float
    strain_energy: float
    hysteretic_energy: float
    stalled_steps: int


@dataclass(repr=False)
class InelasticSpectrum(Result):
    """Inelastic spectra of one record: arrays of shape (dampings, targets, periods).

    Attributes
    ----------
    periods, dampings, targets : numpy.ndarray
        As given: periods [s], damping ratios, and the target ductilities (constant ductility) or
        the strengths (constant strength).
    kind : str
        "ductility", "cy" (strengths as Cy = fy / (m g)) or "r" (as R = elastic strength / fy).
    unit : str
        The record's acceleration unit.
    ductility : numpy.ndarray
        The ductility um / uy reached.
    yield_coefficient : numpy.ndarray
        Cy = fy / (m g).
    yield_displacement, peak_displacement : numpy.ndarray
        uy and um in the record's unit times s^2 (cm for a record in cm/s2).
    pseudo_acceleration : numpy.ndarray
        w^2 uy in the record's unit.
    strength_reduction : numpy.ndarray
        R = elastic strength / fy.
    excursions : numpy.ndarray
        The entries into a yielding state (int).
    hysteretic_energy, input_energy : numpy.ndarray
        Per unit mass at the end of the record, the record's unit squared times s^2.
    status : numpy.ndarray
        "reached", "jump" (the ductility jumps across the target at the strength found),
        "not-reached" or "zero-response"; the numbers of the last two are NaN.
    reason : numpy.ndarray
        Why a point is not reached, or that its response had stalled steps ("" otherwise).
    """

    periods: np.ndarray
    dampings: np.ndarray
    targets: np.ndarray
    kind: str
    unit: str
    ductility: np.ndarray
    yield_coefficient: np.ndarray
    yield_displacement: np.ndarray
    peak_displacement: np.ndarray
    pseudo_acceleration: np.ndarray
    strength_reduction: np.ndarray
    excursions: np.ndarray
    hysteretic_energy: np.ndarray
    input_energy: np.ndarray
    status: np.ndarray
    reason: np.ndarray


def inelastic_response(acc: RecordLike, dt: Optional[float] = None, period: float = 1.0,
                       damping: float = 0.05, yield_displacement: float = np.inf,
                       hardening: float = 0.0, integrator: str = "exact",
                       newmark_sub_steps: int = 1) -> InelasticResponse:
    """The response of a bilinear system (kinematic hardening) to a record, from rest.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    period : float, default 1.0
        The initial period T [s].
    damping : float, default 0.05
        Viscous damping ratio on the initial stiffness, in [0, 1).
    yield_displacement : float, default inf
        uy in the record's unit times s^2 (inf: the elastic system).
    hardening : float, default 0.0
        Post-yield over initial stiffness, in [0, 1).
    integrator : {"exact", "newmark"}, default "exact"
        The closed form between the changes of state, or Newmark's average acceleration.
    newmark_sub_steps : int, default 1
        Sub-steps per record step of the Newmark method.

    Returns
    -------
    InelasticResponse
        Peak displacement, ductility, yield excursions and energies.

    Raises
    ------
    ValueError
        For a bad record or step, a period that is not positive, a damping or hardening outside
        [0, 1), a yield displacement that is not positive, or an unknown integrator.
    """
    samples, step, _, _ = record_args(acc, dt, None)
    return InelasticResponse(**_core.inelastic_response(
        samples, step, period, damping, yield_displacement, hardening, integrator,
        newmark_sub_steps))


def inelastic_spectrum(acc: RecordLike, dt: Optional[float] = None,
                       periods: Optional[ArrayLike] = None, dampings: ArrayLike = (0.05,),
                       ductilities: ArrayLike = (1.0, 2.0, 4.0, 8.0), hardening: float = 0.0,
                       integrator: str = "exact", *, strengths: Optional[ArrayLike] = None,
                       reductions: Optional[ArrayLike] = None, unit: Optional[str] = None,
                       newmark_sub_steps: int = 1,
                       jobs: Optional[int] = None) -> InelasticSpectrum:
    """Constant-ductility spectra of a bilinear system, or constant-strength ones.

    For each period, damping and target ductility mu, the largest yield strength whose ductility
    um / uy is mu (several strengths can give it): the strengths 0.98^k of the elastic one are
    scanned downward from it (striding over several while the ductility is far below mu) and the
    first interval over which the ductility passes mu is refined to 1e-10 (ITP method). With ``strengths`` (Cy) or ``reductions`` (R) instead, the ductility each strength
    gives.

    Parameters
    ----------
    acc : Record or array_like
        The record, or its samples at the step ``dt``.
    dt : float, optional
        Time step [s] (a Record's own by default).
    periods : array_like, optional
        Periods [s] (default STANDARD_PERIODS).
    dampings : array_like, default (0.05,)
        Damping ratios on the initial stiffness, each in [0, 1).
    ductilities : array_like, default (1, 2, 4, 8)
        Target ductilities, each at least 1.
    hardening : float, default 0.0
        Post-yield over initial stiffness, in [0, 1) (0: elastic-perfectly-plastic).
    integrator : {"exact", "newmark"}, default "exact"
        The closed form between the changes of state, or Newmark's average acceleration.
    strengths : array_like, optional
        Yield coefficients Cy = fy / (m g): a constant-strength spectrum (not with reductions).
    reductions : array_like, optional
        Strength reduction factors R: a constant-strength spectrum.
    unit : str, optional
        The record's acceleration unit, for Cy: a Record's own, else "g".
    newmark_sub_steps : int, default 1
        Sub-steps per record step of the Newmark method.
    jobs : int, optional
        Threads (default: the processors this process may run on).

    Returns
    -------
    InelasticSpectrum
        Arrays of shape (dampings, targets, periods), with a status and reason per point.

    Raises
    ------
    ValueError
        For a bad record or step, a period that is not positive, a damping or hardening outside
        [0, 1), a ductility below 1, a strength that is not positive, an empty list, both
        strengths and reductions, or an unknown integrator or unit.
    """
    samples, step, record_unit, _ = record_args(acc, dt, unit)
    record_unit = record_unit or "g"
    if strengths is not None and reductions is not None:
        raise ValueError("give strengths or reductions, not both")
    kind, targets = "ductility", ductilities
    if strengths is not None:
        kind, targets = "cy", strengths
    elif reductions is not None:
        kind, targets = "r", reductions
    p = np.array(STANDARD_PERIODS if periods is None else periods, dtype=np.float64, ndmin=1)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    t = np.array(targets, dtype=np.float64, ndmin=1)
    n_jobs = _core.default_jobs() if jobs is None else jobs
    out = _core.inelastic_spectrum(samples, step, record_unit, p, d, t, kind, hardening,
                                   integrator, newmark_sub_steps, n_jobs)
    shape = (d.size, t.size, p.size)
    arrays = {k: np.asarray(v).reshape(shape) for k, v in out.items()}
    arrays["excursions"] = arrays["excursions"].astype(np.int64)
    return InelasticSpectrum(periods=p, dampings=d, targets=t, kind=kind, unit=record_unit,
                             **arrays)
