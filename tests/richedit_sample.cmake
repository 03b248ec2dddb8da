# cmake -DWRITER=richedit_writer.exe -DEMULATOR=wine -DOUT=file.rtf
#       -DSAMPLE=testdata/rtf_corpus/richedit_wine.rtf -P richedit_sample.cmake
# The committed sample is what the rich-edit control streams out of the
# writer's note today: a change to the writer (or to the control) without a
# new sample fails here, and make_richedit.sh writes it anew.
file(REMOVE ${OUT})
execute_process(COMMAND ${EMULATOR} ${WRITER} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "richedit_writer failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SAMPLE} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(READ ${OUT} written)
  message(FATAL_ERROR "the control now writes, unlike ${SAMPLE}:\n${written}")
endif()
