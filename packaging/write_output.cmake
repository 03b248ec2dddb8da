# cmake -DPROGRAM=... -DARG=... -DOUT=FILE -P write_output.cmake: runs PROGRAM ARG
# and writes its standard output to FILE (nothing on failure).
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${PROGRAM}" "${ARG}" OUTPUT_FILE "${OUT}.part" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}.part")
  message(FATAL_ERROR "${PROGRAM} ${ARG} failed: ${status}")
endif()
file(RENAME "${OUT}.part" "${OUT}")
