# Runs the converter's fuzz target for a bounded time, seeded with the RTF
# fixtures.
#   cmake -DFUZZER=... -DSEEDS=<testdata> -DWORK=<folder> -DSECONDS=20 -P run_fuzz.cmake
set(corpus "${WORK}/corpus")
file(MAKE_DIRECTORY "${corpus}" "${WORK}/artifacts")
file(GLOB seeds "${SEEDS}/rtf/*.rtf" "${SEEDS}/rtf_html/*.rtf")
file(COPY ${seeds} DESTINATION "${corpus}")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" "${corpus}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (exit ${rc}); the input is in ${WORK}/artifacts")
endif()
