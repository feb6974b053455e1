list(APPEND CONVERSION_SOURCES
    topology/detail/added_components_deactivation.cpp
    topology/detail/component_mappings.cpp
    topology/detail/corners_split.cpp
    topology/detail/isolated_vertices.cpp
    topology/detail/line_edges_cleaning.cpp
    topology/detail/mesh_mappings.cpp
    topology/detail/non_manifold_edges_split.cpp
    topology/detail/surfaces_repair.cpp
    topology/detail/unique_vertices_checks.cpp
    topology/detail/unique_vertices_placement.cpp
    topology/model_builder_from_unique_vertices.cpp
)
list(APPEND CONVERSION_TESTS
    topology/detail/component_mappings_test.cpp
    topology/detail/corners_split_test.cpp
    topology/detail/line_edges_cleaning_test.cpp
    topology/detail/mesh_mappings_test.cpp
    topology/detail/surfaces_repair_test.cpp
    topology/detail/unique_vertices_checks_test.cpp
    topology/detail/unique_vertices_placement_test.cpp
    topology/model_builder_from_unique_vertices_test.cpp
)
