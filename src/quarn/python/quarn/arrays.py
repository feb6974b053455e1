"""Meshes built from numpy arrays in one call each.

Every helper checks its arrays before it returns a mesh: coordinates must be
finite, indices integers within range; the errors are TypeError, ValueError
or IndexError naming the array and the position. Points are an (n, 2) or
(n, 3) array; the dimension is its number of columns, or ``dimension`` when
there are no points.
"""

import numpy as np
import quarn_py_platform as platform

# Name of the polyhedron attribute ``solid`` fills from ``regions``.
REGION_ATTRIBUTE = "region"


def _dimension(points, dimension, allowed=(2, 3)):
    choices = " or ".join(map(str, allowed))
    array = np.asarray(points)
    if array.size > 0 or (array.ndim == 2 and array.shape[1] in allowed):
        if array.ndim != 2 or array.shape[1] not in allowed:
            raise ValueError(f"points must be an (n, d) array with d {choices}"
                             f", not of shape {array.shape}")
        if dimension is not None and dimension != array.shape[1]:
            raise ValueError(f"points have {array.shape[1]} coordinates, not "
                             f"dimension {dimension}")
        return array.shape[1]
    if dimension not in allowed:
        raise ValueError(f"dimension must be {choices} when there are no "
                         f"points, not {dimension}")
    return dimension


def _kind(name, dimension):
    return getattr(platform, f"{name}{dimension}D")


def point_set(points, dimension=None):
    """Returns a PointSet2D or PointSet3D of the points."""
    dimension = _dimension(points, dimension)
    mesh = _kind("PointSet", dimension).create()
    _kind("PointSetBuilder", dimension).create(mesh).create_points(points)
    return mesh


def curve(points, edges, dimension=None):
    """Returns an EdgedCurve2D or EdgedCurve3D of the points and the (m, 2)
    array of edges (vertex indices)."""
    dimension = _dimension(points, dimension)
    mesh = _kind("EdgedCurve", dimension).create()
    builder = _kind("EdgedCurveBuilder", dimension).create(mesh)
    builder.create_points(points)
    builder.create_edges(edges)
    return mesh


def surface(points, polygons, offsets=None, dimension=None,
            adjacencies=True):
    """Returns a surface mesh of the points and polygons.

    ``polygons`` is an (m, k) array of vertex indices, one polygon per row,
    a list of vertex lists of any sizes, or, with ``offsets``, a flat array
    cut at the m + 1 offsets (polygon p has the vertices
    polygons[offsets[p]:offsets[p + 1]]). Rows of three give a
    TriangulatedSurface, anything else a PolygonalSurface. With
    ``adjacencies``, the polygons sharing an edge are made adjacent.
    """
    dimension = _dimension(points, dimension)
    if offsets is None and not isinstance(polygons, np.ndarray):
        polygons = list(polygons)
        sizes = [len(polygon) for polygon in polygons]
        if len(set(sizes)) > 1:
            offsets = np.concatenate([[0], np.cumsum(sizes)])
            polygons = np.concatenate([np.asarray(p) for p in polygons])
    if offsets is None and np.ndim(polygons) == 2 \
            and np.shape(polygons)[1] == 3:
        mesh = _kind("TriangulatedSurface", dimension).create()
    else:
        mesh = _kind("PolygonalSurface", dimension).create()
    builder = _kind("SurfaceMeshBuilder", dimension).create(mesh)
    builder.create_points(points)
    builder.create_polygons(polygons, offsets)
    if adjacencies:
        builder.compute_polygon_adjacencies()
    return mesh


def solid(points, tetrahedra, regions=None, adjacencies=True):
    """Returns a TetrahedralSolid3D of the (n, 3) points and (m, 4)
    tetrahedra.

    ``regions``, one number per tetrahedron, becomes the polyhedron
    attribute REGION_ATTRIBUTE (its dtype gives the value type). With
    ``adjacencies``, the tetrahedra sharing a facet are made adjacent.
    """
    _dimension(points, 3, allowed=(3,))
    mesh = platform.TetrahedralSolid3D.create()
    builder = platform.SolidMeshBuilder3D.create(mesh)
    builder.create_points(points)
    builder.create_tetrahedra(tetrahedra)
    if regions is not None:
        mesh.polyhedron_attribute_manager().set_values(
            REGION_ATTRIBUTE, regions)
    if adjacencies:
        builder.compute_polyhedron_adjacencies()
    return mesh
