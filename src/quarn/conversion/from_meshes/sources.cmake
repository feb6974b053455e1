list(APPEND CONVERSION_SOURCES
    from_meshes/attribute_conversion.cpp
    from_meshes/detail/meshes_assembly.cpp
    from_meshes/meshes_conversion.cpp
    from_meshes/model_builder_from_meshes.cpp
)
list(APPEND CONVERSION_TESTS
    from_meshes/attribute_conversion_test.cpp
    from_meshes/meshes_conversion_test.cpp
)
