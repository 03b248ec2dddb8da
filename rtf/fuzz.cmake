# The fuzz target of the document model and the HTML writer: built with
# clang++ and libFuzzer (with AddressSanitizer and UndefinedBehaviorSanitizer)
# beside the normal build, and run for a bounded time as the test
# rtf_document_fuzz, on the RTF fixtures as seeds.
set(RTF_FUZZ_SECONDS 20 CACHE STRING "how long the test rtf_document_fuzz fuzzes")

if(CMAKE_CROSSCOMPILING)
  add_test(NAME rtf_document_fuzz
    COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: the converter is fuzzed in the native build")
  set_tests_properties(rtf_document_fuzz PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
  return()
endif()

find_program(RTF_FUZZ_CXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(RTF_FUZZ_CXX AND NOT DEFINED RTF_FUZZ_WORKS)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe)
  file(WRITE ${probe}.cc
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${RTF_FUZZ_CXX} -fsanitize=fuzzer,address ${probe}.cc -o ${probe}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(RTF_FUZZ_WORKS TRUE CACHE INTERNAL "")
  else()
    set(RTF_FUZZ_WORKS FALSE CACHE INTERNAL "")
  endif()
endif()

if(NOT RTF_FUZZ_WORKS)
  message(STATUS "rtf_document_fuzz: no clang++ with libFuzzer; the fuzz test is skipped")
  add_test(NAME rtf_document_fuzz COMMAND ${CMAKE_COMMAND} -E echo
    "SKIPPED: no clang++ with libFuzzer (install clang and libclang-rt-dev)")
  set_tests_properties(rtf_document_fuzz PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
  return()
endif()

set(fuzz_sources rtf_fuzz.cc reader.cc codepages.cc plain_text.cc document.cc html_writer.cc)
list(TRANSFORM fuzz_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
set(fuzzer ${CMAKE_BINARY_DIR}/bin/rtf_document_fuzz)
add_custom_command(OUTPUT ${fuzzer}
  COMMAND ${RTF_FUZZ_CXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
          -fno-sanitize-recover=undefined -I${CMAKE_SOURCE_DIR} ${fuzz_sources} -o ${fuzzer}
  DEPENDS ${fuzz_sources} reader.h codepages.h plain_text.h document.h html_writer.h
  COMMENT "Building the converter's fuzz target with ${RTF_FUZZ_CXX}")
add_custom_target(rtf_document_fuzz_bin ALL DEPENDS ${fuzzer})

add_test(NAME rtf_document_fuzz
  COMMAND ${CMAKE_COMMAND} -DFUZZER=${fuzzer} -DSEEDS=${CMAKE_SOURCE_DIR}/testdata
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz -DSECONDS=${RTF_FUZZ_SECONDS}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/run_fuzz.cmake)
set_tests_properties(rtf_document_fuzz PROPERTIES TIMEOUT 300)
