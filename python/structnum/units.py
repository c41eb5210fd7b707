"""The units spectra are reported in, and the structnum tool's column names."""

from __future__ import annotations

from . import _core

__all__ = ["unit_name", "column_name", "report_factor", "acceleration_factor", "damping_token",
           "STANDARD_GRAVITY"]

#: Standard gravity g [m/s^2], the factor between g and m/s2.
STANDARD_GRAVITY: float = _core.STANDARD_GRAVITY


def unit_name(quantity: str, unit: str) -> str:
    """The unit a spectral quantity is reported in.

    Parameters
    ----------
    quantity : {"sd", "sv", "psv", "sa", "psa"}
        The spectral quantity.
    unit : {"g", "cm/s2", "m/s2"}
        The acceleration unit of the report.

    Returns
    -------
    str
        "cm" for Sd, "cm/s" for Sv and PSV, ``unit`` for Sa and PSA.

    Raises
    ------
    ValueError
        For an unknown quantity or unit.
    """
    return _core.unit_name(quantity, unit)


def column_name(quantity: str, unit: str, damping: float) -> str:
    """The structnum tool's CSV column name of a quantity at a damping.

    Parameters
    ----------
    quantity : {"sd", "sv", "psv", "sa", "psa"}
        The spectral quantity.
    unit : {"g", "cm/s2", "m/s2"}
        The acceleration unit of the report.
    damping : float
        Damping ratio (0.05 for 5 %).

    Returns
    -------
    str
        "psa_g_5pct", "sd_cm_2pct", ...

    Raises
    ------
    ValueError
        For an unknown quantity or unit.
    """
    return _core.column_name(quantity, unit, damping)


def report_factor(quantity: str, record_unit: str, unit: str) -> float:
    """The factor from a spectral quantity in a record's unit to its report unit.

    Parameters
    ----------
    quantity : {"sd", "sv", "psv", "sa", "psa"}
        The spectral quantity.
    record_unit : {"g", "cm/s2", "m/s2"}
        The record's acceleration unit, that of the spectrum as computed.
    unit : {"g", "cm/s2", "m/s2"}
        The report's acceleration unit.

    Returns
    -------
    float
        The factor to ``unit_name(quantity, unit)``.

    Raises
    ------
    ValueError
        For an unknown quantity or unit.
    """
    return _core.report_factor(quantity, record_unit, unit)


def acceleration_factor(from_unit: str, to_unit: str) -> float:
    """What one ``from_unit`` is in ``to_unit``.

    Parameters
    ----------
    from_unit, to_unit : {"g", "cm/s2", "m/s2"}
        Acceleration units.

    Returns
    -------
    float
        The factor (exactly 1 for the same unit).

    Raises
    ------
    ValueError
        For an unknown unit.
    """
    return _core.acceleration_factor(from_unit, to_unit)


def damping_token(damping: float) -> str:
    """A damping ratio in percent, as column names write it.

    Parameters
    ----------
    damping : float
        Damping ratio.

    Returns
    -------
    str
        "5pct" for 0.05, "0.5pct", "12.5pct".
    """
    return _core.damping_token(damping)
