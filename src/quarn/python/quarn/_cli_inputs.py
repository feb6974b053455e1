"""Input files of the `quarn` command: read with meshio and turned into
the Quarn meshes the conversions take.

A file gives point sets (vertex cells), curves (line cells) and surfaces
(triangle, quad and polygon cells): one mesh per cell block, or one per
value of its region tag when it has one. Each mesh holds only the points
its cells use. Every problem is a CommandError naming the file.
"""
import contextlib
import io
import os

import meshio
import numpy as np
import quarn_py_platform as platform

from . import arrays
from ._cli_common import CommandError

# Cell data read as region tags when the user names none, in order of
# preference: Gmsh physical groups then geometric entities, VTK entity
# ids, Medit references, the attribute Quarn writes, OBJ groups.
REGION_TAGS = ("gmsh:physical", "gmsh:geometrical", "CellEntityIds",
               "medit:ref", arrays.REGION_ATTRIBUTE, "obj:group_ids")

_SOLID_TYPES = {"tetra", "pyramid", "wedge", "hexahedron", "polyhedron"}
_KIND_NAMES = ("point", "line", "surface", "solid")
# What building a mesh from bad arrays raises.
_MESH_ERRORS = (ValueError, IndexError, TypeError, platform.QuarnError)


def _cell_kind(cell_type):
    """Returns 0, 1, 2 or 3, the dimension of a linear meshio cell type,
    or None for the types the command does not take (quadratic cells)."""
    if cell_type == "vertex":
        return 0
    if cell_type == "line":
        return 1
    if cell_type in ("triangle", "quad") or cell_type.startswith("polygon"):
        return 2
    if cell_type in _SOLID_TYPES or cell_type.startswith("polyhedron"):
        return 3
    return None


def _known_format(path):
    suffixes = [s.lower() for s in
                os.path.basename(path).split(".")[1:]]
    for start in range(len(suffixes)):
        if "." + ".".join(suffixes[start:]) in meshio.extension_to_filetypes:
            return
    extension = "." + suffixes[-1] if suffixes else "(none)"
    raise CommandError(path, f"unknown format, extension {extension}: "
                             "use a mesh format meshio reads (stl, obj, "
                             "ply, off, vtk, vtu, msh, ...)")


def _meshio_lines(text):
    """Returns the (head, message) of each line meshio printed: head
    "Warning" or "Error" for its own messages, None for the errors of the
    readers it tried before the one that worked."""
    lines = []
    for line in text.splitlines():
        line = line.strip()
        head = next((h for h in ("Warning", "Error")
                     if line.startswith(h + ":")), None)
        if head:
            line = line[len(head) + 1:].strip()
        if line:
            lines.append((head, line))
    return lines


@contextlib.contextmanager
def _meshio_printing():
    """Gathers what meshio prints, one message a line (its console
    otherwise wraps them at 80 columns)."""
    printed = io.StringIO()
    columns = os.environ.get("COLUMNS")
    os.environ["COLUMNS"] = "100000"
    try:
        with contextlib.redirect_stdout(printed), \
                contextlib.redirect_stderr(printed):
            yield printed
    finally:
        if columns is None:
            del os.environ["COLUMNS"]
        else:
            os.environ["COLUMNS"] = columns


def read_file(path, report):
    """Returns the meshio mesh of the file `path`; meshio's warnings
    become the report's."""
    if not os.path.exists(path):
        raise CommandError(path, "no such file")
    if os.path.isdir(path):
        raise CommandError(path, "is a folder, not a mesh file")
    try:
        with open(path, "rb"):
            pass
    except OSError as error:
        raise CommandError(path, f"cannot be opened: {error.strerror}")
    _known_format(path)
    # meshio prints its warnings and some of its errors, and ends the
    # process on a file it cannot parse: catch both.
    try:
        with _meshio_printing() as printed:
            mesh = meshio.read(path)
    except (Exception, SystemExit) as error:
        reasons = [line for _, line in _meshio_lines(printed.getvalue())
                   if not line.startswith("Couldn't read file")]
        if not isinstance(error, SystemExit):
            reasons.append(str(error) or type(error).__name__)
        detail = "; ".join(reasons) or "content not understood"
        raise CommandError(path, f"cannot be read: {detail}") from error
    for head, line in _meshio_lines(printed.getvalue()):
        if head == "Warning":
            report.warn(f"{path}: {line}")
    return mesh


