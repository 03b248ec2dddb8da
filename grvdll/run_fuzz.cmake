# Runs the reader's fuzz target for a bounded time on fresh seeds.
#   cmake -DFUZZER=... -DSEEDER=... -DWORK=<folder> -DSECONDS=20 -P run_fuzz.cmake
set(corpus "${WORK}/corpus")
file(MAKE_DIRECTORY "${corpus}" "${WORK}/artifacts")
execute_process(COMMAND "${SEEDER}" "${corpus}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the seed databases failed")
endif()
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=8192
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" "${corpus}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (exit ${rc}); the input is in ${WORK}/artifacts")
endif()
