# The module check on small made-up layers: a clean one passes, and each kind
# of fault fails with a line naming it.
#
#   cmake -DCHECK=check_modules.cmake -DWORK_DIR=<scratch folder> -P check_modules_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# Lays out the layer "lib" under WORK_DIR/<name> from pairs of "file|content"
# and a table, runs the check on it, and compares the outcome with
# `expected` (PASS, or a regular expression its output must match).
function(check_case name table expected)
  set(root ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/lib)
  foreach(entry IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 content)
    file(WRITE ${root}/lib/${file} "${content}\n")
  endforeach()
  string(REPLACE "|" "\n" table "${table}")
  file(WRITE ${root}/table.txt "${table}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DLAYER=lib -DSOURCE_DIR=${root}/lib -DTABLE=${root}/table.txt -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      message("FAIL ${name}: refused a sound layer:\n${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(result EQUAL 0)
    message("FAIL ${name}: passed a layer it should refuse:\n${output}")
    math(EXPR failures "${failures} + 1")
  elseif(NOT output MATCHES "${expected}")
    message("FAIL ${name}: refused, but not for '${expected}':\n${output}")
    math(EXPR failures "${failures} + 1")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

set(table "low:|high: low")
set(low "low/Low.h|#pragma once")
set(high "high/High.cpp|#include \"lib/high/High.h\"\n#include \"lib/low/Low.h\"\n#include <vector>")
set(top "Register.cpp|#include \"lib/high/High.h\"")

check_case(sound "${table}" PASS "${low}" "${high}" "${top}" "high/High.h|#pragma once")
check_case(upward "${table}" "lib/low/Low\\.cpp includes lib/high/High\\.h: low may include only"
           "${low}" "${high}" "low/Low.cpp|#include \"lib/high/High.h\"")
check_case(upward_angle "${table}" "lib/low/Low\\.cpp includes lib/high/High\\.h"
           "${low}" "${high}" "low/Low.cpp|#  include <lib/high/High.h>")
check_case(climbing "${table}" "lib/high/High\\.cpp includes \"\\.\\./low/Low\\.h\""
           "${low}" "high/High.cpp|#include \"../low/Low.h\"")
check_case(climbing_from_the_top "${table}" "lib/Register\\.cpp includes \"\\.\\./other/Other\\.h\""
           "${low}" "Register.cpp|#include \"../other/Other.h\"")
check_case(top_of_layer "${table}" "lib/high/High\\.cpp includes lib/Register\\.h, the top"
           "${low}" "high/High.cpp|#include \"lib/Register.h\"")
check_case(cycle "low: high|high: low" "cycle among: low, high" "${low}" "${high}")
check_case(self_is_no_cycle "low: low|high: low high" PASS "${low}" "${high}")
check_case(unknown_dependency "low: middle|high: low" "lets low include middle, which is no module"
           "${low}" "${high}")
check_case(folder_not_in_table "${table}" "folder lib/side is not in the table"
           "${low}" "${high}" "side/Side.h|#pragma once")
check_case(table_without_folder "${table}|gone: low" "names the module gone, but"
           "${low}" "${high}")
check_case(exception_in_use "${table}|except low/Low.cpp -> high" PASS
           "${low}" "${high}" "low/Low.cpp|#include \"lib/high/High.h\"")
check_case(exception_of_another_file "${table}|except low/Other.cpp -> high"
           "lib/low/Low\\.cpp includes lib/high/High\\.h"
           "${low}" "${high}" "low/Low.cpp|#include \"lib/high/High.h\"")
check_case(stale_exception "${table}|except low/Low.h -> high"
           "exception 'low/Low\\.h -> high' is no longer needed" "${low}" "${high}")
check_case(unreadable_line "${table}|low depends on high" "neither 'module: modules'"
           "${low}" "${high}")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the module check went wrong.")
endif()
message("Every case of the module check came out as expected.")