def _tag_values(mesh, blocks, tag):
    """Returns the values of the cell data `tag` on the cell blocks
    `blocks` (positions in mesh.cells), one array per block, or None when
    one of them lacks it."""
    data = mesh.cell_data.get(tag)
    if data is None:
        return None
    values = [np.asarray(data[b]) for b in blocks]
    if any(v.ndim != 1 or v.dtype.kind not in "biuf" for v in values):
        return None
    return values


def region_tag(mesh, path, blocks, name):
    """Returns (tag name, values per block) of the region tag of the cell
    blocks `blocks`: the cell data `name`, which must be there, or else the
    first of REGION_TAGS the blocks carry with more than one value (the
    first they carry when none has); (None, None) when there is none."""
    if name is not None:
        values = _tag_values(mesh, blocks, name)
        if values is None:
            present = ", ".join(sorted(mesh.cell_data)) or "none"
            raise CommandError(path, f"no numeric cell tag '{name}' on its "
                                     f"cells (cell data: {present})")
        return name, values
    found = [(tag, values) for tag in REGION_TAGS
             for values in [_tag_values(mesh, blocks, tag)]
             if values is not None]
    for tag, values in found:
        if len(np.unique(np.concatenate(values))) > 1:
            return tag, values
    return found[0] if found else (None, None)


def _compact(points, cells):
    """Returns (points used by the cells, cells renumbered into them)."""
    used, inverse = np.unique(cells, return_inverse=True)
    return points[used], inverse.reshape(cells.shape)


def _groups(blocks, tag_values):
    """Yields the cell arrays of one mesh each: a block each, or the cells
    of each tag value across the blocks."""
    if not blocks:
        return
    if tag_values is None:
        for block in blocks:
            yield [block.data]
        return
    values = np.concatenate(tag_values)
    for value in np.unique(values):
        yield [block.data[tag == value]
               for block, tag in zip(blocks, tag_values)
               if np.any(tag == value)]


def _mesh_of(kind, points, group, dimension):
    if kind == 0:
        vertices = np.unique(np.concatenate([g.ravel() for g in group]))
        return arrays.point_set(points[vertices], dimension=dimension)
    if kind == 1:
        used, edges = _compact(points, np.concatenate(group))
        return arrays.curve(used, edges, dimension=dimension)
    sizes = {g.shape[1] for g in group}
    if len(sizes) == 1:
        used, polygons = _compact(points, np.concatenate(group))
        return arrays.surface(used, polygons, dimension=dimension)
    flat = np.concatenate([g.ravel() for g in group])
    used, renumbered = _compact(points, flat)
    counts = np.concatenate([np.full(len(g), g.shape[1]) for g in group])
    return arrays.surface(used, renumbered,
                          np.concatenate([[0], np.cumsum(counts)]),
                          dimension=dimension)


def _checked_points(mesh, path):
    points = np.asarray(mesh.points, dtype=np.float64)
    if points.ndim != 2 or points.shape[1] not in (2, 3):
        raise CommandError(path, f"points of shape {points.shape} are "
                                 "neither 2D nor 3D")
    if not np.all(np.isfinite(points)):
        row = int(np.nonzero(~np.all(np.isfinite(points), axis=1))[0][0])
        raise CommandError(path, f"point {row} has a coordinate that is not "
                                 f"a finite number: {points[row].tolist()}")
    return points


def input_points(files, dimension, report):
    """Returns the points of each (path, meshio mesh) of `files`, checked
    for a model of `dimension`: 3 refuses 2D points; 2 drops z, with a
    warning when it is not constant, and refuses a 2D file beside one whose
    z varies."""
    points = [_checked_points(mesh, path) for path, mesh in files]
    flat = [path for (path, _), p in zip(files, points) if p.shape[1] == 2]
    deep = [(path, p) for (path, _), p in zip(files, points)
            if p.shape[1] == 3]
    if dimension == 3:
        if flat and deep:
            raise CommandError(flat[0], "mixed 2D/3D input: 2D points "
                                        f"here, 3D points in {deep[0][0]}")
        if flat:
            raise CommandError(flat[0], "2D points: use 'quarn section' for "
                                        "a 2D model")
        return points
    ranges = {path: (float(p[:, 2].min()), float(p[:, 2].max()))
              for path, p in deep if len(p)}
    varying = [(path, low, high) for path, (low, high) in ranges.items()
               if low != high]
    if flat and varying:
        path, low, high = varying[0]
        raise CommandError(path, f"mixed 2D/3D input: z varies here (from "
                                 f"{low:g} to {high:g}) while {flat[0]} is "
                                 "2D")
    for path, low, high in varying:
        report.warn(f"{path}: z is not constant (from {low:g} to "
                    f"{high:g}): it is ignored")
    levels = sorted({low for low, high in ranges.values() if low == high})
    if len(levels) > 1:
        report.warn(f"the inputs lie at different z (from {levels[0]:g} to "
                    f"{levels[-1]:g}): it is ignored")
    return [p[:, :2] for p in points]


