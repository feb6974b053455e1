list(APPEND CONVERSION_TESTS
    testing/mapping_contract_test.cpp
)
