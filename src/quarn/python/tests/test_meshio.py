"""meshio conversion both ways, through files meshio writes and reads."""
import meshio
import numpy as np
import pytest

import quarn
from conftest import cube_arrays, grid_arrays


def test_stl_surface_comes_in_and_goes_out(tmp_path):
    points, triangles = grid_arrays(3, 2)
    points = np.column_stack([points, np.sin(points[:, 0])])
    path = tmp_path / "surface.stl"
    meshio.write(path, meshio.Mesh(points, [("triangle", triangles)]))

    mesh = quarn.from_meshio(meshio.read(path))
    assert isinstance(mesh, quarn.TriangulatedSurface3D)
    assert (mesh.nb_vertices(), mesh.nb_polygons()) == (12, 12)
    # Adjacency is computed on the way in: 13 interior edges, each seen
    # from both sides.
    assert (mesh.polygon_adjacents() != quarn.NO_ID).sum() == 2 * 13

    back = quarn.to_meshio(mesh)
    assert back.points.shape == (12, 3)
    np.testing.assert_array_equal(back.cells_dict["triangle"],
                                  mesh.triangles())


def test_converted_section_written_as_vtu_reads_back_with_same_counts(
        tmp_path):
    points, triangles = grid_arrays(4, 3)
    region = (points[triangles].mean(axis=1)[:, 0] > 2).astype(np.int32)
    source = tmp_path / "input.vtu"
    meshio.write(source, meshio.Mesh(np.column_stack(
        [points, np.zeros(len(points))]), [("triangle", triangles)],
        cell_data={"region": [region]}))

    mesh = quarn.from_meshio(meshio.read(source), dimension=2)
    assert isinstance(mesh, quarn.TriangulatedSurface2D)
    np.testing.assert_array_equal(
        mesh.polygon_attribute_manager().values("region"), region)
    mesh.enable_edges()
    middle = mesh.edges_from_vertices([[2, 7], [7, 12], [12, 17]])
    section = quarn.convert_surface_elements_into_section(mesh, [], middle)

    written = tmp_path / "section.vtu"
    meshio.write(written, quarn.to_meshio(section))
    result = meshio.read(written)
    components = quarn.model_components(section)
    ids = np.concatenate(result.cell_data[quarn.meshio_conversion
                                          .COMPONENT_ID_FIELD])
    for position, component in enumerate(components):
        mesh = component.mesh()
        expected = (mesh.nb_polygons() if isinstance(component,
                                                     quarn.Surface2D)
                    else mesh.nb_edges() if isinstance(component,
                                                       quarn.Line2D)
                    else mesh.nb_vertices())
        assert (ids == position).sum() == expected
    assert len(result.points) == sum(c.mesh().nb_vertices()
                                     for c in components)
    assert sum(len(block.data) for block in result.cells) == len(ids)


def test_tetrahedra_with_cell_data_and_mixed_polygons():
    points, tetrahedra = cube_arrays()
    volume = meshio.Mesh(points, [("tetra", tetrahedra[:2]),
                                  ("tetra", tetrahedra[2:])],
                         point_data={"height": points[:, 2]},
                         cell_data={"region": [[1, 1], [2, 2, 3]]})
    solid = quarn.from_meshio(volume)
    assert isinstance(solid, quarn.TetrahedralSolid3D)
    np.testing.assert_array_equal(solid.tetrahedra(), tetrahedra)
    back = quarn.to_meshio(solid)
    np.testing.assert_array_equal(back.cell_data["region"][0], [1, 1, 2, 2, 3])
    np.testing.assert_array_equal(back.point_data["height"], points[:, 2])

    # A quad, then a triangle, then a quad: written grouped by size, the
    # polygon attribute follows its polygons.
    flat = quarn.surface([[0, 0], [1, 0], [2, 0], [3, 0], [3, 1], [2, 1],
                          [1, 1], [0, 1]],
                         [0, 1, 6, 7, 1, 2, 6, 2, 3, 4, 5], [0, 4, 7, 11])
    flat.polygon_attribute_manager().set_values("tag", [10.0, 20.0, 30.0])
    mixed = quarn.to_meshio(flat)
    assert [block.type for block in mixed.cells] == ["triangle", "quad"]
    assert [list(values) for values in mixed.cell_data["tag"]] == \
        [[20.0], [10.0, 30.0]]
    again = quarn.from_meshio(mixed)
    assert isinstance(again, quarn.PolygonalSurface3D)
    assert again.nb_polygons() == 3


def test_unsupported_meshio_content_is_refused():
    points, _ = cube_arrays()
    with pytest.raises(ValueError, match="only tetrahedra"):
        quarn.from_meshio(meshio.Mesh(points, [("hexahedron", [range(8)])]))
    with pytest.raises(ValueError, match="not zero"):
        quarn.from_meshio(meshio.Mesh(points, [("vertex", [[0], [7]])]),
                          dimension=2)
    with pytest.raises(TypeError, match="Quarn mesh or model"):
        quarn.to_meshio(points)
