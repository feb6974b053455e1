"""The conversions of one mesh with element lists or region attributes:
solids into BReps, surfaces with regions into Sections, border curves."""
import numpy as np
import pytest

import quarn
import quarn_conversion_py_model as conversion
from conftest import cube_arrays, grid_arrays

CENTRAL = 4  # the central tetrahedron of cube_arrays


def test_solid_without_lists_is_one_block_in_one_surface():
    solid = quarn.solid(*cube_arrays())
    brep = conversion.convert_solid_elements_into_brep(solid, [], [], [])
    assert (brep.nb_blocks(), brep.nb_surfaces(), brep.nb_lines()) == (1, 1, 0)


def test_region_facets_cut_the_solid_into_blocks():
    points, tetrahedra = cube_arrays()
    regions = np.ones(len(tetrahedra), dtype=np.int32)
    regions[CENTRAL] = 2
    solid = quarn.solid(points, tetrahedra, regions)
    facets = conversion.surface_facets_from_attribute(
        solid, quarn.REGION_ATTRIBUTE)
    # The central tetrahedron meets each corner one on a facet.
    assert len(facets) == 4 and len(set(facets)) == 4
    brep = conversion.convert_solid_elements_into_brep(solid, [], [], facets)
    # The corner tetrahedra touch each other through the central one only.
    assert brep.nb_blocks() == 5
    # With mappings: each tetrahedron is the first polyhedron of its own
    # block, and every point has its unique vertex.
    brep, mapping = conversion.convert_solid_elements_into_brep_with_mappings(
        solid, [], [], facets)
    assert mapping["components"] == [block.id for block in brep.blocks()]
    assert sorted(mapping["element_component"]) == list(range(5))
    assert list(mapping["element_index"]) == [0] * 5
    central = brep.blocks()[mapping["element_component"][CENTRAL]]
    assert central.mesh().nb_polyhedra() == 1
    assert sorted(mapping["unique_vertex"]) == list(range(len(points)))
    with pytest.raises(quarn.QuarnError, match="Attribute not found"):
        conversion.surface_facets_from_attribute(solid, "no such name")


def test_surface_elements_mappings_give_each_polygon_its_surface():
    # Two unit squares side by side; the middle edge 1-4 is a line.
    mesh = quarn.surface(*grid_arrays(2, 1))
    mesh.enable_edges()
    middle = mesh.edge_from_vertices(1, 4)
    section, mapping = \
        conversion.convert_surface_elements_into_section_with_mappings(
            mesh, [1, 4], [middle])
    assert section.nb_surfaces() == 2
    assert mapping["components"] == [s.id for s in section.surfaces()]
    # Triangles 0 and 2 lie in the left square, 1 and 3 in the right one.
    component = mapping["element_component"]
    assert component[0] == component[2] != component[1] == component[3]
    assert sorted(mapping["unique_vertex"]) == list(range(6))


def test_region_attribute_gives_one_surface_per_region():
    mesh = quarn.surface(*grid_arrays(2, 1))
    # Triangles 0 and 2 lie in the left square, 1 and 3 in the right one.
    regions = np.array([1., 2., 1., 2.])
    mesh.polygon_attribute_manager().set_values("region", regions)
    section = conversion.convert_surface_into_section_from_attribute(
        mesh, "region")
    assert section.nb_surfaces() == 2
    with pytest.raises(TypeError):
        conversion.convert_surface_into_section_from_attribute(
            mesh, attribute_name="region")


@pytest.mark.parametrize("dimension", [2, 3])
def test_border_curve_follows_the_border(dimension):
    points, triangles = grid_arrays(2, 1)
    if dimension == 3:
        points = np.column_stack([points, np.zeros(len(points))])
    mesh = quarn.surface(points, triangles)
    curve = getattr(conversion, f"curve_from_surface_borders{dimension}d")(
        mesh)
    # Six unit edges around the 2 x 1 rectangle, on its six vertices.
    assert (curve.nb_vertices(), curve.nb_edges()) == (6, 6)


def test_keyword_arguments_are_refused():
    solid = quarn.solid(*cube_arrays())
    surface = quarn.surface(*grid_arrays(1, 1))
    for call in (
            lambda: conversion.convert_solid_elements_into_brep(
                solid, corner_vertices=[], line_edges=[], surface_facets=[]),
            lambda: conversion.surface_facets_from_attribute(
                solid, attribute_name=quarn.REGION_ATTRIBUTE),
            lambda: conversion.curve_from_surface_borders2d(surface=surface)):
        with pytest.raises(TypeError):
            call()
