list(APPEND CONVERSION_SOURCES
    identification/component_mapping_keys.cpp
    identification/corners_lines_identifier.cpp
    identification/detail/corner_merging.cpp
    identification/detail/duplicated_lines.cpp
    identification/detail/identifier_bookkeeping.cpp
    identification/detail/line_closing.cpp
    identification/detail/line_merging.cpp
    identification/detail/line_pieces.cpp
    identification/detail/line_splitting.cpp
    identification/detail/wireframe_filling.cpp
    identification/find_duplicated_components.cpp
    identification/map_old_to_new_mesh.cpp
    identification/model_boundaries_update.cpp
    identification/transfer_metadata.cpp
    identification/transfer_relationships.cpp
    identification/unique_edges_inventory.cpp
)
list(APPEND CONVERSION_TESTS
    identification/corners_lines_identifier_lines_test.cpp
    identification/corners_lines_identifier_test.cpp
    identification/find_duplicated_components_test.cpp
    identification/map_old_to_new_mesh_test.cpp
    identification/model_boundaries_update_test.cpp
    identification/transfer_metadata_test.cpp
    identification/transfer_relationships_test.cpp
    identification/unique_edges_inventory_test.cpp
)
list(APPEND CONVERSION_SOURCES
    identification/detail/surface_fusion.cpp
    identification/detail/surface_line_relationships.cpp
    identification/detail/surface_merged_mesh.cpp
    identification/detail/surface_parts.cpp
    identification/detail/surface_regrouping.cpp
    identification/detail/surface_replacement.cpp
    identification/detail/surface_vertex_copies.cpp
    identification/identify_surfaces.cpp
    identification/split_surfaces_on_internal_lines.cpp
)
list(APPEND CONVERSION_TESTS
    identification/identify_surfaces_test.cpp
    identification/split_surfaces_on_internal_lines_test.cpp
)
