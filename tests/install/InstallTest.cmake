# Installs the build in BUILD_DIR into the empty prefix PREFIX, checks that only the program was installed and
# that the installed program runs. Run with: cmake -DBUILD_DIR=<build> -DPREFIX=<dir> -P InstallTest.cmake
file(REMOVE_RECURSE "${PREFIX}")
file(MAKE_DIRECTORY "${PREFIX}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
if(NOT installed STREQUAL "bin/parlento")
  message(FATAL_ERROR "expected exactly bin/parlento under the prefix, found: ${installed}")
endif()

execute_process(COMMAND "${PREFIX}/bin/parlento" --help
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output MATCHES "Usage: parlento")
  message(FATAL_ERROR "the installed program did not run (${status}):\n${output}${errors}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
