"""structnum: response spectra and engineering arithmetic of structural and earthquake engineering.

The package is the library's C++ API over numpy arrays, with the same numbers bit for bit:
records read from the common formats (:func:`read_record`), response spectra of one record or
of a batch on threads (:func:`response_spectrum`, :func:`spectra`), rotated spectra RotD00 to
RotD100 of a pair (:func:`rotated_spectrum`), oscillator response histories, record measures
(peak motions, Arias intensity, significant durations, CAV, spectrum intensity), Fourier
amplitude spectra with Konno-Ohmachi smoothing, and the plotting, modal combination, direction
angle and section property functions.

Arrays of float64 in C order are read where they lie (no copy); anything else numpy reads as
real numbers is converted once. Every computation runs with the interpreter's lock released, so
Python threads run in parallel. A bad argument raises :class:`ValueError` with the C++ API's
message; a file that cannot be read raises :class:`RecordError` (a ValueError) naming the file
and line. Units follow the record: with accelerations in A and times in s, Sd is in A s^2, Sv
and PSV in A s, Sa and PSA in A (:meth:`Spectrum.report` converts to cm, cm/s and a chosen
acceleration unit, as the structnum tool writes them).

The optional module :mod:`structnum.dask` spreads the spectra of many record files over a Dask
cluster; importing structnum does not import Dask.
"""

from __future__ import annotations

import dataclasses
import os
from dataclasses import dataclass
from typing import Any, Callable, Dict, Iterable, Iterator, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core
from ._core import BatchError, Record, RecordError, ShapeTable

__version__: str = _core.__version__

__all__ = [
    "STANDARD_PERIODS", "QUANTITIES", "Record", "RecordError", "BatchError",
    "Spectrum", "ResponseHistory", "RotatedSpectrum", "PeakMotions", "RotatedPeakMotions",
    "RotDPeakMotions", "RecordMeasures", "FourierSpectrum", "SpectrumTable", "AxisLayout",
    "PlotLayout", "DirectionAngles", "SectionProperties", "ShapeInfo", "GMRotSpectrum",
    "ResponseHistories", "HistoryBlock", "ShapeTable", "TabulatedShape",
    "gmrot_spectrum", "response_histories", "iter_histories", "read_shape_table",
    "tabulated_shape",
    "read_record", "read_records", "record_channels", "detect_record_format",
    "response_spectrum", "spectra", "response_history", "rotated_spectrum", "sub_steps_for",
    "default_jobs", "synthetic_acceleration", "resample", "samples_up_to", "frequency_list",
    "peak_flags", "broaden", "scaled", "plot_layout", "combine", "direction_angles",
    "section_properties", "shapes", "shape_codes", "ground_motion", "peak_motions",
    "rotated_peak_motions", "rotd_peak_motions", "rotd_percentile", "arias_intensity",
    "husid_curve", "husid_time", "significant_duration", "cumulative_absolute_velocity", "cav5",
    "spectrum_intensity", "spectrum_intensity_periods", "record_measures", "fourier_spectrum",
    "konno_ohmachi", "smoothing_frequencies", "unit_name", "column_name", "report_factor",
    "acceleration_factor", "damping_token",
]

ArrayLike = Union[np.ndarray, Sequence[float]]
PathLike = Union[str, "os.PathLike[str]"]

#: The 111 periods [s] from 0.01 s to 20 s at which ground-motion databases publish spectra
#: (read-only).
STANDARD_PERIODS: np.ndarray = _core.STANDARD_PERIODS
STANDARD_PERIODS.flags.writeable = False

#: The five spectral quantities, in the order of the C routines: relative displacement Sd,
#: relative velocity Sv, pseudo-velocity PSV, absolute acceleration Sa, pseudo-acceleration PSA.
QUANTITIES: Tuple[str, ...] = ("sd", "sv", "psv", "sa", "psa")

#: Limits of the C++ API, as it defines them.
MAX_RECORD_SAMPLES: int = _core.MAX_RECORD_SAMPLES
MAX_SAMPLES_PER_ROW: int = _core.MAX_SAMPLES_PER_ROW
MAX_PERIOD_PER_STEP: float = _core.MAX_PERIOD_PER_STEP
MIN_PERIOD_PER_STEP: float = _core.MIN_PERIOD_PER_STEP
STANDARD_GRAVITY: float = _core.STANDARD_GRAVITY
KONNO_OHMACHI_BANDWIDTH: float = _core.KONNO_OHMACHI_BANDWIDTH
SMOOTHING_TOLERANCE: float = _core.SMOOTHING_TOLERANCE
ROTD_PERCENTILES: Tuple[float, ...] = (0.0, 50.0, 100.0)

#: The quantities of a response history, each formed only when asked for.
HISTORY_QUANTITIES: Tuple[str, ...] = ("displacement", "velocity", "acceleration")


class _Result:
    """What the named results share: to_dict() and a short repr."""

    def to_dict(self) -> Dict[str, Any]:
        """The fields by name (arrays as they are, nested results as dicts)."""
        out: Dict[str, Any] = {}
        for f in dataclasses.fields(self):  # type: ignore[arg-type]
            value = getattr(self, f.name)
            out[f.name] = value.to_dict() if isinstance(value, _Result) else value
        return out

    def __repr__(self) -> str:
        parts = []
        for f in dataclasses.fields(self):  # type: ignore[arg-type]
            value = getattr(self, f.name)
            if isinstance(value, np.ndarray):
                parts.append(f"{f.name}=<array {value.shape}>")
            else:
                parts.append(f"{f.name}={value!r}")
        return f"{type(self).__name__}({', '.join(parts)})"


# --- records ---------------------------------------------------------------------------------

# The formats read, from the readers' own table: (short name, full name, description, usual names).
_RECORD_FORMATS = _core.record_formats()

