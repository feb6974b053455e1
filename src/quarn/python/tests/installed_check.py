"""Checks an installed quarn package: run with `python -I` and the
site-packages folder of the install as the only argument."""
import os
import sys

site = os.path.realpath(sys.argv[1])
sys.path.insert(0, site)

import quarn  # noqa: E402
import quarn_conversion_py_model  # noqa: E402
import quarn_py_platform  # noqa: E402

for module in (quarn, quarn_conversion_py_model, quarn_py_platform):
    location = os.path.realpath(module.__file__)
    if not location.startswith(site + os.sep):
        sys.exit(f"{module.__name__} comes from {location}, not from {site}")

# A unit square of two triangles: its border becomes one closed line.
surface = quarn.surface([[0, 0], [1, 0], [1, 1], [0, 1]], [[0, 1, 2], [0, 2, 3]])
section = quarn_conversion_py_model.convert_surface_elements_into_section(
    surface, [], [])
if (section.nb_surfaces(), section.nb_lines()) != (1, 1):
    sys.exit(f"unexpected section from the installed package: {section!r}")
print("installed package OK:", section)
