# Fuzz targets: one libFuzzer program per reader of outside bytes, each a
# file NAME_fuzz.cc beside its reader, listed at the end of this file.
#
# They are built with clang++ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build of their own below this one,
# <build>/fuzz, configured from the same sources with KYX_FUZZ_BUILD=ON, so
# that they link the very libraries the product is made of, compiled with the
# sanitizers. Each target is a test of this build that fuzzes for
# KYX_FUZZ_SECONDS from its seeds (cmake/run_fuzz.cmake); the README says how
# to run one for longer.
#
# Included by the top-level CMakeLists.txt before the folders, so that the
# fuzz build compiles everything with the sanitizer flags.
# The folders the readers live in and what they build on: every folder of
# the order but the tests and the test library.
set(KYX_FUZZ_DIRS ${KYX_ALL_DIRS})
list(REMOVE_ITEM KYX_FUZZ_DIRS testing tests bench)
set(KYX_FUZZ_MISSING "")
foreach(dir ${KYX_FUZZ_DIRS})
  if(NOT dir IN_LIST KYX_DIRS)
    list(APPEND KYX_FUZZ_MISSING ${dir})
  endif()
endforeach()
set(KYX_FUZZ_SECONDS 10 CACHE STRING "how long each fuzz test fuzzes")
option(KYX_FUZZ_BUILD "this is the fuzz build (set by the build above it)" OFF)

