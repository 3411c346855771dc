# Builds a probe that includes a header its layer must not see, and passes
# only when the build fails because that header is not found, so that a probe
# broken for another reason is not taken for a refused include.
#
#   cmake -DBUILD_DIR=<build tree> -DTARGET=<probe target> -DHEADER=<included path> -P expect_refused_include.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, so its layer sees ${HEADER}, which lies in a layer above it.")
endif()
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" header "${HEADER}")
# GCC's wording, then clang's.
if(NOT output MATCHES "${header}: No such file or directory" AND NOT output MATCHES "'${header}' file not found")
  message(FATAL_ERROR "${TARGET} failed to build, but not for want of ${HEADER}:\n${output}")
endif()
message("${TARGET}: ${HEADER} is out of its layer's reach, as it must be.")
