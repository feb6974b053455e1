"""The `--map` output of `quarn brep` and `quarn section`: the input
surfaces written back as one VTU, each polygon with the index of the model
surface it went to (cell data "surface") and each point with its unique
vertex (point data "unique_vertex"); -1 where the conversion deleted it."""
import os

import meshio
import numpy as np

from ._cli_common import CommandError

SURFACE_FIELD = "surface"
UNIQUE_VERTEX_FIELD = "unique_vertex"


def check_map_path(path):
    """Checks, before any work, that `path` is a VTU file in a folder."""
    if path is None:
        return
    if os.path.splitext(path)[1].lower() != ".vtu":
        raise CommandError(path, "--map writes a .vtu file")
    folder = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(folder):
        raise CommandError(path, f"no folder {folder} to write into")


def _follow(component, index, components, later, field):
    """Returns, per entry, `field` of the `later` record of the component
    it went to, at its index there; -1 where it went nowhere."""
    result = np.full(len(component), -1, dtype=np.int64)
    for c in np.unique(component[component >= 0]):
        chosen = component == c
        result[chosen] = later[components[c]][field][index[chosen]]
    return result


def final_places(mapping, later=None):
    """Returns (surface per input element, unique vertex per input vertex)
    of one input mesh: from its conversion record `mapping`, then through
    the records `later` of a second operation (by component uuid), when
    given."""
    if later is None:
        return mapping["element_component"], mapping["unique_vertex"]
    components = mapping["components"]
    surfaces = _follow(mapping["element_component"], mapping["element_index"],
                       components, later, "element_component")
    uniques = _follow(mapping["vertex_component"], mapping["vertex_index"],
                      components, later, "unique_vertex")
    return surfaces, uniques


_CELL_TYPES = {3: "triangle", 4: "quad"}


def write_map(path, surfaces, mappings, later=None):
    """Writes the input `surfaces` with their `mappings` (the conversion's
    dicts for them) into the VTU `path`; `later`: the records of the sharp
    features by component uuid, when they followed."""
    points, blocks, surface_data = [], {}, {}
    uniques, offset = [], 0
    for mesh, mapping in zip(surfaces, mappings):
        surface_of, unique_of = final_places(mapping, later)
        mesh_points = np.asarray(mesh.points(), dtype=np.float64)
        if mesh_points.shape[1] == 2:
            mesh_points = np.column_stack(
                [mesh_points, np.zeros(len(mesh_points))])
        points.append(mesh_points)
        uniques.append(unique_of)
        vertices, offsets = mesh.polygons()
        sizes = np.diff(offsets)
        for size in np.unique(sizes):
            chosen = np.flatnonzero(sizes == size)
            rings = vertices[offsets[chosen][:, None] + np.arange(size)]
            blocks.setdefault(size, []).append(rings + offset)
            surface_data.setdefault(size, []).append(surface_of[chosen])
        offset += len(mesh_points)
    if not points:
        raise CommandError(path, "--map needs input surfaces")
    cells = [(_CELL_TYPES.get(size, "polygon"), np.concatenate(blocks[size]))
             for size in sorted(blocks)]
    cell_data = {SURFACE_FIELD: [np.concatenate(surface_data[size])
                                 for size in sorted(blocks)]}
    try:
        meshio.write(path, meshio.Mesh(
            np.concatenate(points), cells, cell_data=cell_data,
            point_data={UNIQUE_VERTEX_FIELD: np.concatenate(uniques)}),
            file_format="vtu")
    except OSError as error:
        raise CommandError(path, f"cannot be written: {error.strerror}") \
            from error