class FileMeshes:
    """The point sets, curves and surfaces one file gives, with what was
    left out of it."""

    def __init__(self, path):
        self.path = path
        self.meshes = ([], [], [])
        self.region_tag = None
        self.skipped = {}

    def count(self):
        return sum(len(m) for m in self.meshes)


def boundary_meshes(mesh, path, points, dimension, tag_name=None):
    """Returns the FileMeshes of the vertex, line and surface cells of
    `mesh`, whose points (already checked, of `dimension` coordinates) are
    `points`. Raises CommandError when the file has none of these cells."""
    result = FileMeshes(path)
    by_kind = ([], [], [])
    for position, block in enumerate(mesh.cells):
        if len(block.data) == 0:
            continue
        kind = _cell_kind(block.type)
        if kind is None or kind == 3:
            result.skipped[block.type] = (result.skipped.get(block.type, 0)
                                          + len(block.data))
        else:
            by_kind[kind].append(position)
    if not any(by_kind):
        if result.skipped:
            found = ", ".join(f"{n} {t}" for t, n in result.skipped.items())
            raise CommandError(path, f"no point, line or surface cells (it "
                                     f"has {found}; tetrahedra are for "
                                     "'quarn solid')")
        raise CommandError(path, "no cells")
    tagged = [p for positions in by_kind for p in positions]
    tag, values = region_tag(mesh, path, tagged, tag_name)
    result.region_tag = tag
    values_of = dict(zip(tagged, values)) if values is not None else None
    for kind, positions in enumerate(by_kind):
        blocks = [mesh.cells[p] for p in positions]
        tags = [values_of[p] for p in positions] if values_of else None
        for group in _groups(blocks, tags):
            try:
                built = _mesh_of(kind, points, group, dimension)
            except _MESH_ERRORS as error:
                raise CommandError(path, f"bad {_KIND_NAMES[kind]} cells: "
                                         f"{error}") from error
            result.meshes[kind].append(built)
    return result


def tetrahedral_solid(mesh, path, tag_name=None):
    """Returns (solid, tag name or None) of the tetrahedra of `mesh`, the
    region tag (named, or found among REGION_TAGS) as the polyhedron
    attribute arrays.REGION_ATTRIBUTE, and the cell types left out with
    their counts."""
    points = _checked_points(mesh, path)
    if points.shape[1] != 3:
        raise CommandError(path, "2D points: a solid needs 3D points")
    tetrahedra = [p for p, block in enumerate(mesh.cells)
                  if block.type == "tetra" and len(block.data)]
    others = {}
    for block in mesh.cells:
        if block.type != "tetra" and len(block.data):
            others[block.type] = others.get(block.type, 0) + len(block.data)
    if not tetrahedra:
        if not others:
            raise CommandError(path, "no cells")
        found = ", ".join(f"{n} {t}" for t, n in others.items())
        raise CommandError(path, f"no tetrahedra (it has {found})")
    unsupported = sorted(t for t in others if _cell_kind(t) == 3)
    if unsupported:
        raise CommandError(path, "only tetrahedra make solids, not "
                                 + ", ".join(unsupported))
    tag, values = region_tag(mesh, path, tetrahedra, tag_name)
    used, cells = _compact(points, np.concatenate(
        [mesh.cells[p].data for p in tetrahedra]))
    try:
        solid = arrays.solid(
            used, cells, None if values is None else np.concatenate(values))
    except _MESH_ERRORS as error:
        raise CommandError(path, f"bad tetrahedra: {error}") from error
    return solid, tag, others
