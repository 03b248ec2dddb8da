# cmake -DOBJCOPY=... -DSTRIP=... -DINPUT=FILE -DOUTPUT=FILE -DDEBUG=FILE.debug
#       [-DPACK_TOOL=kyx -DPACK=loomwebtempl.kyx] -P split_debug.cmake
#
# The shipped form of a built file: its debug information copied into DEBUG,
# the file stripped of it, of its symbol table (what the loader needs stays)
# and of the compilers' notes (.comment), with a link to DEBUG by name
# (.gnu_debuglink, which debuggers follow to a DEBUG beside the file or in
# their debug folders). With PACK_TOOL the stripped file gets the template
# pack appended afterwards ("kyx pack"), so that the pack stays where the
# add-on looks for it: at the end of its file. OUTPUT appears only complete.
cmake_minimum_required(VERSION 3.20)
get_filename_component(debug_dir "${DEBUG}" DIRECTORY)
get_filename_component(debug_name "${DEBUG}" NAME)
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${debug_dir}" "${output_dir}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}.part" "${OUTPUT}.stripped")
    message(FATAL_ERROR "${ARGN} failed (${status}): ${error}")
  endif()
endfunction()

set(stripped "${OUTPUT}.stripped")
run("${OBJCOPY}" --only-keep-debug "${INPUT}" "${DEBUG}")
run("${STRIP}" --strip-all --remove-section=.comment -o "${stripped}" "${INPUT}")
# The link names the file as it lies in the debug folder.
execute_process(COMMAND "${OBJCOPY}" "--add-gnu-debuglink=${debug_name}" "${stripped}"
                WORKING_DIRECTORY "${debug_dir}" RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  file(REMOVE "${stripped}")
  message(FATAL_ERROR "adding the debug link to ${OUTPUT} failed: ${error}")
endif()
if(PACK_TOOL)
  run("${PACK_TOOL}" pack "${stripped}" "${PACK}" "${OUTPUT}.part")
  file(REMOVE "${stripped}")
else()
  file(RENAME "${stripped}" "${OUTPUT}.part")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