_RECORD_DOC = """
    Options: ``dt`` the step [s] of a one-column file, or for a two-column file the step to
    resample at (by default its own, which must be constant); ``units`` ("g", "cm/s2", "m/s2")
    overrides the unit the file states; ``format`` (""" + ", ".join(
    f'"{f[0]}"' for f in _RECORD_FORMATS) + """) overrides the detection by name and content;
    ``channel`` (from 1) chooses one channel of a COSMOS or CSMIP/DMG file of several;
    ``keep_mean`` keeps K-NET and KiK-net counts as scaled instead of removing their mean;
    ``max_samples`` and ``max_samples_per_row`` raise the bounds that keep a damaged file from
    taking memory out of proportion.

    Raises RecordError (a ValueError) naming the file and line at fault, ValueError for a bad
    option."""


def read_record(path: PathLike, dt: Optional[float] = None, units: Optional[str] = None, *,
                format: Optional[str] = None, channel: Optional[int] = None,
                keep_mean: bool = False, max_samples: Optional[int] = None,
                max_samples_per_row: Optional[int] = None) -> Record:
    return _core.read_record(os.fspath(path), dt, units, format, channel, keep_mean, max_samples,
                             max_samples_per_row)


read_record.__doc__ = """Reads a ground-acceleration record in any of the formats read, told apart
    by their content:

""" + "".join(f"    - {f[1]} (``{f[0]}``, {f[3]}): {f[2]}.\n" for f in _RECORD_FORMATS) + """
    A file of several channels needs ``channel`` (or read_records).
""" + _RECORD_DOC


def read_records(path: PathLike, dt: Optional[float] = None, units: Optional[str] = None, *,
                 format: Optional[str] = None, channel: Optional[int] = None,
                 keep_mean: bool = False, max_samples: Optional[int] = None,
                 max_samples_per_row: Optional[int] = None) -> List[Record]:
    return _core.read_records(os.fspath(path), dt, units, format, channel, keep_mean,
                              max_samples, max_samples_per_row)


read_records.__doc__ = """Every record of a file: one per channel of a COSMOS or CSMIP/DMG file
    of several (only ``channel`` when given), the one record of any other.
""" + _RECORD_DOC


def record_channels(path: PathLike, format: Optional[str] = None) -> List[int]:
    """The channel numbers read_records gives of a file (``[0]`` for a file of one record)."""
    return _core.record_channels(os.fspath(path), format)


def detect_record_format(path: PathLike) -> str:
    """The short name of the format a file is read as ("at2", "smc", "one-column", ...).

    Raises RecordError when the file cannot be read or holds no data."""
    return _core.detect_record_format(os.fspath(path))


# --- spectra ---------------------------------------------------------------------------------


@dataclass(repr=False)
class Spectrum(_Result):
    """Response spectra of one record: the five quantities at every period for each damping.

    ``sd``, ``sv``, ``psv``, ``sa`` and ``psa`` are arrays of shape (dampings, periods), in the
    order of ``dampings`` and ``periods`` as given; ``frequencies`` = 1 / periods. ``unit`` is the
    record's acceleration unit (None where unknown) and ``units`` the unit of each quantity:
    Sd in unit s^2, Sv and PSV in unit s, Sa and PSA in unit."""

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
        """The unit of each quantity, as computed (in the record's unit)."""
        a = self.unit or "A"
        return {"sd": f"{a} s^2", "sv": f"{a} s", "psv": f"{a} s", "sa": a, "psa": a}

    def __getitem__(self, quantity: str) -> np.ndarray:
        """The array of a quantity by its name: s["psa"]."""
        if quantity not in QUANTITIES:
            raise KeyError(f"{quantity!r} is not one of {', '.join(QUANTITIES)}")
        return getattr(self, quantity)

    def report(self, unit: Optional[str] = None) -> "Spectrum":
        """The spectrum in the units reports give: Sd in cm, Sv and PSV in cm/s, Sa and PSA in
        ``unit`` (default: the record's), each value times report_factor, as the structnum
        tool writes its CSV (the same bits). ``units`` of the result name the new units.

        Raises ValueError when the record's unit is unknown."""
        if self.unit is None:
            raise ValueError("the spectrum's record has no unit: give it one to report in cm")
        target = unit or self.unit
        scaled_values = {q: getattr(self, q) * _core.report_factor(q, self.unit, target)
                         for q in QUANTITIES}
        return _ReportedSpectrum(self.periods, self.frequencies, self.dampings, unit=target,
                                 name=self.name, **scaled_values)

    def column_names(self) -> List[str]:
        """The tool's CSV column names of the reported spectrum, damping by damping
        ("sd_cm_5pct", ..., "psa_g_5pct")."""
        a = self.unit or "g"
        return [_core.column_name(q, a, float(d)) for d in self.dampings for q in QUANTITIES]


@dataclass(repr=False)
class _ReportedSpectrum(Spectrum):
    """A spectrum in report units: Sd in cm, Sv and PSV in cm/s, Sa and PSA in ``unit``."""

    @property
    def units(self) -> Dict[str, str]:
        a = self.unit or "g"
        return {q: _core.unit_name(q, a) for q in QUANTITIES}

    def report(self, unit: Optional[str] = None) -> "Spectrum":
        raise ValueError("the spectrum is already in report units")


def _frequencies(periods: Optional[ArrayLike],
                 frequencies: Optional[ArrayLike]) -> Tuple[np.ndarray, np.ndarray]:
    """(periods, frequencies): the periods as given (default STANDARD_PERIODS) with 1 / period
    each, or the frequencies as given with 1 / frequency each."""
    if frequencies is not None:
        if periods is not None:
            raise ValueError("give periods or frequencies, not both")
        f = np.asarray(frequencies)
        return 1.0 / f, frequencies
    p = STANDARD_PERIODS if periods is None else periods
    return np.array(p, dtype=np.float64, ndmin=1), _core.period_frequencies(p)


