"""Conversion between meshio meshes and Quarn meshes and models.

``from_meshio`` turns the cells of highest dimension of a meshio mesh into
one Quarn mesh, with the point data and the data of those cells as
attributes. ``to_meshio`` turns a mesh into a meshio mesh, or a model into
one meshio mesh holding every component: one cell block per component (per
polygon size for surfaces of mixed polygons), each component with its own
copy of its points, and the cell field "component_id" giving the position
of each cell's component in ``model_components(model)``. The result opens in
ParaView once written as VTU.
"""

import meshio
import numpy as np
import quarn_py_platform as platform

from .arrays import curve, point_set, solid, surface

COMPONENT_ID_FIELD = "component_id"

_SURFACE_CELLS = {"triangle", "quad", "polygon"}
_SOLID_CELLS = {"tetra", "tetra10", "pyramid", "wedge", "hexahedron",
                "hexahedron20", "polyhedron"}
_POLYGON_CELL_NAMES = {3: "triangle", 4: "quad"}


def _kind_of(cell_type):
    if cell_type in _SOLID_CELLS or cell_type.startswith("polyhedron"):
        return 3
    if cell_type in _SURFACE_CELLS or cell_type.startswith("polygon"):
        return 2
    if cell_type == "line":
        return 1
    if cell_type == "vertex":
        return 0
    raise ValueError(f"meshio cells of type {cell_type!r} are not supported")


def _numeric(values):
    array = np.asarray(values)
    return array if array.dtype.kind in "biuf" else None


def _set_attributes(manager, data):
    for name, values in data.items():
        if values is not None:
            manager.set_values(name, values)


def from_meshio(mesh, dimension=None):
    """Returns the Quarn mesh of the cells of highest dimension of a meshio
    mesh: a TetrahedralSolid3D (tetra), a triangulated or polygonal surface
    (triangle, quad, polygon), an edged curve (line), or a point set.

    The dimension is the number of point coordinates, or ``dimension``: 2
    drops a third coordinate that is zero everywhere. Point data and the
    numeric data of the chosen cells become vertex and element attributes.
    """
    points = np.asarray(mesh.points, dtype=np.float64)
    if points.ndim != 2 or points.shape[1] not in (2, 3):
        raise ValueError(f"meshio points of shape {points.shape} are not "
                         "2D or 3D")
    dimension = dimension or points.shape[1]
    if dimension == 2 and points.shape[1] == 3:
        if np.any(points[:, 2] != 0):
            raise ValueError("dimension 2 asked for points whose third "
                             "coordinate is not zero")
        points = points[:, :2]
    if dimension != points.shape[1]:
        raise ValueError(f"dimension {dimension} asked for points of "
                         f"{points.shape[1]} coordinates")

    kinds = [_kind_of(block.type) for block in mesh.cells]
    top = max(kinds, default=0)
    chosen = [i for i, kind in enumerate(kinds) if kind == top]
    blocks = [mesh.cells[i] for i in chosen]
    cell_data = {
        name: _numeric(np.concatenate([np.asarray(values[i])
                                       for i in chosen]))
        for name, values in mesh.cell_data.items()} if chosen else {}

    if top == 3:
        unsupported = {b.type for b in blocks if b.type != "tetra"}
        if unsupported:
            raise ValueError("only tetrahedra become solids, not "
                             + ", ".join(sorted(unsupported)))
        result = solid(points, np.concatenate([b.data for b in blocks]))
        _set_attributes(result.polyhedron_attribute_manager(), cell_data)
    elif top == 2:
        sizes = {b.data.shape[1] for b in blocks}
        if sizes == {3}:
            result = surface(points, np.concatenate([b.data for b in blocks]),
                             dimension=dimension)
        else:
            flat = np.concatenate([b.data.ravel() for b in blocks])
            counts = np.concatenate([np.full(len(b.data), b.data.shape[1])
                                     for b in blocks])
            offsets = np.concatenate([[0], np.cumsum(counts)])
            result = surface(points, flat, offsets, dimension=dimension)
        _set_attributes(result.polygon_attribute_manager(), cell_data)
    elif top == 1:
        result = curve(points, np.concatenate([b.data for b in blocks]),
                       dimension=dimension)
        _set_attributes(result.edge_attribute_manager(), cell_data)
    else:
        result = point_set(points, dimension=dimension)
    _set_attributes(result.vertex_attribute_manager(),
                    {name: _numeric(values)
                     for name, values in mesh.point_data.items()})
    return result


