"""Figures drawn as SVG by the library's own renderer, the one the structnum tool draws with.

A figure is a dict of plain values::

    {
        "title": "ELC180", "subtitle": "PSA, 5 % damping",
        "x": {"scale": "log", "label": "Period T [s]", "range": (0.01, 10.0)},
        "y": {"scale": "log", "label": "PSA [g]"},
        "series": [{"label": "5 %", "x": periods, "y": psa, "colour": 0, "style": "solid"}],
        "tripartite": None,  # or {"acceleration_unit": "g", "acceleration_in_cm": 980.665}
    }

Every key may be left out except a series' ``x`` and ``y``; an axis without a range spans the
data drawn. Texts may hold any characters: the document is well-formed XML whatever they are.
"""

from __future__ import annotations

import os
from typing import Any, Mapping, Union

from . import _core

__all__ = ["FIGURE_PALETTE", "render_svg", "write_svg"]

#: The series' colours, by a series' ``colour`` index (taken modulo its length).
FIGURE_PALETTE = tuple(_core.FIGURE_PALETTE)


def render_svg(figure: Mapping[str, Any]) -> str:
    """The figure as an SVG document, drawn by the library's renderer.

    Parameters
    ----------
    figure : mapping
        The figure described as in this module's documentation (title, subtitle, x and y
        axes, series, tripartite grid).

    Returns
    -------
    str
        The SVG document, well-formed XML whatever the texts hold.

    Raises
    ------
    ValueError
        Naming the key or value at fault.
    """
    return _core.render_svg(dict(figure))


def write_svg(figure: Mapping[str, Any], path: Union[str, "os.PathLike[str]"]) -> None:
    """Writes the figure's SVG document to a file.

    Parameters
    ----------
    figure : mapping
        The figure, as :func:`render_svg` takes it.
    path : str or os.PathLike
        The file written (UTF-8, replaced if it exists).

    Returns
    -------
    None

    Raises
    ------
    ValueError
        For a figure :func:`render_svg` refuses.
    OSError
        When the file cannot be written.
    """
    with open(os.fspath(path), "w", encoding="utf-8", newline="\n") as out:
        out.write(render_svg(figure))
