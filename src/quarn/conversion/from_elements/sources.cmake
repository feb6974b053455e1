list(APPEND CONVERSION_SOURCES
    from_elements/corners_lines_builder.cpp
    from_elements/section_from_surface_elements_builder.cpp
    from_elements/wireframe_builder_from_one_mesh.cpp
)
list(APPEND CONVERSION_TESTS
    from_elements/corners_lines_builder_test.cpp
    from_elements/surface_elements_conversion_test.cpp
)
