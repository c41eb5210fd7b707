"""What the package's modules share: the named results' base class, the argument types, the
reading of a record argument and of the periods, and the deprecated keyword spellings."""

from __future__ import annotations

import dataclasses
import functools
import os
import warnings
from typing import Any, Callable, Dict, Optional, Sequence, Tuple, TypeVar, Union

import numpy as np

from . import _core
from ._core import Record

#: Samples, periods, dampings: a numpy array or anything numpy reads as real numbers.
ArrayLike = Union[np.ndarray, Sequence[float]]
#: A file's path: a str or an os.PathLike.
PathLike = Union[str, "os.PathLike[str]"]
#: A record argument: a Record, or its samples with the step given beside them.
RecordLike = Union[Record, ArrayLike]

#: The 111 periods [s] from 0.01 s to 20 s at which ground-motion databases publish spectra
#: (read-only).
STANDARD_PERIODS: np.ndarray = _core.STANDARD_PERIODS
STANDARD_PERIODS.flags.writeable = False


class Result:
    """What the named results share: to_dict() and a short repr."""

    def to_dict(self) -> Dict[str, Any]:
        """The fields by name.

        Returns
        -------
        dict
            Field name to value, in the fields' order: arrays as they are (no copy), nested
            results as dicts.
        """
        out: Dict[str, Any] = {}
        for f in dataclasses.fields(self):  # type: ignore[arg-type]
            value = getattr(self, f.name)
            out[f.name] = value.to_dict() if isinstance(value, Result) else value
        return out

    def to_frame(self) -> Any:
        """The result as a tidy pandas DataFrame (pandas is imported only here).

        Returns
        -------
        pandas.DataFrame
            One row per value of the result's axis (or one row of its scalars), the units in
            the column names: ``pgv_cm_s``, ``psa_g``, ``period_s``.

        Raises
        ------
        ImportError
            Without pandas.
        """
        import pandas as pd

        return pd.DataFrame(self._frame_columns())

    def _frame_columns(self) -> Dict[str, Any]:
        """The columns of to_frame(): the scalar fields (and the 1-D arrays of one length) by
        name, with the unit ``units`` gives each."""
        units = getattr(self, "units", None)
        units = units if isinstance(units, dict) else {}
        scalars: Dict[str, Any] = {}
        arrays: Dict[str, Any] = {}
        for f in dataclasses.fields(self):  # type: ignore[arg-type]
            value = getattr(self, f.name)
            if f.name in ("units", "notes") or value is None or \
                    isinstance(value, (Result, dict, list, str)):
                continue
            label = column_label(f.name, units.get(f.name))
            if np.ndim(value) == 0:
                scalars[label] = value
            elif np.ndim(value) == 1 and (not arrays or
                                          len(value) == len(next(iter(arrays.values())))):
                arrays[label] = value
        if not arrays:
            return {k: [v] for k, v in scalars.items()}
        return {**arrays, **scalars}

    def __repr__(self) -> str:
        parts = []
        for f in dataclasses.fields(self):  # type: ignore[arg-type]
            value = getattr(self, f.name)
            if isinstance(value, np.ndarray):
                parts.append(f"{f.name}=<array {value.shape}>")
            else:
                parts.append(f"{f.name}={value!r}")
        return f"{type(self).__name__}({', '.join(parts)})"


def column_label(name: str, unit: Optional[str]) -> str:
    """A column name with its unit as the tool spells it: ("pgv", "cm/s") -> "pgv_cm_s",
    ("pga", "g") -> "pga_g", ("psa", "cm/s2") -> "psa_cm_s2", ("sd", "g s^2") -> "sd_g_s2"."""
    if not unit:
        return name
    return name + "_" + unit.replace("^", "").replace("/", "_").replace(" ", "_")


def record_args(acc: RecordLike, dt: Optional[float],
                unit: Optional[str]) -> Tuple[Any, float, Optional[str], str]:
    """(samples, time step [s], unit, name) of a record argument; ``dt`` overrides a Record's
    step. Raises ValueError for samples without a step, TypeError for a list of Records."""
    if isinstance(acc, Record):
        return acc.samples, acc.dt if dt is None else dt, unit or acc.unit, acc.name
    if isinstance(acc, (list, tuple)) and any(isinstance(a, Record) for a in acc):
        raise TypeError(f"one record is taken, not a {type(acc).__name__} of {len(acc)}: call "
                        "once per record, e.g. [record_measures(r) for r in records] (spectra() "
                        "takes a batch)")
    if dt is None:
        raise ValueError("dt (the time step) is needed for samples given as an array")
    return acc, dt, unit, ""


def unit_of(acc: RecordLike, unit: Optional[str]) -> str:
    """The acceleration unit of a record argument: ``unit``, else a Record's own."""
    if unit is None and isinstance(acc, Record):
        unit = acc.unit
    if unit is None:
        raise ValueError("the record's unit is needed (g, cm/s2 or m/s2)")
    return unit


def vector(values: Any) -> Any:
    """A number given where a list is taken, as a list of one; anything else as it is."""
    if np.ndim(values) == 0:
        return np.array([values], dtype=np.float64)
    return values


def period_axis(periods: Optional[ArrayLike],
                frequencies: Optional[ArrayLike]) -> Tuple[np.ndarray, Any]:
    """(periods, frequencies): the periods as given (default STANDARD_PERIODS) with 1 / period
    each, or the frequencies as given with 1 / frequency each; a number is one period or
    frequency."""
    periods = None if periods is None else vector(periods)
    frequencies = None if frequencies is None else vector(frequencies)
    if frequencies is not None:
        if periods is not None:
            raise ValueError("give periods or frequencies, not both")
        f = np.asarray(frequencies)
        return 1.0 / f, frequencies
    p = STANDARD_PERIODS if periods is None else periods
    return np.array(p, dtype=np.float64, ndmin=1), _core.period_frequencies(p)


F = TypeVar("F", bound=Callable[..., Any])


def renamed_keywords(**renamed: str) -> Callable[[F], F]:
    """A decorator that takes the old spelling of each keyword (old=new) for the new one, with a
    DeprecationWarning; both together are a TypeError."""

    def decorate(function: F) -> F:
        @functools.wraps(function)
        def wrapper(*args: Any, **kwargs: Any) -> Any:
            for old, new in renamed.items():
                if old in kwargs:
                    if new in kwargs:
                        raise TypeError(f"{function.__name__}() takes {new}= or its old "
                                        f"spelling {old}=, not both")
                    warnings.warn(f"{function.__name__}(): {old}= is deprecated; use {new}=",
                                  DeprecationWarning, stacklevel=2)
                    kwargs[new] = kwargs.pop(old)
            return function(*args, **kwargs)

        return wrapper  # type: ignore[return-value]

    return decorate


def deprecated_field(old: str, new: str) -> property:
    """A read-only property ``old`` of a result that gives its field ``new``, with a
    DeprecationWarning."""

    def get(self: Any) -> Any:
        warnings.warn(f"{type(self).__name__}.{old} is deprecated; use {new}",
                      DeprecationWarning, stacklevel=2)
        return getattr(self, new)

    return property(get, doc=f"Deprecated spelling of ``{new}``.")
