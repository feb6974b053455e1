"""The conversion module quarn_conversion_py_model, function by function."""
import gc

import numpy as np
import pytest

import quarn
import quarn_conversion_py_model as conversion
from conftest import grid_arrays


def point_pairs(points, edges):
    """Returns the set of edges as sorted pairs of point tuples."""
    return {tuple(sorted((tuple(points[a]), tuple(points[b]))))
            for a, b in edges}


def border_pairs(mesh):
    vertices, offsets = mesh.polygons()
    adjacents = mesh.polygon_adjacents()
    pairs = []
    for polygon in range(mesh.nb_polygons()):
        ring = vertices[offsets[polygon]:offsets[polygon + 1]]
        for local, vertex in enumerate(ring):
            if adjacents[offsets[polygon] + local] == quarn.NO_ID:
                pairs.append((vertex, ring[(local + 1) % len(ring)]))
    return point_pairs(mesh.points(), pairs)


def test_module_frame():
    assert conversion.__doc__ == "Quarn-Conversion Python binding for model"
    assert conversion.QuarnConversionModelLibrary.initialize() is None
    conversion.QuarnConversionModelLibrary.initialize()
    with pytest.raises(TypeError):
        conversion.QuarnConversionModelLibrary()


def test_border_alone_gives_lines_along_the_border():
    mesh = quarn.surface(*grid_arrays(3, 2))
    expected = border_pairs(mesh)
    section = conversion.convert_surface_elements_into_section(mesh, [], [])
    assert isinstance(section, quarn.Section)
    assert section.nb_surfaces() == 1
    line_pairs = set()
    for line in section.lines():
        curve = line.mesh()
        line_pairs |= point_pairs(curve.points(), curve.edges())
    assert line_pairs == expected
    surface = section.surfaces()[0]
    assert {line.id for line in section.boundaries(surface)} == \
        {line.id for line in section.lines()}


@pytest.mark.parametrize("as_sequence", [
    list, tuple, np.asarray, lambda v: np.asarray(v, dtype=np.uint32),
    lambda v: np.asarray(v, dtype=np.int32)])
def test_listed_elements_split_the_surface_and_change_the_mesh(as_sequence):
    # Two unit squares side by side; the middle edge 1-4 is a line and its
    # ends are corners.
    mesh = quarn.surface(*grid_arrays(2, 1))
    mesh.enable_edges()
    middle = mesh.edge_from_vertices(1, 4)
    section = conversion.convert_surface_elements_into_section(
        mesh, as_sequence([1, 4]), as_sequence([middle]))
    assert (section.nb_corners(), section.nb_lines(),
            section.nb_surfaces()) == (2, 3, 2)
    corner_points = sorted(corner.mesh().point(0)
                           for corner in section.corners())
    assert corner_points == [(1.0, 0.0), (1.0, 1.0)]
    middle_line = [line for line in section.lines()
                   if len(section.incidences(line)) == 2]
    assert len(middle_line) == 1
    # The mesh was passed by reference: the adjacency across the listed
    # edge is cut (triangle 0 = (0, 1, 4) has edge 1-4 as its edge 1).
    assert mesh.polygon_adjacent(0, 1) is None


def test_functions_take_positional_arguments_only():
    mesh = quarn.surface(*grid_arrays(1, 1))
    with pytest.raises(TypeError):
        conversion.convert_surface_elements_into_section(
            mesh, corner_vertices=[], line_edges=[])
    with pytest.raises(TypeError):
        conversion.convert_surface_elements_into_section(mesh, [])
    assert conversion.convert_surface_elements_into_section(
        mesh, [], []).nb_lines() == 1


def test_every_conversion_is_exported_by_the_package():
    functions = [name for name in dir(conversion)
                 if not name.startswith("_")
                 and name != "QuarnConversionModelLibrary"]
    assert "convert_surface_elements_into_section" in functions
    for name in functions:
        assert getattr(quarn, name) is getattr(conversion, name)


def square(corners):
    """A triangulated square of four corners given in turn around it."""
    return quarn.surface(np.asarray(corners, dtype=np.float64),
                         [[0, 1, 2], [0, 2, 3]])


def test_separate_squares_become_a_section_joined_along_their_edge():
    left = square([[0, 0], [1, 0], [1, 1], [0, 1]])
    right = square([[1, 0], [2, 0], [2, 1], [1, 1]])
    section = conversion.convert_meshes_into_section([], (), [left, right])
    assert (section.nb_corners(), section.nb_lines(),
            section.nb_surfaces()) == (2, 3, 2)
    assert sorted(c.mesh().point(0) for c in section.corners()) == \
        [(1.0, 0.0), (1.0, 1.0)]
    shared = [line for line in section.lines()
              if len(section.incidences(line)) == 2]
    assert len(shared) == 1
    assert sorted(map(tuple, shared[0].mesh().points())) == \
        [(1.0, 0.0), (1.0, 1.0)]
    # The inputs are read, not changed.
    assert not left.are_edges_enabled() and left.nb_vertices() == 4
    with pytest.raises(TypeError):
        conversion.convert_meshes_into_section(
            point_sets=[], curves=[], surfaces=[left])
    with pytest.raises(TypeError):
        conversion.convert_meshes_into_section([], [], [quarn.surface(
            np.zeros((3, 3)), [[0, 1, 2]])])
    with pytest.raises(quarn.InvalidInputError, match="No unique vertices"):
        conversion.convert_meshes_into_section([], [], [])