def _record_args(acc: Union[Record, ArrayLike], dt: Optional[float],
                 unit: Optional[str]) -> Tuple[Any, float, Optional[str], str]:
    if isinstance(acc, Record):
        return acc.samples, acc.dt if dt is None else dt, unit or acc.unit, acc.name
    if dt is None:
        raise ValueError("dt (the time step) is needed for samples given as an array")
    return acc, dt, unit, ""


def _spectrum(raw: Dict[str, np.ndarray], periods: np.ndarray, unit: Optional[str],
              name: str) -> Spectrum:
    return Spectrum(periods, raw["frequencies"], raw["dampings"], raw["sd"], raw["sv"], raw["psv"], raw["sa"],
                    raw["psa"], unit=unit, name=name)


def response_spectrum(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                      periods: Optional[ArrayLike] = None,
                      dampings: ArrayLike = (0.05,), substeps: str = "auto", *,
                      frequencies: Optional[ArrayLike] = None,
                      unit: Optional[str] = None) -> Spectrum:
    """Response spectra of a ground-acceleration record at the periods [s] (default
    STANDARD_PERIODS, in their order) for each damping ratio: Sd, Sv, PSV, Sa, PSA.

    ``acc`` is a Record (its samples, dt and unit) or the samples at the constant step ``dt``
    [s]; ``frequencies`` [Hz] may be given instead of periods. ``substeps`` "auto" (default)
    divides each step into ceil(10 dt / T) sub-steps (the NGA-West2 database's spectra), "one"
    follows the record's own samples (the C routine SPECFR, smc2psa). ``unit`` names the
    record's acceleration unit for the result (a Record's by default).

    Raises ValueError for fewer than 2 samples, a sample that is not finite, a step that is not
    positive and finite, a period or frequency that is not positive and finite, a damping outside
    [0, 1), or a period outside 1e-6 to 1e5 (sub-)steps, with the C++ API's message."""
    samples, step, u, name = _record_args(acc, dt, unit)
    p, f = _frequencies(periods, frequencies)
    raw = _core.response_spectrum(samples, step, f, dampings, substeps)
    return _spectrum(raw, p, u, name)


def spectra(records: Iterable[Union[Record, Tuple[ArrayLike, float]]],
            periods: Optional[ArrayLike] = None, dampings: ArrayLike = (0.05,),
            substeps: str = "auto", *, frequencies: Optional[ArrayLike] = None,
            jobs: Optional[int] = None,
            progress: Optional[Callable[[int, int], None]] = None) -> List[Spectrum]:
    """Response spectra of many records at the same periods and dampings, on ``jobs`` threads
    (default: one per core), result k belonging to records[k] and equal bit for bit to
    response_spectrum of that record, whatever the thread count.

    ``records`` holds Records or (samples, dt) pairs. ``progress(done, total)`` is called after
    each record is complete (from the batch's threads, one call at a time); an exception from it
    stops the batch. Every record is checked before any oscillator runs: a bad one raises
    BatchError (a ValueError) with its index, and no result is given."""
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
    p, f = _frequencies(periods, frequencies)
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


@dataclass(repr=False)
class ResponseHistory(_Result):
    """The response of one oscillator, from rest, at every sub-step point: element i m + j at the
    end of sub-step j of record step i (m = sub_steps), element 0 at t = 0. ``step`` is the
    sub-step dt / m; ``times`` the times k step. Relative displacement and velocity, absolute
    acceleration, in the record's units (A s^2, A s, A)."""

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


def response_history(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                     period: Optional[float] = None, damping: float = 0.05,
                     substeps: str = "auto", *,
                     frequency: Optional[float] = None) -> ResponseHistory:
    """The response history of the oscillator of ``period`` [s] (or ``frequency`` [Hz]) and
    damping ratio ``damping`` to the record, with the sub-steps of ``substeps`` as
    response_spectrum divides the steps: the largest magnitudes of the three histories are that
    spectrum's Sd, Sv and Sa bit for bit.

    Raises ValueError for the inputs response_spectrum refuses and for a history of more than
    2^31 - 1 points."""
    samples, step, _, _ = _record_args(acc, dt, None)
    if (period is None) == (frequency is None):
        raise ValueError("give one of period or frequency")
    f = frequency if frequency is not None else float(_core.period_frequencies([period])[0])
    return ResponseHistory(**_core.response_history(samples, step, f, damping, substeps))


@dataclass(repr=False)
class RotatedSpectrum(_Result):
    """The rotated spectra of a pair (Boore 2010): ``rotd[d, p, j]`` the percentiles[p]-th
    percentile over the angles of PSA at period j and damping d; ``min_angle`` and ``max_angle``
    (dampings x periods) the angles [degrees] of RotD00 and RotD100; ``psa_by_angle[d, j, k]``
    PSA at angles[k]. Units: the records' (PSA)."""

    periods: np.ndarray
    frequencies: np.ndarray
    dampings: np.ndarray
    angles: np.ndarray
    percentiles: np.ndarray
    rotd: np.ndarray
    min_angle: np.ndarray
    max_angle: np.ndarray
    psa_by_angle: np.ndarray
    unit: Optional[str] = None

    def percentile(self, p: float) -> np.ndarray:
        """RotD``p`` (dampings x periods), for a p among ``percentiles``."""
        hits = np.flatnonzero(self.percentiles == p)
        if hits.size == 0:
            raise KeyError(f"percentile {p} was not computed (computed: {list(self.percentiles)})")
        return self.rotd[:, hits[0], :]

    def gmrot(self, max_period: Optional[float] = None) -> "GMRotSpectrum":
        """GMRotD50 and GMRotI50 of the pair: gmrot_spectrum(self, max_period)."""
        return gmrot_spectrum(self, max_period)


