"""Meshes built from numpy arrays and read back as arrays."""
import numpy as np
import pytest

import quarn
from conftest import cube_arrays, grid_arrays


@pytest.mark.parametrize("dimension", [2, 3])
def test_surface_round_trip_keeps_points_triangles_and_adjacency(dimension):
    points, triangles = grid_arrays(2, 1)
    if dimension == 3:
        points = np.column_stack([points, points[:, 0] * 0.5])
    mesh = quarn.surface(points, triangles)
    assert type(mesh).__name__ == f"TriangulatedSurface{dimension}D"
    np.testing.assert_array_equal(mesh.points(), points)
    assert mesh.triangles().dtype == np.uint32
    np.testing.assert_array_equal(mesh.triangles(), triangles)
    # Triangle 0 (0, 1, 4): edge 0-1 on the border, edge 1-4 shared with
    # triangle 3 (1, 5, 4), edge 4-0 with triangle 2 (0, 4, 3).
    adjacents = mesh.polygon_adjacents().reshape(-1, 3)
    assert adjacents[0].tolist() == [quarn.NO_ID, 3, 2]
    vertices, offsets = mesh.polygons()
    np.testing.assert_array_equal(vertices.reshape(-1, 3), triangles)
    np.testing.assert_array_equal(offsets, np.arange(0, 13, 3))


def test_polygonal_surface_from_offsets_reads_back_mixed_sizes():
    points = [[0, 0], [1, 0], [2, 0], [2, 1], [1, 1], [0, 1]]
    # A quad and two triangles: the quad shares edge 1-4 with the first
    # triangle, which shares edge 2-4 with the second.
    vertices = [0, 1, 4, 5, 1, 2, 4, 2, 3, 4]
    offsets = [0, 4, 7, 10]
    mesh = quarn.surface(points, vertices, offsets)
    assert isinstance(mesh, quarn.PolygonalSurface2D)
    read_vertices, read_offsets = mesh.polygons()
    np.testing.assert_array_equal(read_vertices, vertices)
    np.testing.assert_array_equal(read_offsets, offsets)
    from_lists = quarn.surface(points, [vertices[0:4], vertices[4:7],
                                        vertices[7:10]])
    np.testing.assert_array_equal(from_lists.polygons()[0], vertices)
    assert mesh.polygon_adjacent(0, 1) == 1
    assert mesh.polygon_adjacent(0, 0) is None
    with pytest.raises(ValueError, match="polygon 0 has 4 vertices"):
        mesh.triangles()


def test_edge_list_lookups_and_bulk_pairs(square_surface):
    mesh = square_surface
    mesh.enable_edges()
    edges = mesh.edges()
    assert edges.shape == (mesh.nb_edges(), 2)
    # Every grid edge once: 7 sides and 2 diagonals.
    assert mesh.nb_edges() == 9
    pairs = np.array([[4, 1], [0, 1]])
    found = mesh.edges_from_vertices(pairs)
    for (a, b), edge in zip(pairs, found):
        assert sorted(edges[edge]) == sorted([a, b])
        assert mesh.edge_from_vertices(int(a), int(b)) == edge
    assert mesh.edge_from_vertices(0, 5) is None
    with pytest.raises(ValueError, match=r"pairs\[0\]: no polygon edge"):
        mesh.edges_from_vertices([[0, 5]])


def test_solid_round_trip_with_regions_and_facets():
    points, tetrahedra = cube_arrays()
    regions = np.array([1, 1, 2, 2, 3])
    mesh = quarn.solid(points, tetrahedra, regions)
    np.testing.assert_array_equal(mesh.tetrahedra(), tetrahedra)
    np.testing.assert_array_equal(
        mesh.polyhedron_attribute_manager().values(quarn.REGION_ATTRIBUTE),
        regions)
    adjacents, offsets = mesh.polyhedron_adjacents()
    np.testing.assert_array_equal(offsets, np.arange(0, 21, 4))
    # The central tetrahedron touches the four others, each once.
    central = adjacents[16:20]
    assert sorted(central.tolist()) == [0, 1, 2, 3]
    # Each corner tetrahedron has one inner facet and three on the border.
    for corner in range(4):
        facets = adjacents[4 * corner:4 * corner + 4]
        assert (facets == quarn.NO_ID).sum() == 3
    mesh.enable_facets()
    mesh.enable_edges()
    # 4 inner facets + 12 border triangles (two per cube face).
    assert mesh.nb_facets() == 16
    # 12 cube sides + 6 face diagonals.
    assert mesh.nb_edges() == 18
    inner = mesh.facets_from_vertices([[1, 2, 4], [7, 2, 1]])
    facet_vertices, facet_offsets = mesh.facets()
    for facet, expected in zip(inner, ([1, 2, 4], [1, 2, 7])):
        start, end = facet_offsets[facet], facet_offsets[facet + 1]
        assert sorted(facet_vertices[start:end].tolist()) == expected


