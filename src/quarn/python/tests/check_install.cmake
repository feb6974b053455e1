# Installs the build tree into a scratch prefix and runs a check script
# with the installed package alone on the Python path.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    OUTPUT_QUIET
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Installing into ${prefix} failed (${result})")
endif()
set(environment "PYTHONDONTWRITEBYTECODE=1")
if(PRELOAD)
    list(APPEND environment "LD_PRELOAD=${PRELOAD}" "ASAN_OPTIONS=detect_leaks=0")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
        ${PYTHON} -I ${CHECK_SCRIPT} ${prefix}/${PYTHON_DIR}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The installed package failed its check (${result})")
endif()

# The installed command finds its package by itself.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
        ${prefix}/${BIN_DIR}/quarn brep ${COMMAND_SAMPLE} --quiet
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "BRep from")
    message(FATAL_ERROR "The installed quarn command failed (${result}): ${output}")
endif()