def rotated_spectrum(first: Union[Record, ArrayLike], second: Union[Record, ArrayLike],
                     dt: Optional[float] = None, periods: Optional[ArrayLike] = None,
                     dampings: ArrayLike = (0.05,), substeps: str = "auto",
                     percentiles: ArrayLike = ROTD_PERCENTILES,
                     angle_step: float = 1.0, *,
                     frequencies: Optional[ArrayLike] = None) -> RotatedSpectrum:
    """The orientation-independent spectra RotD00 ... RotD100 of a horizontal pair: for each
    period and damping, PSA of the component turned to each angle 0, angle_step, ... below 180
    degrees, and the percentiles over the angles (linear between the sorted values at
    p / 100 (n - 1)). PSA at 0 and 90 degrees are the components' own PSA bit for bit.

    The components must have the same step and the same number of samples.
    Raises ValueError for the inputs response_spectrum refuses, components of different lengths,
    a percentile outside [0, 100] or an angle step outside [0.001, 180]."""
    a, step, unit, _ = _record_args(first, dt, None)
    b, step_b, _, _ = _record_args(second, dt, None)
    if isinstance(second, Record) and dt is None and step_b != step:
        raise ValueError(f"the components' time steps differ: {step} s and {step_b} s")
    p, f = _frequencies(periods, frequencies)
    raw = _core.rotated_spectrum(a, b, step, f, dampings, substeps, percentiles, angle_step)
    return RotatedSpectrum(p, unit=unit, **raw)


@dataclass(repr=False)
class GMRotSpectrum(_Result):
    """The geometric-mean spectra of a rotated pair (Boore, Watson-Lamprey and Abrahamson 2006):
    ``gmrotd50[d, j]`` the median over the angles theta in [0, 90) of sqrt(PSA(theta)
    PSA(theta + 90)) at period j and damping d; ``gmroti50[d, j]`` that geometric mean at the one
    angle ``gmroti50_angle[d]`` [degrees] for all periods that minimises ``penalty[d]``, the mean
    of (GMRotD / GMRotD50 - 1)^2 over the ``penalty_periods`` periods up to
    ``penalty_max_period``; ``gmrotd_by_angle[d, j, k]`` the geometric mean at angles[k]. Units:
    the records' (PSA)."""

    periods: np.ndarray
    frequencies: np.ndarray
    dampings: np.ndarray
    angles: np.ndarray
    gmrotd50: np.ndarray
    gmroti50: np.ndarray
    gmroti50_angle: np.ndarray
    penalty: np.ndarray
    gmrotd_by_angle: np.ndarray
    penalty_periods: int
    penalty_max_period: float
    unit: Optional[str] = None


def gmrot_spectrum(rotated: RotatedSpectrum, max_period: Optional[float] = None) -> GMRotSpectrum:
    """GMRotD50, GMRotI50, the angle of GMRotI50 and its penalty for each damping of a rotated
    spectrum (from rotated_spectrum, with an angle step that divides 90 degrees). The penalty
    takes the periods up to ``max_period`` [s] (such as the record's longest usable period;
    default every period).

    Raises ValueError when the angle step does not divide 90 degrees, max_period is not
    positive, or no period is at most max_period, with the C++ API's message."""
    limit = float("inf") if max_period is None else float(max_period)
    raw = _core.gmrot_spectrum(rotated.frequencies, rotated.angles, rotated.percentiles,
                               rotated.dampings, rotated.rotd, rotated.min_angle,
                               rotated.max_angle, rotated.psa_by_angle, limit)
    return GMRotSpectrum(rotated.periods, unit=rotated.unit, **raw)


def _quantities(quantities: Union[str, Sequence[str]]) -> List[str]:
    return [quantities] if isinstance(quantities, str) else list(quantities)


@dataclass(repr=False)
class ResponseHistories(_Result):
    """The response histories of one record at every period and damping, formed together:
    ``histories[d * F + j]`` (F periods) the ResponseHistory of periods[j] and dampings[d], also
    ``self[d, j]``; ``sub_steps[j]`` the sub-steps per record step at periods[j]. A quantity not
    asked for is None in each history."""

    periods: np.ndarray
    frequencies: np.ndarray
    dampings: np.ndarray
    sub_steps: np.ndarray
    histories: List[ResponseHistory]

    def __getitem__(self, key: Tuple[int, int]) -> ResponseHistory:
        """The history of dampings[d] and periods[j]: h[d, j]."""
        d, j = key
        nf, nd = self.frequencies.size, self.dampings.size
        if not (-nd <= d < nd and -nf <= j < nf):
            raise IndexError(f"({d}, {j}) is outside {nd} dampings x {nf} periods")
        return self.histories[(d % nd) * nf + (j % nf)]


def response_histories(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                       periods: Optional[ArrayLike] = None, dampings: ArrayLike = (0.05,),
                       substeps: str = "auto", *, frequencies: Optional[ArrayLike] = None,
                       quantities: Union[str, Sequence[str]] = HISTORY_QUANTITIES
                       ) -> ResponseHistories:
    """The whole response histories of the record at every period [s] (default
    STANDARD_PERIODS; or ``frequencies`` [Hz]) and damping, formed in the processor's lanes
    together, each equal bit for bit to response_history of that oscillator. ``quantities``
    chooses among "displacement", "velocity" and "acceleration" (the others cost neither time
    nor memory). A history of N record steps of m sub-steps holds N m + 1 points per quantity:
    for long records at many periods, iter_histories forms them block by block.

    Raises ValueError for the inputs response_spectrum refuses, an unknown or no quantity, and a
    history of more than 2^31 - 1 points."""
    samples, step, _, _ = _record_args(acc, dt, None)
    p, f = _frequencies(periods, frequencies)
    f = np.array(f, dtype=np.float64, ndmin=1)
    d = np.array(dampings, dtype=np.float64, ndmin=1)
    raw = _core.response_histories(samples, step, f, d, substeps, _quantities(quantities))
    histories = [ResponseHistory(**h) for h in raw]
    nf = f.size
    sub_steps = np.array([h.sub_steps for h in histories[:nf]], dtype=np.int64)
    return ResponseHistories(p, f, d, sub_steps, histories)


