# Fails unless a Windows binary carries the version resource the build
# means it to: read back from the file with windres, every value as expected.
#   cmake -DWINDRES=... -DBINARY=<file> -DFILENAME=kyx2web.dll -DVERSION=1.5.0
#         -DPRODUCT=Webloom -DCOPYRIGHT=... -DDESCRIPTION=... -P check_version_resource.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${WINDRES}" -i "${BINARY}" -J coff -O rc
                OUTPUT_VARIABLE rc_text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${BINARY}: ${errors}")
endif()
string(REPLACE "." ", " numbers "${VERSION}")
set(expected
  "FILEVERSION ${numbers}, 0"
  "PRODUCTVERSION ${numbers}, 0"
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "VALUE \"ProductName\", \"${PRODUCT}\""
  "VALUE \"FileDescription\", \"${DESCRIPTION}\""
  "VALUE \"LegalCopyright\", \"${COPYRIGHT}\""
  "VALUE \"OriginalFilename\", \"${FILENAME}\"")
set(missing "")
foreach(line IN LISTS expected)
  string(FIND "${rc_text}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND missing "\n  ${line}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${BINARY}: the version resource lacks${missing}\nwhat it holds:\n${rc_text}")
endif()
message(STATUS "${BINARY}: version resource ${VERSION} as expected")
