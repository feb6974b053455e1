list(APPEND CONVERSION_SOURCES
    common/curve_from_surface_borders.cpp
    common/detail/expect_value.cpp
    common/detail/initial_components.cpp
    common/detail/region_attribute.cpp
    common/quarn_conversion_exception.cpp
    common/quarn_conversion_model_library.cpp
    common/surface_facets_from_attribute.cpp
    common/unset_uuid.cpp
)
list(APPEND CONVERSION_TESTS
    common/conversion_test_environment.cpp
    common/curve_from_surface_borders_test.cpp
    common/detail/expect_value_test.cpp
    common/quarn_conversion_model_library_test.cpp
    common/surface_facets_from_attribute_test.cpp
)
