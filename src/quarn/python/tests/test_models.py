"""Models from Python: components, relationships, unique vertices and
native files."""
import numpy as np
import pytest

import quarn
from conftest import grid_arrays


@pytest.fixture
def section():
    """Two unit squares split along their middle edge 1-4: 2 corners, 3
    lines, 2 surfaces."""
    mesh = quarn.surface(*grid_arrays(2, 1))
    mesh.enable_edges()
    return quarn.convert_surface_elements_into_section(
        mesh, [1, 4], [mesh.edge_from_vertices(1, 4)])


def test_components_and_their_relationships(section):
    corners, lines, surfaces = (section.corners(), section.lines(),
                                section.surfaces())
    assert all(isinstance(c, quarn.Corner2D) for c in corners)
    assert all(isinstance(l, quarn.Line2D) for l in lines)
    assert all(isinstance(s, quarn.Surface2D) for s in surfaces)
    for line in lines:
        # Every line runs between the two corners.
        assert {c.id for c in section.boundaries(line)} == \
            {c.id for c in corners}
        assert section.is_boundary(corners[0], line)
    for surface in surfaces:
        assert len(section.boundaries(surface.id)) == 2
    # The one model boundary holds the two border lines.
    (boundary,) = section.model_boundaries()
    items = section.items(boundary)
    assert len(items) == 2 and all(isinstance(i, quarn.Line2D)
                                   for i in items)
    assert section.collections(items[0])[0].id == boundary.id
    # Lookups by uuid and by ComponentID give the same objects.
    line = lines[0]
    assert section.line(line.id) is line
    assert section.component(line.component_id()) is line
    assert line.component_id() == quarn.ComponentID("Line", line.id)
    assert section.has_line(line.id) and not section.has_surface(line.id)
    with pytest.raises(quarn.InvalidInputError):
        section.component(quarn.ComponentID("Block", line.id))


def test_unique_vertices_tie_component_meshes_together(section):
    assert section.nb_unique_vertices() == 6
    corner = section.corners()[0]
    unique = section.unique_vertex(corner, 0)
    registered = section.component_mesh_vertices(unique)
    types = sorted(component.type for component, _ in registered)
    # A corner of the middle line: on it, two border lines, two surfaces.
    assert types == ["Corner", "Line", "Line", "Line", "Surface", "Surface"]
    for surface in section.surfaces():
        table = section.unique_vertices(surface)
        assert table.dtype == np.uint32
        assert len(table) == surface.mesh().nb_vertices()
        assert (table != quarn.NO_ID).all()
        # The same unique vertex stands for the same place in every mesh.
        points = surface.mesh().points()
        for vertex, unique_vertex in enumerate(table):
            for component, mesh_vertex in \
                    section.component_mesh_vertices(int(unique_vertex)):
                other = section.component(component).mesh()
                assert other.point(mesh_vertex) == tuple(points[vertex])


def test_native_files_round_trip(section, tmp_path):
    path = tmp_path / "model.oq_sctn"
    quarn.save_section(section, path)
    loaded = quarn.load_section(str(path))
    assert repr(loaded) == repr(section)
    assert [c.id for c in loaded.lines()] == [c.id for c in section.lines()]
    for original, copy in zip(section.surfaces(), loaded.surfaces()):
        np.testing.assert_array_equal(copy.mesh().points(),
                                      original.mesh().points())
        np.testing.assert_array_equal(copy.mesh().triangles(),
                                      original.mesh().triangles())
    path.write_bytes(b"not a model")
    with pytest.raises(quarn.InvalidInputError) as caught:
        quarn.load_section(path)
    assert str(path) in str(caught.value)

    brep_path = tmp_path / "empty.oq_brep"
    quarn.save_brep(quarn.BRep(), brep_path)
    assert quarn.load_brep(brep_path).nb_blocks() == 0


def test_component_reprs_name_type_and_uuid(section):
    line = section.lines()[0]
    assert repr(line) == f"<Line2D {line.id}>"
    assert line.name is None and line.is_active()
    assert line.component_type() == "Line"


def test_topology_check_is_bound_for_both_models(section):
    # A sound Section, whatever the tolerance; a sound BRep of two boxes'
    # faces; each violation would come with its kind, component and message.
    assert quarn.check_topology(section) == []
    assert quarn.check_topology(section, 1e-3) == []
    points = np.array([[x, y, z] for x in (0, 1) for y in (0, 1)
                       for z in (0, 1)], dtype=np.float64)
    quads = [[0, 2, 6, 4], [1, 5, 7, 3], [0, 4, 5, 1], [2, 3, 7, 6],
             [0, 1, 3, 2], [4, 6, 7, 5]]
    faces = [quarn.surface(points, [[q[0], q[1], q[2]], [q[0], q[2], q[3]]])
             for q in quads]
    brep = quarn.convert_meshes_into_brep([], [], faces)
    assert brep.nb_blocks() == 1
    assert quarn.check_topology(brep) == []
    assert quarn.TopologyViolation.__doc__.startswith("What check_topology")
