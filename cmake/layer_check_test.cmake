# The layer checks refuse what they are there for, on small trees of their
# own written below WORK:
#   cmake -DSOURCE=<source root> -DWORK=<folder> -P layer_check_test.cmake
# - the include check (check_include_order.cmake) passes a tree in order and
#   fails one with an include that points up and one with a loop of includes
#   inside a folder;
# - the module helper (module.cmake) stops the configuration of a tree in
#   which a module's DEPENDS points up, and the rule it applies refuses such
#   dependencies (a test's too, but for the test library).
cmake_minimum_required(VERSION 3.20)
cmake_policy(SET CMP0057 NEW)  # IN_LIST
include(${SOURCE}/cmake/layers.cmake)
file(REMOVE_RECURSE ${WORK})
set(failures "")

# write_tree(NAME "path:line|line" ...): a tree of small files below WORK/NAME.
function(write_tree name)
  foreach(entry ${ARGN})
    string(REGEX REPLACE ":.*" "" path "${entry}")
    string(REGEX REPLACE "^[^:]*:" "" text "${entry}")
    string(REPLACE "|" "\n" text "${text}")
    file(WRITE ${WORK}/${name}/${path} "${text}\n")
  endforeach()
endfunction()

# include_check(NAME EXPECTED): the check over tree NAME passes (EXPECTED
# empty) or fails with EXPECTED in its message.
function(include_check name expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${WORK}/${name}
                          -P ${SOURCE}/cmake/check_include_order.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}${err}" "${expected}" at)
  if(expected STREQUAL "" AND NOT rc EQUAL 0)
    set(failures ${failures} "${name}: refused a tree in order:\n${err}" PARENT_SCOPE)
  elseif(NOT expected STREQUAL "" AND (rc EQUAL 0 OR at EQUAL -1))
    set(failures ${failures} "${name}: did not fail with '${expected}':\n${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

set(in_order
  "textops/a.h:#pragma once"
  "base/b.h:#pragma once|#include \"textops/a.h\""
  "base/c.h:#pragma once|#include \"base/b.h\""
  "base/c.cc:#include \"base/c.h\"|#include \"b.h\"")
write_tree(in_order ${in_order})
include_check(in_order "")

write_tree(points_up ${in_order} "textops/d.cc:#include \"base/b.h\"")
include_check(points_up "textops/d.cc: #include \"base/b.h\"")

# b's own source includes c, whose header includes b: a loop, also when it
# goes through a platform part of b.
write_tree(loop ${in_order} "base/b.cc:#include \"base/b.h\"|#include \"base/c.h\"")
include_check(loop "base/: b c include each other (a loop)")
write_tree(loop_through_part ${in_order} "base/b_posix.cc:#include \"c.h\"")
include_check(loop_through_part "base/: b c include each other (a loop)")

# A module whose DEPENDS points up stops the configuration.
write_tree(depends_up
  "CMakeLists.txt:cmake_minimum_required(VERSION 3.20)|project(fixture NONE)|include(${SOURCE}/cmake/layers.cmake)|include(${SOURCE}/cmake/module.cmake)|add_subdirectory(webgen)|add_subdirectory(textops)|kyx_check_module_depends()"
  "webgen/CMakeLists.txt:kyx_module(kyx_webgen)"
  "webgen/w.h:#pragma once"
  "textops/CMakeLists.txt:kyx_module(kyx_textops DEPENDS kyx_webgen)"
  "textops/t.h:#pragma once")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/depends_up -B ${WORK}/depends_up/build
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "kyx_textops: depends on kyx_webgen of webgen/" at)
if(rc EQUAL 0 OR at EQUAL -1)
  list(APPEND failures "depends_up: the configuration went on:\n${out}${err}")
endif()

# The rule: rule_case(FOLDER KIND VIOLATIONS target=folder ...), a module
# (KIND "") or a test ("test") of FOLDER with those dependencies gives
# VIOLATIONS lines.
function(rule_case dir kind expected)
  kyx_layer_depends_violations(${dir} "${kind}" "${ARGN}" found)
  list(LENGTH found count)
  if(NOT count EQUAL expected)
    set(failures ${failures} "${dir} ${kind} ${ARGN}: ${count} violation(s): ${found}" PARENT_SCOPE)
  endif()
endfunction()
rule_case(webgen "" 0 kyx_base=base kyx_platform=platform)
rule_case(textops "" 1 kyx_webgen=webgen)
rule_case(base "" 0 kyx_base=base)
rule_case(base "" 1 kyx_testing=testing)
rule_case(base test 0 kyx_testing=testing grvdb=grvdll)
rule_case(engine "" 1 grvdb=grvdll)
rule_case(grvdll "" 1 kyx_textops=textops kyx_platform=platform)

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "layer checks: every refusal as expected")
