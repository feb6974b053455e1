list(APPEND CONVERSION_SOURCES
    blocks/block_boundaries_as_surfaces.cpp
    blocks/block_mapping_identifier.cpp
    blocks/breps_block_mapping.cpp
    blocks/build_blocks.cpp
    blocks/detail/block_meshes_transfer.cpp
    blocks/determine_blocks.cpp
    blocks/identify_blocks.cpp
    blocks/model_component_mapping.cpp
)
list(APPEND CONVERSION_TESTS
    blocks/block_mappings_test.cpp
    blocks/determine_blocks_test.cpp
    blocks/identify_blocks_test.cpp
)
