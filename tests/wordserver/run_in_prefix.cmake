# Runs the route tests under wine in a wine prefix of their own, made anew,
# with the stand-in word processor registered in it; the prefix's wine
# server is ended afterwards, and with it any server process a failed test
# left behind.
#   cmake -DWINE=wine -DWINESERVER=wineserver -DPREFIX=<folder>
#         -DSERVER=<wordserver.exe> -DTEST=<kyx_word_route_test.exe> -P run_in_prefix.cmake
#
# Output goes to files, not pipes: wine's services, started by the first
# command, live on and would keep a pipe open.
cmake_minimum_required(VERSION 3.20)
foreach(var WINE WINESERVER PREFIX SERVER TEST)
  if(NOT ${var})
    message(FATAL_ERROR "run_in_prefix.cmake: -D${var}= is missing")
  endif()
endforeach()

set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree=;mshtml=")  # no offers to fetch wine's engines
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${PREFIX}")
set(setup_log "${PREFIX}.setup.log")
set(test_log "${PREFIX}.test.log")

# The prefix is made, and its wine server left to end, before anything else
# runs: a local server started while the services of a new prefix are still
# coming up registers its class where no client finds it.
execute_process(COMMAND "${WINE}" wineboot -i OUTPUT_FILE "${setup_log}" ERROR_FILE "${setup_log}")
execute_process(COMMAND "${WINESERVER}" -w)
execute_process(COMMAND "${WINE}" "${SERVER}" /regserver RESULT_VARIABLE registered
                OUTPUT_FILE "${setup_log}" ERROR_FILE "${setup_log}")
if(registered EQUAL 0)
  execute_process(COMMAND "${WINE}" "${TEST}" RESULT_VARIABLE result
                  OUTPUT_FILE "${test_log}" ERROR_FILE "${test_log}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${test_log}")
endif()
execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
if(NOT registered EQUAL 0)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${setup_log}")
  message(FATAL_ERROR "wordserver /regserver failed (${registered})")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST} failed (${result})")
endif()
