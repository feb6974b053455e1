list(APPEND CONVERSION_SOURCES
    from_meshes/meshes_assembly.cpp
    from_meshes/meshes_conversion.cpp
    from_meshes/model_builder_from_meshes.cpp
)
list(APPEND CONVERSION_TESTS
    from_meshes/meshes_conversion_test.cpp
)