@dataclass(repr=False)
class HistoryBlock(_Result):
    """One block of a history stream: for each quantity formed, a list over the periods of
    arrays dampings x points, the points first_points[j], first_points[j] + 1, ... of the
    history of periods[j] (its element i m + k the end of sub-step k of record step i, element 0
    at rest); None for a quantity not asked for. Blocks of a stream follow one another: together
    they are the whole histories."""

    first_points: np.ndarray
    displacement: Optional[List[np.ndarray]]
    velocity: Optional[List[np.ndarray]]
    acceleration: Optional[List[np.ndarray]]


def iter_histories(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                   periods: Optional[ArrayLike] = None, dampings: ArrayLike = (0.05,),
                   substeps: str = "auto", *, frequencies: Optional[ArrayLike] = None,
                   quantities: Union[str, Sequence[str]] = HISTORY_QUANTITIES,
                   block: int = 4096) -> Iterator[HistoryBlock]:
    """The response histories of response_histories block by block, at most ``block`` points per
    oscillator and quantity at a time (at least one record step), whatever the record's length:
    each block is formed for all oscillators at once with the interpreter's lock released, and
    comes as numpy arrays. The inputs are checked when the iterator is made.

    Raises ValueError as response_histories does, and for a block below 2 points."""
    samples, step, _, _ = _record_args(acc, dt, None)
    _, f = _frequencies(periods, frequencies)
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


def sub_steps_for(rule: str, frequency: float, dt: float) -> int:
    """The sub-steps per record step at this frequency [Hz] under the rule ("auto" or "one")."""
    return _core.sub_steps_for(rule, frequency, dt)


def default_jobs() -> int:
    """The threads a batch uses unless told otherwise: one per core."""
    return _core.default_jobs()


def synthetic_acceleration() -> Tuple[np.ndarray, np.ndarray]:
    """The built-in synthetic record of the demonstrations: (times [s], acceleration [g]) points
    every 0.02 s up to 20.2 s; resample(times, values, 0.02) gives samples at a constant step."""
    return _core.synthetic_acceleration()


def resample(times: ArrayLike, values: ArrayLike, dt: float, n: Optional[int] = None) -> np.ndarray:
    """Samples at t = 0, dt, dt + dt, ... of the piecewise-linear function through the (time,
    value) points: ``n`` of them, or as many as fit up to the last time.

    Raises ValueError unless times and values have the same length of at least 2, are finite,
    the times never decrease, dt is positive and the points reach the last sample's time."""
    return _core.resample(times, values, dt, n)


def samples_up_to(end_time: float, dt: float) -> int:
    """The number of samples at the running times 0, dt, dt + dt, ... up to end_time."""
    return _core.samples_up_to(end_time, dt)


def frequency_list(frequencies: ArrayLike = (), periods: ArrayLike = ()) -> np.ndarray:
    """Ascending frequencies from frequencies and periods (1 / period each) without
    near-duplicates (of values closer than 1e-5 to their upper neighbour the upper one is kept),
    as the C routine FRELST gives them."""
    return _core.frequency_list(np.asarray(frequencies, dtype=np.float64),
                                np.asarray(periods, dtype=np.float64))


# --- measures --------------------------------------------------------------------------------


@dataclass(repr=False)
class PeakMotions(_Result):
    """Peaks of a record and of its integrals from rest (trapezoidal rule): pga in A, pgv in
    A s, pgd in A s^2 for a record in A."""

    pga: float
    pgv: float
    pgd: float


@dataclass(repr=False)
class RotatedPeakMotions(_Result):
    """Peaks of the pair turned to each angle 0, 1, ..., 179 degrees (180 values each)."""

    pga: np.ndarray
    pgv: np.ndarray
    pgd: np.ndarray


@dataclass(repr=False)
class RotDPeakMotions(_Result):
    """RotD00, RotD50 and RotD100 of PGA, PGV and PGD of a pair."""

    rotd00: PeakMotions
    rotd50: PeakMotions
    rotd100: PeakMotions


@dataclass(repr=False)
class RecordMeasures(_Result):
    """Every measure of one record as a database lists them: pga in the record's unit, pgv in
    cm/s, pgd in cm, arias [m/s], d5_75 and d5_95 [s], cav and cav5 [cm/s], spectrum_intensity
    [cm]."""

    pga: float
    pgv: float
    pgd: float
    arias: float
    d5_75: float
    d5_95: float
    cav: float
    cav5: float
    spectrum_intensity: float


def _unit_of(acc: Union[Record, ArrayLike], unit: Optional[str]) -> str:
    if unit is None and isinstance(acc, Record):
        unit = acc.unit
    if unit is None:
        raise ValueError("the record's unit is needed (g, cm/s2 or m/s2)")
    return unit


def ground_motion(acc: Union[Record, ArrayLike],
                  dt: Optional[float] = None) -> Tuple[np.ndarray, np.ndarray]:
    """(velocity, displacement) integrated from rest by the trapezoidal rule."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.ground_motion(samples, step)


def peak_motions(acc: Union[Record, ArrayLike], dt: Optional[float] = None) -> PeakMotions:
    """PGA, PGV and PGD of one component (no baseline correction or filter)."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return PeakMotions(**_core.peak_motions(samples, step))


