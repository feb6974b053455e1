list(APPEND CONVERSION_SOURCES
    from_elements/blocks_builder_from_solid.cpp
    from_elements/brep_from_brep_element.cpp
    from_elements/brep_from_solid_elements_builder.cpp
    from_elements/brep_topology_rebuilder.cpp
    from_elements/detail/brep_rebuild_transfer.cpp
    from_elements/detail/element_mapping_updates.cpp
    from_elements/detail/rebuild_solid_elements.cpp
    from_elements/detail/relations_from_block_meshes.cpp
    from_elements/detail/solid_copy_splitter.cpp
    from_elements/detail/solid_facets.cpp
    from_elements/detail/surface_mesh_from_facets.cpp
    from_elements/section_from_surface_elements_builder.cpp
    from_elements/wireframe_builder_from_one_mesh.cpp
)
list(APPEND CONVERSION_TESTS
    from_elements/blocks_builder_from_solid_test.cpp
    from_elements/brep_from_brep_element_test.cpp
    from_elements/brep_topology_rebuilder_test.cpp
    from_elements/detail/surface_mesh_from_facets_test.cpp
    from_elements/solid_elements_conversion_test.cpp
    from_elements/surface_elements_conversion_test.cpp
)