def model_components(model):
    """Returns the mesh components of a Section or BRep in the order of the
    "component_id" field of ``to_meshio``: corners, lines, surfaces, then
    blocks, each in model order."""
    components = model.corners() + model.lines() + model.surfaces()
    if isinstance(model, platform.BRep):
        components += model.blocks()
    return components


def _points3(points):
    if points.shape[1] == 3:
        return points
    return np.hstack([points, np.zeros((len(points), 1))])


def _cell_blocks(mesh):
    """Returns [(meshio cell type, cells, element indices)] for a mesh; the
    element indices say which element each cell is."""
    if isinstance(mesh, platform.SolidMesh3D):
        if mesh.nb_polyhedra() == 0:
            return []
        tetrahedra = mesh.tetrahedra()
        return [("tetra", tetrahedra, np.arange(len(tetrahedra)))]
    if isinstance(mesh, (platform.SurfaceMesh2D, platform.SurfaceMesh3D)):
        vertices, offsets = mesh.polygons()
        sizes = np.diff(offsets)
        blocks = []
        for size in np.unique(sizes):
            elements = np.nonzero(sizes == size)[0]
            cells = vertices[offsets[elements][:, None] + np.arange(size)]
            blocks.append((_POLYGON_CELL_NAMES.get(int(size), "polygon"),
                           cells, elements))
        return blocks
    if isinstance(mesh, platform.Graph):
        edges = mesh.edges()
        return [("line", edges, np.arange(len(edges)))] if len(edges) else []
    count = mesh.nb_vertices()
    return [("vertex", np.arange(count, dtype=np.uint32).reshape(-1, 1),
             np.arange(count))] if count else []


def _element_attributes(mesh):
    if isinstance(mesh, platform.SolidMesh3D):
        return mesh.polyhedron_attribute_manager()
    if isinstance(mesh, (platform.SurfaceMesh2D, platform.SurfaceMesh3D)):
        return mesh.polygon_attribute_manager()
    if isinstance(mesh, platform.Graph):
        return mesh.edge_attribute_manager()
    return None


def _numeric_attributes(manager):
    values = {}
    for name in manager.attribute_names():
        try:
            array = manager.values(name)
        except TypeError:
            continue
        if isinstance(array, np.ndarray) and array.dtype.kind in "biuf":
            values[name] = array
    return values


def _mesh_to_meshio(mesh):
    blocks = _cell_blocks(mesh)
    manager = _element_attributes(mesh)
    element_values = _numeric_attributes(manager) if manager else {}
    return meshio.Mesh(
        _points3(mesh.points()),
        [(cell_type, cells) for cell_type, cells, _ in blocks],
        point_data=_numeric_attributes(mesh.vertex_attribute_manager()),
        cell_data={name: [values[elements] for _, _, elements in blocks]
                   for name, values in element_values.items()})


def _model_to_meshio(model):
    points = []
    cells = []
    component_ids = []
    offset = 0
    for position, component in enumerate(model_components(model)):
        mesh = component.mesh()
        for cell_type, block, _ in _cell_blocks(mesh):
            cells.append((cell_type, block.astype(np.int64) + offset))
            component_ids.append(np.full(len(block), position, np.int32))
        points.append(_points3(mesh.points()))
        offset += mesh.nb_vertices()
    if not points:
        points = [np.zeros((0, 3))]
    return meshio.Mesh(np.concatenate(points), cells,
                       cell_data={COMPONENT_ID_FIELD: component_ids})


def to_meshio(item):
    """Returns a meshio mesh of a Quarn mesh (with its numeric attributes as
    point and cell data) or of a Section or BRep (one cell block per
    component and the "component_id" cell field)."""
    if isinstance(item, (platform.Section, platform.BRep)):
        return _model_to_meshio(item)
    if isinstance(item, platform.VertexSet):
        return _mesh_to_meshio(item)
    raise TypeError(f"to_meshio takes a Quarn mesh or model, not "
                    f"{type(item).__name__}")