def rotated_peak_motions(first: Union[Record, ArrayLike], second: Union[Record, ArrayLike],
                         dt: Optional[float] = None) -> RotatedPeakMotions:
    """The peaks of h1 cos(theta) + h2 sin(theta) for theta = 0, 1, ..., 179 degrees."""
    a, step, _, _ = _record_args(first, dt, None)
    b, _, _, _ = _record_args(second, step, None)
    return RotatedPeakMotions(**_core.rotated_peak_motions(a, b, step))


def rotd_peak_motions(first: Union[Record, ArrayLike], second: Union[Record, ArrayLike],
                      dt: Optional[float] = None) -> RotDPeakMotions:
    """RotD00, RotD50 and RotD100 of PGA, PGV and PGD of a horizontal pair."""
    a, step, _, _ = _record_args(first, dt, None)
    b, _, _, _ = _record_args(second, step, None)
    raw = _core.rotd_peak_motions(a, b, step)
    return RotDPeakMotions(**{k: PeakMotions(**v) for k, v in raw.items()})


def rotd_percentile(values: ArrayLike, percent: float) -> float:
    """The percentile (0 to 100) of the values as RotDnn defines it: linear between the order
    statistics at percent / 100 (n - 1)."""
    return _core.rotd_percentile(values, percent)


def arias_intensity(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                    unit: Optional[str] = None) -> float:
    """Arias intensity pi / (2 g) integral of a^2 dt [m/s], exact for the piecewise-linear record."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.arias_intensity(samples, step, _unit_of(acc, unit))


def husid_curve(acc: Union[Record, ArrayLike], dt: Optional[float] = None) -> np.ndarray:
    """The running integral of a^2 at every sample over its value at the end (0 to 1)."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.husid_curve(samples, step)


def husid_time(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
               fraction: float = 0.05) -> float:
    """The time [s] at which the Husid curve first reaches ``fraction``, solved on the step's
    cubic."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.husid_time(samples, step, fraction)


def significant_duration(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                         start: float = 0.05, end: float = 0.95) -> float:
    """The time [s] between the Husid curve's crossings of ``start`` and ``end`` (D5-95 by
    default, D5-75 with end=0.75)."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.significant_duration(samples, step, start, end)


def cumulative_absolute_velocity(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                                 unit: Optional[str] = None) -> float:
    """CAV, the integral of |a| dt [cm/s], exact across sign changes within a step."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.cumulative_absolute_velocity(samples, step, _unit_of(acc, unit))


def cav5(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
         unit: Optional[str] = None) -> float:
    """CAV5 [cm/s]: CAV over the one-second windows whose peak reaches 5 cm/s2."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.cav5(samples, step, _unit_of(acc, unit))


def spectrum_intensity(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                       unit: Optional[str] = None) -> float:
    """Housner's spectrum intensity [cm]: PSV at 5 % damping integrated over 0.1 s to 2.5 s."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return _core.spectrum_intensity(samples, step, _unit_of(acc, unit))


def spectrum_intensity_periods() -> np.ndarray:
    """The 241 periods 0.10, 0.11, ..., 2.50 s of the spectrum intensity's integral."""
    return _core.spectrum_intensity_periods()


def record_measures(acc: Union[Record, ArrayLike], dt: Optional[float] = None,
                    unit: Optional[str] = None) -> RecordMeasures:
    """Every measure of one record (as the tool's ``structnum measures`` row).

    Raises ValueError as the single measures do, and when every sample is 0."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return RecordMeasures(**_core.record_measures(samples, step, _unit_of(acc, unit)))


@dataclass(repr=False)
class FourierSpectrum(_Result):
    """The amplitude spectrum |X_k| dt at f_k = k / (n dt), k = 0..n/2 [Hz], of the samples as
    given (no padding, taper or filter), in the record's unit times s."""

    frequencies: np.ndarray
    amplitudes: np.ndarray
    dt: float
    samples: int


def fourier_spectrum(acc: Union[Record, ArrayLike], dt: Optional[float] = None) -> FourierSpectrum:
    """The Fourier amplitude spectrum by the library's own transform (the same bits on every
    platform)."""
    samples, step, _, _ = _record_args(acc, dt, None)
    return FourierSpectrum(**_core.fourier_spectrum(samples, step))


def smoothing_frequencies(spectrum: FourierSpectrum) -> np.ndarray:
    """The default frequencies of the smoothed spectrum: 10^(i/20) Hz within the spectrum."""
    return _core.smoothing_frequencies(spectrum.frequencies, spectrum.amplitudes, spectrum.dt,
                                       spectrum.samples)


def konno_ohmachi(spectrum: FourierSpectrum, frequencies: Optional[ArrayLike] = None,
                  bandwidth: float = KONNO_OHMACHI_BANDWIDTH,
                  tolerance: float = SMOOTHING_TOLERANCE) -> np.ndarray:
    """The spectrum smoothed by the Konno-Ohmachi window of ``bandwidth`` at the frequencies
    (default smoothing_frequencies), within the relative ``tolerance`` of the full sum."""
    if frequencies is None:
        frequencies = smoothing_frequencies(spectrum)
    return _core.konno_ohmachi(spectrum.frequencies, spectrum.amplitudes, spectrum.dt,
                               spectrum.samples, frequencies, bandwidth, tolerance)


# --- plotting, combination, angles, sections -------------------------------------------------


@dataclass(repr=False)
class SpectrumTable(_Result):
    """Spectrum curves over shared abscissae: curves[k, j] at abscissae[j]."""

    abscissae: np.ndarray
    curves: np.ndarray


@dataclass(repr=False)
class AxisLayout(_Result):
    """One plot axis: a linear one has ``divisions`` of ``step`` from ``start``; a logarithmic
    one spans the decades 10^first_decade to 10^(first_decade + divisions)."""

    kind: str
    divisions: int
    division_length: float
    start: float
    step: float
    first_decade: int
    low: float
    high: float


