# The project's one version (project() in the top-level CMakeLists.txt) and
# what is made of it:
#   - webloom_version, an interface library whose include folder holds the
#     generated webloom_version.h;
#   - webloom_version_resource(TARGET FILE DESCRIPTION): on Windows, a version
#     resource (file and product version, product name, description, the
#     maker's copyright line) compiled into the target;
#   - webloom_version_mark(TARGET): on Linux, a line in the library file that
#     kyx about reads the version from.
set(WEBLOOM_PRODUCT_NAME "Webloom")
set(WEBLOOM_COPYRIGHT "Copyright (C) 2003-2005 Zorbelsoft. All rights reserved.")
set(WEBLOOM_VERSION_MARK "@(#)Webloom version ")
set(WEBLOOM_GENERATED ${CMAKE_BINARY_DIR}/generated)

configure_file(${CMAKE_CURRENT_LIST_DIR}/webloom_version.h.in
               ${WEBLOOM_GENERATED}/webloom_version.h @ONLY)
add_library(webloom_version INTERFACE)
target_include_directories(webloom_version INTERFACE ${WEBLOOM_GENERATED})

set(WEBLOOM_VERSION_DIR ${CMAKE_CURRENT_LIST_DIR})

function(webloom_version_resource target file description)
  if(NOT WIN32 OR NOT TARGET ${target})
    return()
  endif()
  set(WEBLOOM_RC_FILENAME ${file})
  string(REGEX REPLACE "\\.[^.]*$" "" WEBLOOM_RC_INTERNAL ${file})
  set(WEBLOOM_RC_DESCRIPTION ${description})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(WEBLOOM_RC_FILETYPE VFT_APP)
  else()
    set(WEBLOOM_RC_FILETYPE VFT_DLL)
  endif()
  set(rc ${WEBLOOM_GENERATED}/${target}_version.rc)
  configure_file(${WEBLOOM_VERSION_DIR}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # Read back from the file as built (for the add-on: with its pack appended).
  if(target STREQUAL "kyx2web")
    set(binary ${CMAKE_BINARY_DIR}/bin/${file})
  else()
    set(binary $<TARGET_FILE:${target}>)
  endif()
  add_test(NAME ${target}_version_resource
    COMMAND ${CMAKE_COMMAND} -DWINDRES=${CMAKE_RC_COMPILER} -DBINARY=${binary} -DFILENAME=${file}
            -DVERSION=${PROJECT_VERSION} -DPRODUCT=${WEBLOOM_PRODUCT_NAME}
            "-DCOPYRIGHT=${WEBLOOM_COPYRIGHT}" "-DDESCRIPTION=${description}"
            -P ${WEBLOOM_VERSION_DIR}/check_version_resource.cmake)
endfunction()

function(webloom_version_mark target)
  if(WIN32 OR NOT TARGET ${target})
    return()
  endif()
  set(mark ${WEBLOOM_GENERATED}/${target}_version_mark.c)
  configure_file(${WEBLOOM_VERSION_DIR}/version_mark.c.in ${mark} @ONLY)
  target_sources(${target} PRIVATE ${mark})
endfunction()

# kyx --version, and kyx about reading the version from the add-on as it
# ships (the version resource through the system's version API on Windows).
function(webloom_version_tests)
  if(NOT TARGET kyx OR NOT TARGET kyx2web)
    return()
  endif()
  string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
  add_test(NAME kyx_version COMMAND kyx --version)
  set_tests_properties(kyx_version PROPERTIES
    PASS_REGULAR_EXPRESSION "^kyx \\(${WEBLOOM_PRODUCT_NAME}\\) ${version_pattern}\r?\n$")
  add_test(NAME kyx_about_version
    COMMAND kyx about ${CMAKE_BINARY_DIR}/bin/kyx2web${CMAKE_SHARED_LIBRARY_SUFFIX})
  set_tests_properties(kyx_about_version PROPERTIES
    PASS_REGULAR_EXPRESSION "\nversion: ${version_pattern}\r?\n$")
endfunction()
