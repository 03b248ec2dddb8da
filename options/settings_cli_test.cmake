# cmake -DKYX=<kyx command, a list: emulator first if any> -P settings_cli_test.cmake
#
# "kyx settings" as a user runs it, against the store the caller's
# environment names (XDG_CONFIG_HOME on Linux, WINEPREFIX under wine): each
# step is the arguments, whether the command succeeds, and a regular
# expression its standard output must match ("" for none).
if(NOT KYX)
  message(FATAL_ERROR "KYX not given")
endif()

# name|arguments (separated by ",")|ok or fail|expected output
set(steps
  "clean start|settings,unset,LoomwebExprotRange|any|"
  "integer|settings,set,LoomwebExprotRange,2|ok|"
  "integer read back|settings,get,LoomwebExprotRange|ok|^2\n$"
  "negative integer|settings,set,LoomwebExprotRange,-1|ok|"
  "negative read back|settings,get,LoomwebExprotRange|ok|^-1\n$"
  "hexadecimal integer|settings,set,LoomwebAboveBelow,0x10|ok|"
  "hexadecimal read back|settings,list|ok|LoomwebAboveBelow = integer 16\n"
  "all 32 bits|settings,set,LoomwebAboveBelow,0xFFFFFFFF|ok|"
  "all 32 bits read back|settings,get,LoomwebAboveBelow|ok|^-1\n$"
  "not wholly a number|settings,set,LoomwebSimple,12abc|ok|"
  "stored as a string|settings,list|ok|LoomwebSimple = string \"12abc\"\n"
  "forced string|settings,set-string,URLDetect,0|ok|"
  "forced string listed|settings,list|ok|URLDetect = string \"0\"\n"
  "path|settings,set,PathHistory_Webloom,C:\\Sites\\Notes|ok|"
  "path read back|settings,get,PathHistory_Webloom|ok|^C:\\\\Sites\\\\Notes\n$"
  "unset|settings,unset,LoomwebExprotRange|ok|"
  "unset value|settings,get,LoomwebExprotRange|fail|^$"
  "unset twice|settings,unset,LoomwebExprotRange|fail|"
  "default listed|settings,list|ok|LoomwebExprotRange not set \\(default 0\\)\n"
  "unknown action|settings,remove,LoomwebSimple|fail|"
  "no action|settings|fail|"
)

set(failures 0)
foreach(step ${steps})
  string(REPLACE "|" ";" parts "${step}")
  list(GET parts 0 name)
  list(GET parts 1 arguments)
  list(GET parts 2 outcome)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 3)
    list(GET parts 3 expected)
  endif()
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND ${KYX} ${arguments}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problem "")
  if(outcome STREQUAL "ok" AND NOT status EQUAL 0)
    set(problem "exit status ${status}")
  elseif(outcome STREQUAL "fail" AND status EQUAL 0)
    set(problem "succeeded")
  elseif(NOT expected STREQUAL "" AND NOT out MATCHES "${expected}")
    set(problem "output does not match '${expected}'")
  endif()
  if(problem)
    math(EXPR failures "${failures} + 1")
    message(SEND_ERROR "${name}: kyx ${arguments}: ${problem}\nstdout: ${out}\nstderr: ${err}")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} step(s) failed")
endif()
