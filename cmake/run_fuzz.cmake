# Runs one fuzz target for a bounded time, from its seeds:
#   cmake -DFUZZER=<program> [-DSEEDS=<folder>] [-DSEEDER=<program>] -DWORK=<folder>
#         -DSECONDS=10 -P run_fuzz.cmake
# The corpus grows in WORK/corpus from run to run; an input that fails is
# kept in WORK/artifacts.
set(corpus "${WORK}/corpus")
file(MAKE_DIRECTORY "${corpus}" "${WORK}/artifacts")
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "${FUZZER} is missing: the fuzz build (target kyx_fuzz_build) did not run")
endif()
if(SEEDS)
  file(GLOB seeds "${SEEDS}/*")
  file(COPY ${seeds} DESTINATION "${corpus}")
endif()
if(SEEDER)
  execute_process(COMMAND "${SEEDER}" "${corpus}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the seeds failed")
  endif()
endif()
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=8192
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" "${corpus}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (exit ${rc}); the input is in ${WORK}/artifacts")
endif()
