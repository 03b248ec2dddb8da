# Runs one fuzz target for a bounded time, from its seeds:
#   cmake -DFUZZER=<program> [-DSEEDS=<folder>[|<folder>...]] [-DSEEDER=<program>]
#         [-DMAX_LEN=<bytes>] -DWORK=<folder> -DSECONDS=10 -P run_fuzz.cmake
# The corpus grows in WORK/corpus from run to run; an input that fails is
# kept in WORK/artifacts.
set(corpus "${WORK}/corpus")
file(MAKE_DIRECTORY "${corpus}" "${WORK}/artifacts")
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "${FUZZER} is missing: the fuzz build (target kyx_fuzz_build) did not run")
endif()
string(REPLACE "|" ";" seed_folders "${SEEDS}")
foreach(folder ${seed_folders})
  file(GLOB seeds "${folder}/*")
  file(COPY ${seeds} DESTINATION "${corpus}")
endforeach()
if(NOT MAX_LEN)
  set(MAX_LEN 8192)
endif()
if(SEEDER)
  execute_process(COMMAND "${SEEDER}" "${corpus}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the seeds failed")
  endif()
endif()
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=${MAX_LEN}
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" "${corpus}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (exit ${rc}); the input is in ${WORK}/artifacts")
endif()
