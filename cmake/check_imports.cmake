# Fails unless a Windows binary imports system DLLs only (and DLLs this
# build makes itself), so that it runs with nothing from the toolchain beside
# it: no libstdc++, libgcc or winpthread DLL.
#   cmake -DBINARY=<file.exe|file.dll> -DOBJDUMP=<i686-w64-mingw32-objdump> -P check_imports.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${OBJDUMP}" -p "${BINARY}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${BINARY} failed")
endif()
set(system_dlls kernel32 user32 gdi32 shell32 ole32 oleaut32 advapi32 comctl32 comdlg32
    msvcrt ntdll shlwapi version ws2_32 rpcrt4 riched20 msftedit winmm)
get_filename_component(bin_dir "${BINARY}" DIRECTORY)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
set(names "")
foreach(import IN LISTS imports)
  string(REGEX REPLACE "DLL Name: " "" dll "${import}")
  string(STRIP "${dll}" dll)
  list(APPEND names "${dll}")
  string(TOLOWER "${dll}" lower)
  string(REGEX REPLACE "\\.dll$" "" base "${lower}")
  if(base IN_LIST system_dlls OR base MATCHES "^api-ms-win-")
    continue()
  endif()
  if(EXISTS "${bin_dir}/${dll}" AND NOT base MATCHES "^lib(stdc\\+\\+|gcc|winpthread)")
    continue()  # one of this build's own libraries
  endif()
  message(FATAL_ERROR "${BINARY} imports ${dll}, which is no system DLL")
endforeach()
message(STATUS "${BINARY}: imports ${names}")
