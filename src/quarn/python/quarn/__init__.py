"""Quarn: boundary-representation models from raw meshes.

Importing the package initialises the conversion library and gathers:

- the platform types of ``quarn_py_platform``: meshes (``PointSet2D``,
  ``TriangulatedSurface3D``, ``TetrahedralSolid3D``...), their builders and
  attribute managers, ``Section`` and ``BRep`` with their components, the
  native model files (``save_brep``, ``load_section``...) and the errors
  (``QuarnError`` with its subclasses ``InvalidInputError`` and
  ``BrokenExpectationError``);
- the conversions of ``quarn_conversion_py_model``
  (``convert_surface_elements_into_section``...);
- array-first helpers that build meshes from numpy arrays (``point_set``,
  ``curve``, ``surface``, ``solid``);
- meshio conversion both ways (``from_meshio``, ``to_meshio``).
"""

import quarn_conversion_py_model as conversion
import quarn_py_platform as platform
from quarn_py_platform import *  # noqa: F401,F403

from .arrays import REGION_ATTRIBUTE, curve, point_set, solid, surface
from .meshio_conversion import from_meshio, model_components, to_meshio

conversion.QuarnConversionModelLibrary.initialize()

# Every conversion the module offers, under its own name.
CONVERSIONS = tuple(
    name for name in dir(conversion)
    if not name.startswith("_") and name != "QuarnConversionModelLibrary")
globals().update({name: getattr(conversion, name) for name in CONVERSIONS})

__all__ = sorted(
    [name for name in dir(platform) if not name.startswith("_")]
    + list(CONVERSIONS)
    + ["REGION_ATTRIBUTE", "curve", "point_set", "solid", "surface",
       "from_meshio", "model_components", "to_meshio", "conversion",
       "platform"])
