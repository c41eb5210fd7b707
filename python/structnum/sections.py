"""Frame members: the angles of a local axis system (the C routine TANGTA) and the properties
of cross-sections (CPROPS), by shape and dimensions or by a designation of a shape table."""

from __future__ import annotations

import dataclasses
import os
from dataclasses import dataclass
from typing import Dict, List, Optional, Tuple, Union

import numpy as np

from . import _core
from ._common import ArrayLike, PathLike, Result
from ._core import ShapeTable

__all__ = ["DirectionAngles", "SectionProperties", "ShapeInfo", "TabulatedShape", "ShapeTable",
           "direction_angles", "shapes", "shape_codes", "read_shape_table", "tabulated_shape",
           "section_properties"]


@dataclass(repr=False)
class DirectionAngles(Result):
    """Rotations that bring the global axes onto the local ones.

    Attributes
    ----------
    alpha : float
        About Z [degrees].
    beta : float
        Then about the once-rotated Y [degrees].
    gamma : float
        Then about local axis 1 [degrees].
    """

    alpha: float
    beta: float
    gamma: float


def direction_angles(cosines: ArrayLike, tolerance: float = 1.0e-4) -> DirectionAngles:
    """The angles of a local axis system from its direction cosines (the C routine TANGTA).

    Parameters
    ----------
    cosines : array_like
        9 values, or 3 x 3 with row k the X, Y, Z components of local axis k + 1.
    tolerance : float, default 1e-4
        How far from orthonormal the axes may be.

    Returns
    -------
    DirectionAngles
        alpha, beta, gamma [degrees].

    Raises
    ------
    ValueError
        When the axes are not orthonormal within ``tolerance`` or are left-handed.
    """
    return DirectionAngles(*_core.direction_angles(np.asarray(cosines, dtype=np.float64).ravel(),
                                                   tolerance))


@dataclass(repr=False)
class SectionProperties(Result):
    """The twelve properties of a frame cross-section, in the unit L of its dimensions.

    x is parallel to the width, y to the depth.

    Attributes
    ----------
    area, shear_area_y, shear_area_x : float
        [L^2].
    torsion_constant, inertia_x, inertia_y : float
        [L^4].
    modulus_x, modulus_y, plastic_x, plastic_y : float
        Elastic and plastic moduli [L^3].
    gyration_x, gyration_y : float
        Radii of gyration [L].
    """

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
class ShapeInfo(Result):
    """One shape of the table of shapes.

    Attributes
    ----------
    name : str
        Its name ("ishape", ...).
    code : int
        Its code in the C routine.
    description : str
        What it is.
    dimensions : list of (str, str, int)
        (name, meaning, position) of each dimension, in their order.
    """

    name: str
    code: int
    description: str
    dimensions: List[Tuple[str, str, int]]


def shapes() -> List[ShapeInfo]:
    """The table of shapes.

    Returns
    -------
    list of ShapeInfo
        ishape, channel, tee, angle, double-angle, box, pipe, circle, rectangle,
        double-channel.
    """
    return [ShapeInfo(**s) for s in _core.shapes()]


def shape_codes() -> List[int]:
    """The shape codes :func:`section_properties` takes.

    Returns
    -------
    list of int
        Those of the table of shapes and code 9.
    """
    return _core.shape_codes()


@dataclass(repr=False)
class TabulatedShape(Result):
    """A shape of a shape table, mapped to one of the library's shapes.

    Attributes
    ----------
    designation : str
        In the units chosen.
    type : str
        The table's type ("W", "HSS", "2L", ...).
    us_label, si_label : str
        Its designation in both systems.
    units : {"us", "si"}
        The columns read: in or mm.
    shape : str
        The library's shape it is mapped to.
    dimensions : dict of str to float
        Its dimensions by name [in or mm].
    properties : SectionProperties
        By the plate formulas [in^n or mm^n].
    tabulated : dict of str to float or None
        The table's own values (None where the table gives none) [in^n or mm^n].
    """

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
    """Read a shape table for many lookups.

    Parameters
    ----------
    path : str or os.PathLike
        The CSV of the US steel shapes database (v15.0 and its like: the columns in US units,
        then the same names in SI; an en dash for a missing value).

    Returns
    -------
    ShapeTable
        The table.

    Raises
    ------
    RecordError
        Naming the file and line where it is not such a table.
    """
    return ShapeTable(os.fspath(path))


def _table(table: Union[PathLike, ShapeTable]) -> ShapeTable:
    return table if isinstance(table, ShapeTable) else read_shape_table(table)


def tabulated_shape(designation: str, table: Union[PathLike, ShapeTable],
                    units: str = "us") -> TabulatedShape:
    """A shape of a shape table by its designation.

    W, M, S, HP become an ishape of equal flanges; C, MC a channel; WT, MT, ST a tee; L an
    angle on its long leg; 2L a double-angle with the gap its designation states; HSS a box or
    a pipe and PIPE a pipe with the design wall tdes. The plate formulas have sharp corners and
    no fillets, so they differ from the table's values: W about 1 % low, round HSS and pipes
    within 0.5 %, rectangular HSS a few per cent high, C and MC weak-axis values 12 to 28 %
    high.

    Parameters
    ----------
    designation : str
        Its US or SI label, case ignored: "W14X90", "HSS6X6X1/2", "PIPE6STD",
        "2L4X4X1/2X3/8".
    table : str, os.PathLike or ShapeTable
        The shape table or its path.
    units : {"us", "si"}, default "us"
        The columns: in or mm.

    Returns
    -------
    TabulatedShape
        The mapping, the formulas' properties and the table's values.

    Raises
    ------
    ValueError
        For an unknown designation or units.
    RecordError
        For a file that is not a shape table.
    """
    raw = _table(table).lookup(designation, units)
    raw["properties"] = SectionProperties(**raw["properties"])
    return TabulatedShape(**raw)


def section_properties(shape: Union[str, int], *dimensions: float,
                       table: Optional[Union[PathLike, ShapeTable]] = None,
                       units: Optional[str] = None, **named: float) -> SectionProperties:
    """The properties of a cross-section from its shape and dimensions (the C routine CPROPS).

    The dimensions are given by name (``section_properties("ishape", depth=400,
    top_flange_width=200, ...)``), or in the table's order (``section_properties("rectangle",
    500, 300)``), or for a code as its dimension vector (``section_properties(8, 500, 300)``).
    With ``table``, ``shape`` is a designation in it:
    ``section_properties("W14X90", table="aisc-shapes-database-v15.0.csv")``.

    Parameters
    ----------
    shape : str or int
        A name of the table of shapes (case ignored, "_" may stand for "-"), a shape code of
        the C routine, or with ``table`` a designation.
    *dimensions : float
        The dimensions in their order [L].
    table : str, os.PathLike or ShapeTable, optional
        A shape table (see :func:`tabulated_shape` for the mapping).
    units : {"us", "si"}, optional
        The table's columns (default "us"); only with ``table``.
    **named : float
        The dimensions by name [L].

    Returns
    -------
    SectionProperties
        In the unit L of the dimensions (in or mm from a table).

    Raises
    ------
    ValueError
        For an unknown shape, missing, unknown or extra dimensions, and dimensions the shape's
        checks reject (not positive, a web thicker than its flange, ...).
    """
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