def test_a_fourth_argument_sets_the_joining_tolerance():
    # A gap of 1e-4 along the shared edge: far more than a millionth of
    # the size, so the squares stay apart unless the caller says.
    left = square([[0, 0], [1, 0], [1, 1], [0, 1]])
    right = square([[1 + 1e-4, 0], [2, 0], [2, 1], [1 + 1e-4, 1]])
    for arguments, (unique, lines) in (((), (8, 2)), ((1e-3,), (6, 3)),
                                       ((0.0,), (8, 2))):
        section = conversion.convert_meshes_into_section(
            [], [], [left, right], *arguments)
        assert (section.nb_unique_vertices(), section.nb_lines()) == \
            (unique, lines), arguments
        assert quarn.check_topology(section) == []
    with pytest.raises(quarn.InvalidInputError, match="tolerance"):
        conversion.convert_meshes_into_section([], [], [left], -1.0)


def test_mappings_tell_where_each_input_vertex_and_polygon_went():
    left = square([[0, 0], [1, 0], [1, 1], [0, 1]])
    # Polygon 2 of the right mesh has two corners closer than the
    # tolerance: the conversion deletes it, and says so with -1.
    right_points = np.array([[1, 0], [2, 0], [2, 1], [1, 1], [2, 1 + 1e-9]])
    right = quarn.surface(right_points, [[0, 1, 2], [0, 2, 3], [1, 2, 4]])
    section, mappings = conversion.convert_meshes_into_section_with_mappings(
        [], [], [left, right])
    assert section.nb_surfaces() == 2
    assert [m["kind"] for m in mappings] == ["Surface", "Surface"]
    assert [m["mesh"] for m in mappings] == [left.id, right.id]
    surfaces = section.surfaces()
    for mesh, mapping in zip((left, right), mappings):
        assert mapping["components"] == [s.id for s in surfaces]
        kept = mapping["element_component"] >= 0
        # Every kept polygon of one input mesh went to one surface, whose
        # polygon there has the input polygon's points.
        assert len(set(mapping["element_component"][kept])) == 1
        vertices, offsets = mesh.polygons()
        for polygon in np.flatnonzero(kept):
            surface = surfaces[mapping["element_component"][polygon]]
            out_vertices, out_offsets = surface.mesh().polygons()
            index = mapping["element_index"][polygon]
            out = out_vertices[out_offsets[index]:out_offsets[index + 1]]
            ring = vertices[offsets[polygon]:offsets[polygon + 1]]
            assert sorted(map(tuple, surface.mesh().points()[out])) == \
                sorted(map(tuple, mesh.points()[ring]))
        for vertex, (component, index) in enumerate(zip(
                mapping["vertex_component"], mapping["vertex_index"])):
            if component < 0:
                continue
            assert np.allclose(surfaces[component].mesh().point(index),
                               mesh.point(vertex), atol=1e-6)
    assert list(mappings[1]["element_component"])[2] == -1
    assert list(mappings[1]["element_index"])[2] == -1
    assert list(mappings[0]["element_component"]) == [0, 0] or \
        list(mappings[0]["element_component"]) == [1, 1]
    # Points shared by the two squares are one unique vertex.
    assert mappings[0]["unique_vertex"][1] == mappings[1]["unique_vertex"][0]
    assert mappings[0]["unique_vertex"][2] == mappings[1]["unique_vertex"][3]
    assert mappings[0]["unique_vertex"].dtype == np.int64
    # The tolerance is a fourth argument, as for the plain conversion.
    brep, (cube,) = conversion.convert_meshes_into_brep_with_mappings(
        [], [], [cube_soup()], 1e-3)
    assert brep.nb_blocks() == 1
    assert list(cube["element_component"]) == [0] * 12


def test_six_faces_of_a_cube_become_a_brep_with_one_block():
    cube = np.array([[x, y, z] for z in (0, 1) for y in (0, 1)
                     for x in (0, 1)], dtype=np.float64)
    # Vertex x + 2 y + 4 z; each face turns outwards.
    faces = [[0, 2, 3, 1], [4, 5, 7, 6], [0, 1, 5, 4], [2, 6, 7, 3],
             [0, 4, 6, 2], [1, 3, 7, 5]]
    surfaces = [square(cube[face]) for face in faces]
    brep = conversion.convert_meshes_into_brep([], [], surfaces)
    assert isinstance(brep, quarn.BRep)
    assert (brep.nb_corners(), brep.nb_lines(), brep.nb_surfaces(),
            brep.nb_blocks(), brep.nb_model_boundaries()) == (8, 12, 6, 1, 1)
    (block,) = brep.blocks()
    assert isinstance(block, quarn.Block3D)
    assert {s.id for s in brep.boundaries(block)} == \
        {s.id for s in brep.surfaces()}
    for line in brep.lines():
        assert len(brep.boundaries(line)) == 2
        assert len(brep.incidences(line)) == 2
    # Every component with a mesh element reaches meshio.
    exported = quarn.to_meshio(brep)
    meshed = [position for position, component
              in enumerate(quarn.model_components(brep))
              if component.mesh().nb_vertices() > 0]
    assert len(meshed) >= 8 + 12 + 6
    np.testing.assert_array_equal(
        np.unique(np.concatenate(exported.cell_data["component_id"])),
        meshed)