def test_polyhedral_solid_takes_tetrahedra_and_other_polyhedra():
    points, tetrahedra = cube_arrays()
    mesh = quarn.PolyhedralSolid3D.create()
    builder = quarn.SolidMeshBuilder3D.create(mesh)
    builder.create_points(points)
    assert builder.create_tetrahedra(tetrahedra[:2]) == 0
    # A square pyramid over the bottom face, apex 7.
    pyramid = builder.create_polyhedron(
        [0, 1, 3, 2, 7], [[0, 3, 2, 1], [0, 1, 4], [1, 2, 4], [2, 3, 4],
                          [3, 0, 4]])
    assert pyramid == 2
    vertices, offsets = mesh.polyhedra()
    assert np.diff(offsets).tolist() == [4, 4, 5]
    np.testing.assert_array_equal(vertices[:8].reshape(2, 4), tetrahedra[:2])
    assert mesh.nb_polyhedron_facets(2) == 5
    with pytest.raises(ValueError, match="polyhedron 2 has 5 vertices"):
        mesh.tetrahedra()


def test_point_sets_and_curves():
    points = np.array([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 2.0, 0.0]])
    cloud = quarn.point_set(points)
    assert isinstance(cloud, quarn.PointSet3D)
    np.testing.assert_array_equal(cloud.points(), points)
    assert cloud.point(2) == (1.0, 2.0, 0.0)
    line = quarn.curve(points, [[0, 1], [1, 2]])
    assert isinstance(line, quarn.EdgedCurve3D)
    np.testing.assert_array_equal(line.edges(), [[0, 1], [1, 2]])
    assert line.edge_length(1) == pytest.approx(2.0)
    assert line.vertices_around_vertex(1) == [0, 2]


def test_builder_deletions_return_old_to_new_tables(square_surface):
    mesh = square_surface
    builder = quarn.SurfaceMeshBuilder2D.create(mesh)
    old2new = builder.delete_polygons([True, False, False, True])
    assert old2new.tolist() == [quarn.NO_ID, 0, 1, quarn.NO_ID]
    assert mesh.nb_polygons() == 2
    # Polygons 1 (1, 2, 5) and 2 (0, 4, 3) remain; vertex 0..5 all used.
    assert builder.delete_isolated_vertices().tolist() == list(range(6))
    builder.create_vertex()
    assert builder.delete_isolated_vertices()[-1] == quarn.NO_ID


def test_clone_is_independent_and_editable(square_surface):
    copy = square_surface.clone()
    assert isinstance(copy, quarn.TriangulatedSurface2D)
    assert copy.id == square_surface.id
    quarn.SurfaceMeshBuilder2D.create(copy).set_point(0, (-1, -1))
    assert square_surface.point(0) == (0.0, 0.0)
    assert copy.point(0) == (-1.0, -1.0)


@pytest.mark.parametrize("values, dtype, shape, type_name", [
    (np.array([True, False, True, True]), np.bool_, (4,), "bool"),
    (np.array([1, -2, 3, 4], dtype=np.int64), np.int32, (4,), "int"),
    (np.array([1, 2, 3, 4], dtype=np.uint32), np.uint32, (4,),
     "unsigned int"),
    (np.array([0.5, 1, 2, 3], dtype=np.float32), np.float32, (4,), "float"),
    (np.array([0.5, np.nan, 2, 3]), np.float64, (4,), "double"),
    (np.arange(8.0).reshape(4, 2), np.float64, (4, 2), "std::array"),
    (np.arange(12.0).reshape(4, 3), np.float64, (4, 3), "std::array"),
])
def test_attribute_values_round_trip(square_surface, values, dtype, shape,
                                     type_name):
    manager = square_surface.polygon_attribute_manager()
    manager.set_values("data", values)
    assert manager.attribute_type("data").startswith(type_name)
    read = manager.values("data")
    assert read.dtype == dtype
    assert read.shape == shape
    np.testing.assert_array_equal(read, values.astype(dtype))
    assert manager.attribute_names() == ["data"]


def test_text_attributes_and_attribute_errors(square_surface):
    manager = square_surface.vertex_attribute_manager()
    names = ["a", "b", "c", "d", "e", "f"]
    manager.set_values("label", np.array(names))
    assert manager.values("label") == names
    with pytest.raises(quarn.InvalidInputError, match='No attribute named "x"'):
        manager.values("x")
    with pytest.raises(ValueError, match=r"one entry per element \(6\)"):
        manager.set_values("short", [1, 2])
    # Same name, another value type: the platform refuses.
    with pytest.raises(quarn.InvalidInputError):
        manager.set_values("label", np.arange(6.0))
    with pytest.raises(ValueError, match="does not fit"):
        manager.set_values("big", np.full(6, 2**40))
    manager.delete_attribute("label")
    assert not manager.attribute_exists("label")


def test_reprs_give_counts(square_surface):
    assert repr(square_surface) == \
        "<TriangulatedSurface2D: 6 vertices, 4 polygons>"
    assert repr(quarn.BRep()) == (
        "<BRep: 0 corners, 0 lines, 0 surfaces, 0 blocks, 0 model "
        "boundaries, 0 collections, 0 unique vertices>")
