list(APPEND CONVERSION_SOURCES
    topology/added_components_deactivation.cpp
    topology/component_mappings.cpp
    topology/corners_lines_correction.cpp
    topology/corners_split.cpp
    topology/initial_components.cpp
    topology/isolated_vertices.cpp
    topology/line_edges_cleaning.cpp
    topology/mesh_mappings.cpp
    topology/model_builder_from_unique_vertices.cpp
    topology/non_manifold_edges_split.cpp
    topology/surfaces_repair.cpp
    topology/unique_vertices_checks.cpp
    topology/unique_vertices_placement.cpp
)
list(APPEND CONVERSION_TESTS
    topology/component_mappings_test.cpp
    topology/corners_split_test.cpp
    topology/line_edges_cleaning_test.cpp
    topology/mesh_mappings_test.cpp
    topology/model_builder_from_unique_vertices_test.cpp
    topology/surfaces_repair_test.cpp
    topology/unique_vertices_checks_test.cpp
    topology/unique_vertices_placement_test.cpp
)
