# cmake -DOBJDUMP=... -DLIBRARY=... -DWINDOWS=0|1 -P check_exports.cmake
# Fails unless the library exports exactly the add-on's four names,
# undecorated; on Windows also unless it imports system DLLs only.
set(expected _tsq_addon_checkdll _tsq_addon_description _tsq_addon_kyx2webloom
             _tsq_addon_queryinterface)

if(WINDOWS)
  set(flag -p)
else()
  set(flag -T)
endif()
execute_process(COMMAND ${OBJDUMP} ${flag} ${LIBRARY}
  OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} ${flag} ${LIBRARY} failed: ${err}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

set(names "")
set(imports "")
set(inNameTable FALSE)
foreach(line IN LISTS lines)
  if(WINDOWS)
    # "[Ordinal/Name Pointer] Table" is followed by "\t[   0] name" rows.
    if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
      set(inNameTable TRUE)
    elseif(inNameTable AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(inNameTable)
      set(inNameTable FALSE)
    endif()
    if(line MATCHES "DLL Name: (.+)$")
      list(APPEND imports "${CMAKE_MATCH_1}")
    endif()
  else()
    # Dynamic symbols defined in the library: global, in a section other
    # than *UND*; the name is the last field.
    if(line MATCHES "^[0-9a-f]+ g" AND NOT line MATCHES "\\*UND\\*")
      string(REGEX REPLACE "^.*[ \t]" "" name "${line}")
      list(APPEND names "${name}")
    endif()
  endif()
endforeach()

list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports [${names}], expected [${expected}]")
endif()
foreach(dll IN LISTS imports)
  if(dll MATCHES "^lib")
    message(FATAL_ERROR "${LIBRARY} needs ${dll} beside it; link the runtime statically")
  endif()
endforeach()
if(WINDOWS)
  message(STATUS "${LIBRARY}: exports ${names}; imports ${imports}")
else()
  message(STATUS "${LIBRARY}: exports ${names}")
endif()