@dataclass(repr=False)
class PlotLayout(_Result):
    """A table ready for plotting (periods ascending in a period plot) and its two axes."""

    table: SpectrumTable
    x: AxisLayout
    y: AxisLayout


def _curves(curves: ArrayLike) -> Any:
    a = np.asarray(curves)
    return a.reshape(1, -1) if a.ndim == 1 else a


def peak_flags(ordinates: ArrayLike, broadening_percent: float) -> np.ndarray:
    """1 at every interior row not lower than either neighbour, 0 elsewhere; all 0 when the
    broadening percentage is below 1e-5 (the C routine PEAKS)."""
    return _core.peak_flags(ordinates, broadening_percent)


def broaden(abscissae: ArrayLike, curves: ArrayLike, broadening_percent: float, *,
            flags: Optional[ArrayLike] = None, curve: Optional[int] = None,
            rule: str = "plateau") -> SpectrumTable:
    """The table with every flagged row widened into a plateau of +-percent of its frequency.
    ``curves`` is one curve or an array (curves x abscissae) over ascending frequencies; the
    rows are flagged by ``flags`` or by peak_flags of curves[``curve``] (default curve 0).
    ``rule`` "plateau" is the C routine SPREAD's, bit for bit; "envelope" also keeps every value
    at least the raw curve interpolated log-log."""
    if flags is not None and curve is not None:
        raise ValueError("give flags or curve, not both")
    if flags is None and curve is None:
        curve = 0
    a, c = _core.broaden(abscissae, _curves(curves), flags, curve, broadening_percent, rule)
    return SpectrumTable(a, c)


def scaled(abscissae: ArrayLike, curves: ArrayLike, scale: float) -> SpectrumTable:
    """A copy with every ordinate times ``scale`` (the C routine SPACK)."""
    a, c = _core.scaled(abscissae, _curves(curves), scale)
    return SpectrumTable(a, c)


def plot_layout(abscissae: ArrayLike, curves: ArrayLike, abscissa: str = "period",
                x_axis: str = "log", y_axis: str = "log") -> PlotLayout:
    """The table prepared for a plot against "frequency" or "period" (abscissae given as
    ascending frequencies), each axis "linear" or "log", as SPSCALE and GETAXS lay it out."""
    a, c, x, y = _core.plot_layout(abscissae, _curves(curves), abscissa, x_axis, y_axis)
    return PlotLayout(SpectrumTable(a, c), AxisLayout(**x), AxisLayout(**y))


def combine(modal: ArrayLike, coefficients: ArrayLike, rule: str = "cqc",
            directions: Sequence[bool] = (True, True, True), percentage_factor: float = 0.0, *,
            storage: str = "full") -> np.ndarray:
    """Design values of the items from their modal responses (the C routine CQC).

    ``modal`` is items x modes. ``coefficients``: with storage "full", an array modes x modes
    (one block for every direction) or 3 x modes x modes (one for X, Y, Z), element [m, j] the
    coefficient of modes (j, m), of which j >= m is read; with "diagonal" (srss and abs only)
    C(m, m) as modes values or 3 x modes. ``rule`` "cqc", "srss" or "abs"; the directions marked
    true take part, combined by SRSS, or with percentage_factor > 0 by the percentage rule
    (0.3: the 100-30 rule)."""
    return _core.combine(modal, coefficients, rule, tuple(bool(d) for d in directions),
                         percentage_factor, storage)


@dataclass(repr=False)
class DirectionAngles(_Result):
    """Rotations [degrees] that bring the global axes onto the local ones: alpha about Z, then
    beta about the once-rotated Y, then gamma about local axis 1."""

    alpha: float
    beta: float
    gamma: float


def direction_angles(cosines: ArrayLike, tolerance: float = 1.0e-4) -> DirectionAngles:
    """The angles of a local axis system from its direction cosines: 9 values, or 3 x 3 with
    row k the X, Y, Z components of local axis k + 1 (the C routine TANGTA).

    Raises ValueError when the axes are not orthonormal within ``tolerance`` or are
    left-handed."""
    return DirectionAngles(*_core.direction_angles(np.asarray(cosines, dtype=np.float64).ravel(),
                                                   tolerance))


@dataclass(repr=False)
class SectionProperties(_Result):
    """The twelve properties of a frame cross-section, in the unit L of its dimensions: area and
    shear areas in L^2, moduli in L^3, second moments and torsion constant in L^4, radii of
    gyration in L. x is parallel to the width, y to the depth."""

    area: float
    torsion_constant: float
    inertia_x: float
    inertia_y: float
    shear_area_y: float
    shear_area_x: float
    modulus_x: float
    modulus_y: float
    plastic_x: float
    plastic_y: float
    gyration_x: float
    gyration_y: float

    @property
    def values(self) -> Tuple[float, ...]:
        """The twelve values in the order of the C routine CPROPS."""
        return tuple(getattr(self, f.name) for f in dataclasses.fields(self))


@dataclass(repr=False)
class ShapeInfo(_Result):
    """One shape of the table: its name, code of the C routine, description, and dimensions
    as (name, meaning, position) in their order."""

    name: str
    code: int
    description: str
    dimensions: List[Tuple[str, str, int]]


def shapes() -> List[ShapeInfo]:
    """The table of shapes: ishape, channel, tee, angle, double-angle, box, pipe, circle,
    rectangle, double-channel."""
    return [ShapeInfo(**s) for s in _core.shapes()]


def shape_codes() -> List[int]:
    """The shape codes section_properties takes (those of the table and code 9)."""
    return _core.shape_codes()