def cube_soup():
    """The closed surface of the unit cube: 12 triangles facing out."""
    points = np.array([[x, y, z] for z in (0, 1) for y in (0, 1)
                       for x in (0, 1)], dtype=np.float64)
    faces = [[0, 2, 3, 1], [4, 5, 7, 6], [0, 1, 5, 4], [2, 6, 7, 3],
             [0, 4, 6, 2], [1, 3, 7, 5]]
    triangles = [[a, b, c] for a, b, c, _ in faces] + \
        [[a, c, d] for a, _, c, d in faces]
    return quarn.surface(points, triangles)


def brep_counts(brep):
    return (brep.nb_corners(), brep.nb_lines(), brep.nb_surfaces(),
            brep.nb_blocks())


def test_brep_sharp_features_change_the_model_in_place():
    brep = conversion.convert_meshes_into_brep([], [], [cube_soup()])
    assert brep_counts(brep) == (0, 0, 1, 1)
    (block,) = brep.blocks()
    (surface,) = brep.surfaces()
    mesh = surface.mesh()
    manager = mesh.polygon_attribute_manager()

    changed = conversion.add_brep_sharp_features(brep, 100.0)
    # Changed in place: the result is the argument, which a caller who
    # drops the result still holds.
    assert changed is brep
    assert brep_counts(brep) == (8, 12, 6, 1)
    for collections in (brep.corner_collections(),
                        brep.line_collections()):
        assert [c.name for c in collections] == ["sharp_collection"]
    assert block.id == brep.blocks()[0].id
    assert block.is_active()
    # The surface was cut into the six faces and freed: what stood for it
    # refuses every use instead of reading freed memory.
    for gone in (surface, mesh, manager):
        assert not isinstance(gone, (quarn.Component3D, quarn.SurfaceMesh3D,
                                     quarn.AttributeManager))
        assert "detached" in repr(gone)
        with pytest.raises(ReferenceError, match="in-place operation"):
            gone.id
    with pytest.raises(ReferenceError):
        mesh.nb_vertices()
    with pytest.raises(ReferenceError):
        manager.attribute_names()

    with pytest.raises(TypeError):
        conversion.add_brep_sharp_features(model=changed, angle=100.0)
    with pytest.raises(TypeError):
        conversion.add_brep_sharp_features(changed, angle=100.0)
    with pytest.raises(quarn.InvalidInputError, match="angle"):
        conversion.add_brep_sharp_features(changed, float("nan"))
    with pytest.raises(quarn.InvalidInputError, match="No unique vertices"):
        conversion.add_brep_sharp_features(quarn.BRep(), 100.0)
    # The block fetched before the call lives as long as the model.
    del changed
    gc.collect()
    assert block.is_active()
    assert len(block.mesh().points()) == block.mesh().nb_vertices()


def test_section_sharp_features_cut_the_line_at_its_turn():
    turn = quarn.curve(np.array([[0, 0], [1, 0], [1, 1]], dtype=np.float64),
                       [[0, 1], [1, 2]])
    section = conversion.convert_meshes_into_section([], [turn], [])
    (line,) = section.lines()
    line_mesh = line.mesh()
    changed = conversion.add_section_sharp_features(section, 100.0)
    assert (changed.nb_corners(), changed.nb_lines()) == (3, 2)
    (collection,) = changed.corner_collections()
    assert collection.name == "sharp_collection"
    assert [c.mesh().point(0) for c in changed.items(collection)] == \
        [(1.0, 0.0)]
    assert changed is section
    with pytest.raises(ReferenceError):
        line.mesh()
    with pytest.raises(ReferenceError):
        line_mesh.nb_edges()
    with pytest.raises(TypeError):
        conversion.add_section_sharp_features(changed, angle=100.0)

    # With mappings: per corner then line the model had, where its
    # vertices and edges went; the two edges of the cut line part ways.
    again = conversion.convert_meshes_into_section([], [turn], [])
    (line_id,) = [line.id for line in again.lines()]
    result, mappings = conversion.add_section_sharp_features_with_mappings(
        again, 100.0)
    assert result is again
    assert [m["kind"] for m in mappings] == ["Corner", "Corner", "Line"]
    (edges,) = [m for m in mappings if m["mesh"] == line_id]
    assert edges["components"] == [line.id for line in again.lines()]
    first, second = edges["element_component"]
    assert first != second and min(first, second) >= 0
    assert list(edges["element_index"]) == [0, 0]
