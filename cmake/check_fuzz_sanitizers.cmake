# Checks that every fuzz program stops at the first finding of the
# undefined-behaviour sanitizer, so that such a finding fails its test:
#   cmake -DOBJDUMP=<objdump> -DPROGRAMS=<program>[|<program>...] -P check_fuzz_sanitizers.cmake
# Each program must call the sanitizer's handlers, and only their aborting
# forms (those of -fno-sanitize-recover); the handlers that have no
# recovering form are let be.
cmake_policy(SET CMP0057 NEW)  # IN_LIST
string(REPLACE "|" ";" programs "${PROGRAMS}")
set(no_recovering_form builtin_unreachable missing_return cfi_bad_type cfi_check_fail)
set(failures "")
foreach(program ${programs})
  if(NOT EXISTS "${program}")
    list(APPEND failures "${program}: missing (the fuzz build did not make it)")
    continue()
  endif()
  # The calls only, not the handlers' own code (the runtime is linked in).
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${program}"
                  COMMAND grep -oE "call[^<]*<__ubsan_handle_[a-z0-9_]+"
                  OUTPUT_VARIABLE code RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND failures "${program}: ${OBJDUMP} found no sanitizer calls (${rc})")
    continue()
  endif()
  string(REGEX MATCHALL "<__ubsan_handle_[a-z0-9_]+" calls "${code}")
  set(aborting 0)
  set(recovering "")
  foreach(call ${calls})
    string(REGEX REPLACE ".*<__ubsan_handle_" "" handler "${call}")
    if(handler MATCHES "_abort$")
      math(EXPR aborting "${aborting} + 1")
    elseif(NOT handler IN_LIST no_recovering_form)
      list(APPEND recovering ${handler})
    endif()
  endforeach()
  get_filename_component(name "${program}" NAME)
  if(aborting EQUAL 0)
    list(APPEND failures "${name}: not built with the undefined-behaviour sanitizer")
  endif()
  if(recovering)
    list(REMOVE_DUPLICATES recovering)
    list(APPEND failures "${name}: goes on after a finding of ${recovering}")
  endif()
  message(STATUS "${name}: ${aborting} checks of undefined behaviour, each stopping the run")
endforeach()
if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "fuzz programs that would not fail on undefined behaviour:\n  ${text}")
endif()
