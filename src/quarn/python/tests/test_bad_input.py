"""Bad arrays, bad indices and object lifetimes: clear Python errors, never
a crash, and nothing built from a refused array."""
import gc

import numpy as np
import pytest

import quarn
import quarn_conversion_py_model as conversion
from conftest import grid_arrays

POINTS, TRIANGLES = grid_arrays(2, 1)


@pytest.mark.parametrize("points, triangles, error, message", [
    (POINTS, TRIANGLES.astype(np.float64), TypeError,
     "polygons must hold integers, not float64"),
    (POINTS, TRIANGLES.astype(bool), TypeError, "must hold integers"),
    (POINTS, TRIANGLES[:, :2], ValueError,
     "polygons of 2 vertices cannot be created"),
    (POINTS, TRIANGLES.ravel(), ValueError,
     r"polygons must have shape \(n, 3\), not \(12,\)"),
    (POINTS, TRIANGLES - 1, ValueError,
     r"polygons\[0, 0\] = -1 is negative"),
    (POINTS, TRIANGLES + 2, IndexError,
     r"polygons\[0, 2\] = 6 is out of range: there are 6 vertices"),
    (POINTS.astype(str), TRIANGLES, TypeError, "real coordinates"),
    (POINTS[:, :1], TRIANGLES, ValueError, "points must be an"),
    (np.where(np.arange(12).reshape(6, 2) == 7, np.nan, POINTS), TRIANGLES,
     ValueError, r"points\[3\] has a non-finite coordinate"),
    (np.where(np.arange(12).reshape(6, 2) == 0, np.inf, POINTS), TRIANGLES,
     ValueError, r"points\[0\] has a non-finite"),
    ("not an array", TRIANGLES, ValueError, "points must be an"),
])
def test_bad_arrays_are_refused_with_the_position(points, triangles, error,
                                                  message):
    with pytest.raises(error, match=message):
        quarn.surface(points, triangles)


def test_refused_bulk_edits_leave_the_mesh_unchanged(square_surface):
    mesh = square_surface
    builder = quarn.SurfaceMeshBuilder2D.create(mesh)
    before = (mesh.points().copy(), mesh.triangles().copy())
    for bad_call in (
            lambda: builder.create_triangles([[0, 1, 2], [0, 1, 99]]),
            lambda: builder.create_points([[0, 0], [np.nan, 1]]),
            lambda: builder.create_polygons([0, 1, 2, 3, 4], [0, 3, 5]),
            lambda: builder.create_polygons([[0, 1, 2, 3]]),
            lambda: builder.delete_polygons([True])):
        with pytest.raises((ValueError, IndexError)):
            bad_call()
    np.testing.assert_array_equal(mesh.points(), before[0])
    np.testing.assert_array_equal(mesh.triangles(), before[1])

    solid = quarn.TetrahedralSolid3D.create()
    solid_builder = quarn.SolidMeshBuilder3D.create(solid)
    solid_builder.create_points(np.eye(4, 3))
    with pytest.raises(ValueError, match=r"tetrahedra\[1\] repeats vertex 2"):
        solid_builder.create_tetrahedra([[0, 1, 2, 3], [0, 2, 2, 3]])
    assert solid.nb_polyhedra() == 0


def test_accepted_conversions_of_dtype_and_layout():
    # Non-contiguous, big-endian, int32 and list inputs read the same.
    wide = np.zeros((4, 6), dtype=np.int64)
    wide[:, ::2] = TRIANGLES
    for triangles in (wide[:, ::2], TRIANGLES.astype(">i4"),
                      TRIANGLES.astype(np.int32), TRIANGLES.tolist(),
                      TRIANGLES.astype(np.uint32)):
        mesh = quarn.surface(POINTS.astype(np.float32), triangles)
        np.testing.assert_array_equal(mesh.triangles(), TRIANGLES)
    np.testing.assert_array_equal(
        quarn.surface(POINTS.T.copy().T, TRIANGLES).points(), POINTS)


def test_empty_arrays_give_empty_meshes():
    mesh = quarn.surface(np.empty((0, 3)), np.empty((0, 3), dtype=int))
    assert (mesh.nb_vertices(), mesh.nb_polygons()) == (0, 0)
    assert mesh.triangles().shape == (0, 3)
    assert mesh.points().shape == (0, 3)
    assert quarn.point_set([], dimension=2).nb_vertices() == 0
    assert quarn.curve([], [], dimension=3).nb_edges() == 0
    with pytest.raises(ValueError, match="dimension must be 2 or 3"):
        quarn.point_set([])


def test_platform_errors_carry_kind_library_and_message(square_surface):
    with pytest.raises(quarn.InvalidInputError) as caught:
        square_surface.point(17)
    error = caught.value
    assert isinstance(error, quarn.QuarnError)
    assert isinstance(error, ValueError)
    assert error.kind == 0
    assert (error.project, error.library) == ("OpenQuarn", "Mesh")
    assert error.point is None
    assert error.message.startswith("[")
    assert str(error) == error.message
    with pytest.raises(quarn.InvalidInputError):
        quarn.load_section("/nonexistent/folder/model.oq_sctn")
    with pytest.raises(quarn.InvalidInputError):
        quarn.BRep().corner("not-a-uuid")


def test_conversion_errors_reach_python_as_quarn_errors(square_surface):
    with pytest.raises(quarn.InvalidInputError) as caught:
        conversion.convert_surface_elements_into_section(
            square_surface, [99], [])
    assert (caught.value.project, caught.value.library) == \
        ("QuarnConversion", "Model")
    with pytest.raises(ValueError, match="negative"):
        conversion.convert_surface_elements_into_section(
            square_surface, [-1], [])
    with pytest.raises(TypeError):
        conversion.convert_surface_elements_into_section(
            square_surface, [0.5], [])
    with pytest.raises(TypeError):
        conversion.convert_surface_elements_into_section(
            quarn.point_set([[0, 0]]), [], [])


def test_meshes_and_components_keep_their_model_alive(square_surface):
    section = conversion.convert_surface_elements_into_section(
        square_surface, [], [])
    line = section.lines()[0]
    mesh = section.surfaces()[0].mesh()
    attributes = mesh.polygon_attribute_manager()
    del section
    gc.collect()
    assert line.mesh().nb_edges() == 6
    assert mesh.nb_polygons() == 4
    assert attributes.nb_elements() == 4


def test_builders_keep_their_mesh_alive_and_models_stay_read_only(
        square_surface):
    builder = quarn.SurfaceMeshBuilder2D.create(quarn.surface(POINTS,
                                                              TRIANGLES))
    gc.collect()
    assert builder.create_point((5, 5)) == 6

    section = conversion.convert_surface_elements_into_section(
        square_surface, [], [])
    component_mesh = section.surfaces()[0].mesh()
    with pytest.raises(ValueError, match="read-only from Python"):
        quarn.SurfaceMeshBuilder2D.create(component_mesh)
    editable = component_mesh.clone()
    quarn.SurfaceMeshBuilder2D.create(editable).create_point((9, 9))
    assert editable.nb_vertices() == component_mesh.nb_vertices() + 1
    with pytest.raises(TypeError, match="expected a SurfaceMesh3D"):
        quarn.SurfaceMeshBuilder3D.create(square_surface)
