# cmake -DKYX=<kyx command, a list: emulator first if any> -P settings_cli_test.cmake
#
# "kyx settings" as a user runs it, against the store the caller's
# environment names (XDG_CONFIG_HOME on Linux, WINEPREFIX under wine): each
# step is the arguments, whether the command succeeds, and what its
# standard output must match.
cmake_minimum_required(VERSION 3.20)
list(FILTER KYX EXCLUDE REGEX "^$")  # no emulator: an empty first word
if(NOT KYX)
  message(FATAL_ERROR "KYX not given")
endif()

# A path as the user of the target writes it, and what kyx shows of it: on
# Linux one given in the core's form (with backslashes, as older builds
# stored it) is shown with slashes.
if(KYX MATCHES "\\.exe$")
  set(path_given "C:\\Sites\\Notes")
  set(path_shown "C:\\\\Sites\\\\Notes")
else()
  set(path_given "\\srv\\Sites\\Notes")
  set(path_shown "/srv/Sites/Notes")
endif()

# name|arguments (separated by ",")|ok, fail or any|regular expressions the
# standard output must match, one a field
set(steps
  "clean start|settings,unset,LoomwebExprotRange|any"
  "negative integer|settings,set,LoomwebExprotRange,-1|ok"
  "all 32 bits|settings,set,LoomwebAboveBelow,0xFFFFFFFF|ok"
  "hexadecimal|settings,set,PhotoFrameEnabled,0x10|ok"
  "not wholly a number|settings,set,LoomwebSimple,12abc|ok"
  "forced string|settings,set-string,URLDetect,0|ok"
  "path|settings,set,PathHistory_Webloom,${path_given}|ok"
  "list|settings,list|ok|LoomwebExprotRange = integer -1\n|LoomwebAboveBelow = integer -1\n|PhotoFrameEnabled = integer 16\n|LoomwebSimple = string \"12abc\"\n|URLDetect = string \"0\"\n|LoomwebKeepRTFFormatting not set \\(default 1\\)\n"
  "integer read back|settings,get,LoomwebExprotRange|ok|^-1\n$"
  "path read back|settings,get,PathHistory_Webloom|ok|^${path_shown}\n$"
  "unset|settings,unset,LoomwebExprotRange|ok"
  "unset value|settings,get,LoomwebExprotRange|fail|^$"
  "unset twice|settings,unset,LoomwebExprotRange|fail"
  "unknown action|settings,remove,LoomwebSimple|fail"
)

# The output goes through files: under wine, helper processes that the
# first step starts inherit its handles, and a pipe would stay open until
# they quit.
set(out_file ${CMAKE_CURRENT_BINARY_DIR}/settings_cli_stdout.txt)
set(err_file ${CMAKE_CURRENT_BINARY_DIR}/settings_cli_stderr.txt)

set(failures 0)
foreach(step ${steps})
  string(REPLACE "|" ";" parts "${step}")
  list(GET parts 0 name)
  list(GET parts 1 arguments)
  list(GET parts 2 outcome)
  set(expected "")
  list(LENGTH parts n)
  if(n GREATER 3)
    list(SUBLIST parts 3 -1 expected)
  endif()
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND ${KYX} ${arguments}
    RESULT_VARIABLE status OUTPUT_FILE ${out_file} ERROR_FILE ${err_file})
  file(READ ${out_file} out)
  file(READ ${err_file} err)
  set(problem "")
  if(outcome STREQUAL "ok" AND NOT status EQUAL 0)
    set(problem "exit status ${status}")
  elseif(outcome STREQUAL "fail" AND status EQUAL 0)
    set(problem "succeeded")
  endif()
  foreach(pattern ${expected})
    if(NOT problem AND NOT out MATCHES "${pattern}")
      set(problem "output does not match '${pattern}'")
    endif()
  endforeach()
  if(problem)
    math(EXPR failures "${failures} + 1")
    message(SEND_ERROR "${name}: kyx ${arguments}: ${problem}\nstdout: ${out}\nstderr: ${err}")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} step(s) failed")
endif()
