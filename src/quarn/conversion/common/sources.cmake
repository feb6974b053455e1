list(APPEND CONVERSION_SOURCES
    common/quarn_conversion_exception.cpp
    common/quarn_conversion_model_library.cpp
    common/unset_uuid.cpp
)
list(APPEND CONVERSION_TESTS
    common/conversion_test_environment.cpp
    common/quarn_conversion_model_library_test.cpp
)