@dataclass(repr=False)
class TabulatedShape(_Result):
    """A shape of a shape table: its designation in the units chosen (``us_label`` and
    ``si_label`` both), the table's type ("W", "HSS", "2L", ...), the library's shape it is mapped
    to and its dimensions by name (in or mm), the plate formulas' ``properties`` and the table's
    own values (``tabulated``, None where the table gives none; in in^n or mm^n)."""

    designation: str
    type: str
    us_label: str
    si_label: str
    units: str
    shape: str
    dimensions: Dict[str, float]
    properties: SectionProperties
    tabulated: Dict[str, Optional[float]]


def read_shape_table(path: PathLike) -> ShapeTable:
    """Reads a shape table, the CSV of the US steel shapes database (v15.0 and its like: the
    columns in US units, then the same names in SI; an en dash for a missing value), for many
    lookups.

    Raises RecordError naming the file and line where it is not such a table."""
    return ShapeTable(os.fspath(path))


def _table(table: Union[PathLike, ShapeTable]) -> ShapeTable:
    return table if isinstance(table, ShapeTable) else read_shape_table(table)


def tabulated_shape(designation: str, table: Union[PathLike, ShapeTable],
                    units: str = "us") -> TabulatedShape:
    """The shape of ``designation`` (its US or SI label, case ignored: "W14X90", "HSS6X6X1/2",
    "PIPE6STD", "2L4X4X1/2X3/8") in the shape table (a path or a ShapeTable), in ``units`` "us"
    (in) or "si" (mm). W, M, S, HP become an ishape of equal flanges; C, MC a channel; WT, MT,
    ST a tee; L an angle on its long leg; 2L a double-angle with the gap its designation states;
    HSS a box or a pipe and PIPE a pipe with the design wall tdes. The plate formulas have sharp
    corners and no fillets, so they differ from the table's values: W about 1 % low, round HSS
    and pipes within 0.5 %, rectangular HSS a few per cent high, C and MC weak-axis values 12 to
    28 % high.

    Raises ValueError for an unknown designation or units, RecordError for a file that is not a
    shape table."""
    raw = _table(table).lookup(designation, units)
    raw["properties"] = SectionProperties(**raw["properties"])
    return TabulatedShape(**raw)


def section_properties(shape: Union[str, int], *dimensions: float,
                       table: Optional[Union[PathLike, ShapeTable]] = None,
                       units: Optional[str] = None, **named: float) -> SectionProperties:
    """The properties of a cross-section of ``shape``, a name of the table of shapes (case is
    ignored, "_" may stand for "-") or a shape code of the C routine, from its dimensions: by
    name (``section_properties("ishape", depth=400, top_flange_width=200, ...)``), or in the
    table's order (``section_properties("rectangle", 500, 300)``), or for a code as its
    dimension vector (``section_properties(8, 500, 300)``).

    With ``table`` (a shape table's path or a ShapeTable), ``shape`` is a designation in it and
    ``units`` "us" (default) or "si" chooses its columns (tabulated_shape tells the mapping):
    ``section_properties("W14X90", table="aisc-shapes-database-v15.0.csv")``.

    Raises ValueError for an unknown shape, missing, unknown or extra dimensions, and dimensions
    the shape's checks reject (not positive, a web thicker than its flange, ...)."""
    if table is not None:
        if dimensions or named:
            raise ValueError("a designation from a table takes no dimensions")
        return tabulated_shape(str(shape), table, units or "us").properties
    if units is not None:
        raise ValueError("units chooses the columns of a table: give table too")
    if len(dimensions) == 1 and np.ndim(dimensions[0]) == 1:
        dimensions = tuple(dimensions[0])
    if isinstance(shape, (int, np.integer)) and not isinstance(shape, bool):
        if named:
            raise ValueError("a shape code takes its dimension vector; name the shape to "
                             "give dimensions by name")
        return SectionProperties(**_core.section_properties_of_code(int(shape), dimensions))
    index = _core.shape_index(str(shape))
    if index is None:
        names = ", ".join(s["name"] for s in _core.shapes())
        raise ValueError(f"unknown shape {shape!r}: the shapes are {names}")
    info = _core.shapes()[index]
    names = [d[0] for d in info["dimensions"]]
    if named:
        if dimensions:
            raise ValueError("give the dimensions by name or in order, not both")
        unknown = [k for k in named if k not in names]
        if unknown:
            raise ValueError(f"{info['name']} has no dimension {unknown[0]!r}: its dimensions are "
                             f"{', '.join(names)}")
        missing = [n for n in names if n not in named]
        if missing:
            raise ValueError(f"{info['name']} needs {', '.join(missing)}")
        dimensions = tuple(named[n] for n in names)
    return SectionProperties(**_core.section_properties_of_shape(index, dimensions))


# --- units -----------------------------------------------------------------------------------


def unit_name(quantity: str, unit: str) -> str:
    """The unit a quantity is reported in with accelerations in ``unit``: "cm" for Sd, "cm/s"
    for Sv and PSV, the unit for Sa and PSA."""
    return _core.unit_name(quantity, unit)


def column_name(quantity: str, unit: str, damping: float) -> str:
    """The tool's column name of a quantity at a damping: "psa_g_5pct", "sd_cm_2pct", ..."""
    return _core.column_name(quantity, unit, damping)


def report_factor(quantity: str, record_unit: str, unit: str) -> float:
    """The factor that takes a quantity of a spectrum in ``record_unit`` to the units of
    unit_name(quantity, unit)."""
    return _core.report_factor(quantity, record_unit, unit)


def acceleration_factor(from_unit: str, to_unit: str) -> float:
    """What one ``from_unit`` is in ``to_unit`` (exactly 1 for the same unit)."""
    return _core.acceleration_factor(from_unit, to_unit)


def damping_token(damping: float) -> str:
    """A damping ratio in percent for column names: "5pct" for 0.05, "0.5pct", "12.5pct"."""
    return _core.damping_token(damping)
