# The reader's fuzz target: built with clang++ and libFuzzer (with
# AddressSanitizer and UndefinedBehaviorSanitizer) beside the normal build,
# and run for a bounded time as the test grv_reader_fuzz.
set(GRV_FUZZ_SECONDS 20 CACHE STRING "how long the test grv_reader_fuzz fuzzes")

if(CMAKE_CROSSCOMPILING)
  add_test(NAME grv_reader_fuzz
    COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: the reader is fuzzed in the native build")
  set_tests_properties(grv_reader_fuzz PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
  return()
endif()

find_program(GRV_FUZZ_CXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(GRV_FUZZ_CXX AND NOT DEFINED GRV_FUZZ_WORKS)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe)
  file(WRITE ${probe}.cc
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${GRV_FUZZ_CXX} -fsanitize=fuzzer,address ${probe}.cc -o ${probe}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(GRV_FUZZ_WORKS TRUE CACHE INTERNAL "")
  else()
    set(GRV_FUZZ_WORKS FALSE CACHE INTERNAL "")
  endif()
endif()

if(NOT GRV_FUZZ_WORKS)
  message(STATUS "grv_reader_fuzz: no clang++ with libFuzzer; the fuzz test is skipped")
  add_test(NAME grv_reader_fuzz COMMAND ${CMAKE_COMMAND} -E echo
    "SKIPPED: no clang++ with libFuzzer (install clang and libclang-rt-dev)")
  set_tests_properties(grv_reader_fuzz PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
  return()
endif()

set(fuzz_sources db_reader_fuzz.cc db_reader.cc db_format.cc engine_error.cc engine_path.cc)
list(TRANSFORM fuzz_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
set(fuzzer ${CMAKE_BINARY_DIR}/bin/grv_reader_fuzz)
add_custom_command(OUTPUT ${fuzzer}
  COMMAND ${GRV_FUZZ_CXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
          -fno-sanitize-recover=undefined -I${CMAKE_SOURCE_DIR} ${fuzz_sources} -o ${fuzzer}
  DEPENDS ${fuzz_sources} db_reader.h db_format.h engine_error.h engine_path.h
  COMMENT "Building the reader's fuzz target with ${GRV_FUZZ_CXX}")
add_custom_target(grv_reader_fuzz_bin ALL DEPENDS ${fuzzer})

add_executable(grv_fuzz_seeds fuzz_seeds.cc)
target_link_libraries(grv_fuzz_seeds PRIVATE grvdb)

add_test(NAME grv_reader_fuzz
  COMMAND ${CMAKE_COMMAND} -DFUZZER=${fuzzer} -DSEEDER=$<TARGET_FILE:grv_fuzz_seeds>
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz -DSECONDS=${GRV_FUZZ_SECONDS}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/run_fuzz.cmake)
set_tests_properties(grv_reader_fuzz PROPERTIES TIMEOUT 300)