set(KYX_FUZZ_READY FALSE)
if(KYX_FUZZ_BUILD)
  add_compile_options(-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(kyx_fuzzers)
  set(KYX_FUZZ_READY TRUE)
elseif(CMAKE_CROSSCOMPILING)
  set(KYX_FUZZ_SKIP "SKIPPED: the readers are fuzzed in the native build")
elseif(KYX_FUZZ_MISSING)
  set(KYX_FUZZ_SKIP "SKIPPED: the fuzz targets need the folders ${KYX_FUZZ_MISSING}")
else()
  find_program(KYX_FUZZ_CXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  find_program(KYX_FUZZ_CC NAMES clang clang-16 clang-15 clang-14)
  if(KYX_FUZZ_CXX AND KYX_FUZZ_CC AND NOT DEFINED KYX_FUZZ_WORKS)
    set(probe ${CMAKE_BINARY_DIR}/fuzz_probe)
    file(WRITE ${probe}.cc
      "#include <cstddef>\n#include <cstdint>\n"
      "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
    execute_process(COMMAND ${KYX_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe}.cc
                            -o ${probe}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(KYX_FUZZ_WORKS TRUE CACHE INTERNAL "")
    else()
      set(KYX_FUZZ_WORKS FALSE CACHE INTERNAL "")
    endif()
  endif()
  if(KYX_FUZZ_WORKS)
    include(ExternalProject)
    set(KYX_FUZZ_BIN ${CMAKE_BINARY_DIR}/fuzz/bin)
    string(REPLACE ";" "|" fuzz_dirs "${KYX_FUZZ_DIRS}")
    if(CMAKE_GENERATOR MATCHES "Make")
      # Shares this build's job slots.
      set(fuzz_build_command $(MAKE) kyx_fuzzers)
    else()
      set(fuzz_build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --target kyx_fuzzers)
    endif()
    ExternalProject_Add(kyx_fuzz_build
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
      LIST_SEPARATOR |
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KYX_FUZZ_CXX} -DCMAKE_C_COMPILER=${KYX_FUZZ_CC}
                 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYX_FUZZ_BUILD=ON -DKYX_DIRS=${fuzz_dirs}
      BUILD_COMMAND ${fuzz_build_command}
      BUILD_ALWAYS TRUE
      INSTALL_COMMAND ""
      STEP_TARGETS build)
    set(KYX_FUZZ_READY TRUE)
  else()
    message(STATUS "fuzz targets: no clang++ with libFuzzer; the fuzz tests are skipped")
    set(KYX_FUZZ_SKIP "SKIPPED: no clang++ with libFuzzer (install clang and libclang-rt-14-dev)")
  endif()
endif()

# The fuzz programs' names, for the check below.
set(KYX_FUZZ_PROGRAMS "" CACHE INTERNAL "")

# kyx_fuzz_target(NAME SOURCES a_fuzz.cc ... LIBS lib ... [SEEDS folder ...] [SEEDER target]
#                  [MAX_LEN bytes])
# The fuzz build makes the program; this build runs it as the test NAME,
# starting from the files of the SEEDS folders and those the program SEEDER
# (a target of this build, given a folder) writes; inputs are at most
# MAX_LEN bytes (default 8192).
function(kyx_fuzz_target name)
  cmake_parse_arguments(F "" "SEEDER;MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(KYX_FUZZ_BUILD)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(kyx_fuzzers ${name})
    return()
  endif()
  if(NOT KYX_FUZZ_READY)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${KYX_FUZZ_SKIP}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
    return()
  endif()
  set(KYX_FUZZ_PROGRAMS "${KYX_FUZZ_PROGRAMS}|${KYX_FUZZ_BIN}/${name}" CACHE INTERNAL "")
  set(seeder "")
  if(F_SEEDER)
    set(seeder $<TARGET_FILE:${F_SEEDER}>)
  endif()
  string(REPLACE ";" "|" seeds "${F_SEEDS}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=${KYX_FUZZ_BIN}/${name} "-DSEEDS=${seeds}" "-DMAX_LEN=${F_MAX_LEN}"
            "-DSEEDER=${seeder}" -DWORK=${CMAKE_BINARY_DIR}/fuzz-runs/${name}
            -DSECONDS=${KYX_FUZZ_SECONDS} -P ${CMAKE_SOURCE_DIR}/cmake/run_fuzz.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# The readers of outside bytes and their fuzz targets.
kyx_fuzz_target(grv_reader_fuzz SOURCES grvdll/db_reader_fuzz.cc LIBS grvdb SEEDER grv_fuzz_seeds)
kyx_fuzz_target(param_block_fuzz SOURCES addon/param_block_fuzz.cc LIBS kyx_addon
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/param_block)
kyx_fuzz_target(selfextract_fuzz SOURCES templpack/selfextract_fuzz.cc LIBS kyx_templpack
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/selfextract)
kyx_fuzz_target(itemtree_fuzz SOURCES webgen/itemtree_fuzz.cc LIBS kyx_webgen
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/itemtree)
kyx_fuzz_target(webcontent_fuzz SOURCES webgen/webcontent_fuzz.cc LIBS kyx_webgen
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/webcontent)
kyx_fuzz_target(json_fuzz SOURCES host/json_fuzz.cc LIBS kyxhost
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/json)
kyx_fuzz_target(manifest_fuzz SOURCES host/manifest_fuzz.cc LIBS kyxhost
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/manifest)
kyx_fuzz_target(settings_store_posix_fuzz SOURCES platform/settings_store_posix_fuzz.cc
                LIBS kyx_platform SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/settings_store_posix)
kyx_fuzz_target(rtf_document_fuzz SOURCES rtf/rtf_fuzz.cc LIBS kyx_rtf MAX_LEN 65536
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/rtf ${CMAKE_SOURCE_DIR}/testdata/rtf_html
                      ${CMAKE_SOURCE_DIR}/testdata/fuzz/rtf_document
                      ${CMAKE_SOURCE_DIR}/testdata/rtf_corpus)
kyx_fuzz_target(searchindex_fuzz SOURCES webgen/searchindex_fuzz.cc LIBS kyx_webgen
                SEEDS ${CMAKE_SOURCE_DIR}/testdata/fuzz/searchindex)

# Every fuzz program stops at a finding of undefined behaviour (the
# sanitizer's aborting handlers only), so that the fuzz step fails on one.
if(KYX_FUZZ_READY AND NOT KYX_FUZZ_BUILD)
  find_program(KYX_OBJDUMP NAMES objdump llvm-objdump llvm-objdump-14)
  if(KYX_OBJDUMP)
    string(REGEX REPLACE "^\\|" "" programs "${KYX_FUZZ_PROGRAMS}")
    add_test(NAME fuzz_sanitizers
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${KYX_OBJDUMP} "-DPROGRAMS=${programs}"
              -P ${CMAKE_SOURCE_DIR}/cmake/check_fuzz_sanitizers.cmake)
  endif()
endif()
