# Helpers shared by every layer's CMakeLists.txt.

# quarn_add_layer(<layer> OUTPUT_NAME <name> SOURCES ... [PRIVATE_DETAIL]
#                 [PUBLIC_LINK ...] [PRIVATE_LINK ...])
# Creates the shared library target quarn_<layer>, exported as Quarn::<layer>,
# with its export header <quarn/<layer>/<layer>_export.h> defining
# QUARN_<LAYER>_API, and installs the layer's headers but its test fixtures
# (testing/ folders). With PRIVATE_DETAIL, the headers of its detail/ folders
# are not installed either, and the layer is listed in the global property
# QUARN_PRIVATE_DETAIL_LAYERS for the include-order test.
function(quarn_add_layer layer)
    cmake_parse_arguments(ARG "PRIVATE_DETAIL" "OUTPUT_NAME;HEADER_DIR" "SOURCES;PUBLIC_LINK;PRIVATE_LINK" ${ARGN})
    set(target quarn_${layer})
    string(TOUPPER ${layer} upper)
    if(NOT ARG_HEADER_DIR)
        set(ARG_HEADER_DIR ${layer})
    endif()
    add_library(${target} ${ARG_SOURCES})
    add_library(Quarn::${layer} ALIAS ${target})
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${layer}
        OUTPUT_NAME ${ARG_OUTPUT_NAME})
    generate_export_header(${target}
        BASE_NAME quarn_${layer}
        EXPORT_MACRO_NAME QUARN_${upper}_API
        EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/include/quarn/${ARG_HEADER_DIR}/${layer}_export.h)
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
        $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINK} PRIVATE ${ARG_PRIVATE_LINK})
    install(TARGETS ${target} EXPORT QuarnTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(excluded PATTERN "testing" EXCLUDE)
    if(ARG_PRIVATE_DETAIL)
        list(APPEND excluded PATTERN "detail" EXCLUDE)
        set_property(GLOBAL APPEND PROPERTY QUARN_PRIVATE_DETAIL_LAYERS ${layer})
    endif()
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quarn/${ARG_HEADER_DIR}
        FILES_MATCHING PATTERN "*.h"
        ${excluded})
    install(FILES ${PROJECT_BINARY_DIR}/include/quarn/${ARG_HEADER_DIR}/${layer}_export.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quarn/${ARG_HEADER_DIR})
    install(FILES ${PROJECT_SOURCE_DIR}/src/quarn/${layer}.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quarn)
endfunction()

# quarn_add_tests(<layer> SOURCES ... [LINK ...])
# Builds the layer's GoogleTest program and registers each test with ctest.
function(quarn_add_tests layer)
    if(NOT QUARN_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    set(target quarn_${layer}_tests)
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE quarn_${layer} ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE QUARN_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
    gtest_discover_tests(${target}
        TEST_PREFIX "${layer}."
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${layer})
endfunction()
