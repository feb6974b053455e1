list(APPEND CONVERSION_SOURCES
    common/quarn_conversion_exception.cpp
    common/quarn_conversion_model_library.cpp
    common/unset_uuid.cpp
)
list(APPEND CONVERSION_TESTS
    common/conversion_test_environment.cpp
    common/quarn_conversion_model_library_test.cpp
)
list(APPEND CONVERSION_SOURCES
    common/curve_from_surface_borders.cpp
    common/region_attribute.cpp
    common/surface_facets_from_attribute.cpp
)
list(APPEND CONVERSION_TESTS
    common/curve_from_surface_borders_test.cpp
    common/surface_facets_from_attribute_test.cpp
)
list(APPEND CONVERSION_SOURCES
    common/attribute_conversion.cpp
)
list(APPEND CONVERSION_TESTS
    common/attribute_conversion_test.cpp
)
