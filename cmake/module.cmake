# kyx_module: the one way a folder makes its library and the library's unit
# test, from file names alone:
#
#   kyx_module(NAME [SHARED] [SOURCES file ...] [EXCLUDE file ...]
#              [DEPENDS module ...] [LIBS library ...]
#              [TEST test_name] [TEST_DEPENDS module ...] [TEST_LIBS library ...]
#              [TEST_REQUIRES folder ...])
#
# SOURCES (default: every *.cc of the calling folder, less EXCLUDE) are
# sorted by their names:
#   *_posix.cc, *_posix_*.cc   only in the POSIX build,
#   *_win32.cc, *_win32_*.cc   only in the Windows build,
#   *_fuzz.cc                  left to cmake/fuzz.cmake (the fuzz build),
#   *_test.cc, *_test_*.cc     into the test executable (test helpers too),
#   the rest                   into the library NAME.
# A module without library sources is an interface library (headers only).
# The library gets the source root as its include folder and links DEPENDS,
# other modules, and LIBS, anything else (system libraries, imported
# targets). The test (TEST, default NAME_test) is made by kyx_test when
# there are test sources and every folder of TEST_REQUIRES is configured; it
# links the module (a SHARED module is loaded, not linked: the test only
# waits for it to be built), TEST_DEPENDS and TEST_LIBS.
#
# DEPENDS and TEST_DEPENDS are checked against cmake/layers.cmake when the
# whole tree is configured (kyx_check_module_depends, called at the end of
# the root CMakeLists.txt): a module may depend on modules of its own folder
# and of the folders its folder may include, a test also on those of
# KYX_TEST_INCLUDES. A dependency that points up or sideways stops the
# configuration.
cmake_policy(SET CMP0057 NEW)  # IN_LIST

# kyx_sort_sources(LIB_OUT TEST_OUT file ...): the naming rule above.
function(kyx_sort_sources lib_out test_out)
  if(WIN32)
    set(other posix)
  else()
    set(other win32)
  endif()
  set(lib "")
  set(test "")
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    if(name MATCHES "_${other}(_[a-z0-9_]+)?\\.cc$" OR name MATCHES "_fuzz\\.cc$")
      continue()
    elseif(name MATCHES "_test(_[a-z0-9_]+)?\\.cc$")
      list(APPEND test ${file})
    else()
      list(APPEND lib ${file})
    endif()
  endforeach()
  set(${lib_out} ${lib} PARENT_SCOPE)
  set(${test_out} ${test} PARENT_SCOPE)
endfunction()

# The folder of the calling CMakeLists.txt, as cmake/layers.cmake names it.
function(kyx_current_folder out)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${relative}")
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

function(kyx_module name)
  cmake_parse_arguments(M "SHARED" "TEST"
    "SOURCES;EXCLUDE;DEPENDS;LIBS;TEST_DEPENDS;TEST_LIBS;TEST_REQUIRES" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  endif()
  if(M_EXCLUDE)
    list(REMOVE_ITEM M_SOURCES ${M_EXCLUDE})
  endif()
  kyx_sort_sources(lib_sources test_sources ${M_SOURCES})
  foreach(dependency ${M_DEPENDS})
    if(NOT TARGET ${dependency})
      message(FATAL_ERROR "${name} needs ${dependency}: configure its folder too (KYX_DIRS)")
    endif()
  endforeach()

  kyx_current_folder(folder)
  if(lib_sources)
    if(M_SHARED)
      add_library(${name} SHARED ${lib_sources})
      set(scope PRIVATE)
    else()
      add_library(${name} STATIC ${lib_sources})
      set(scope PUBLIC)
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    set(scope INTERFACE)
  endif()
  target_link_libraries(${name} ${scope} ${M_DEPENDS} ${M_LIBS})
  string(REPLACE ";" "," depends "${M_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY KYX_MODULE_DEPENDS "${name}|${folder}|${depends}|")

  if(NOT test_sources)
    return()
  endif()
  foreach(required ${M_TEST_REQUIRES})
    if(NOT required IN_LIST KYX_DIRS)
      return()  # the test needs a folder that this build leaves out
    endif()
  endforeach()
  if(NOT M_TEST)
    set(M_TEST ${name}_test)
  endif()
  if(M_SHARED)
    kyx_test(${M_TEST} SOURCES ${test_sources} LIBS ${M_TEST_DEPENDS} ${M_TEST_LIBS})
    add_dependencies(${M_TEST} ${name})
  else()
    kyx_test(${M_TEST} SOURCES ${test_sources} LIBS ${name} ${M_TEST_DEPENDS} ${M_TEST_LIBS})
  endif()
  string(REPLACE ";" "," depends "${M_TEST_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY KYX_MODULE_DEPENDS "${M_TEST}|${folder}|${depends}|test")
endfunction()

# Every module's and module test's DEPENDS against the folder order: called
# once every folder is configured, when the targets of the folders above
# (the test library among them) exist too.
function(kyx_check_module_depends)
  get_property(entries GLOBAL PROPERTY KYX_MODULE_DEPENDS)
  set(violations "")
  foreach(entry ${entries})
    string(REPLACE "|" ";" fields "${entry}|")
    list(GET fields 0 target)
    list(GET fields 1 folder)
    list(GET fields 2 dependencies)
    list(GET fields 3 kind)
    string(REPLACE "," ";" dependencies "${dependencies}")
    set(folders "")
    foreach(dependency ${dependencies})
      if(NOT TARGET ${dependency})
        list(APPEND violations "${target}: ${dependency} is not configured (KYX_DIRS)")
        continue()
      endif()
      # A target's folder is where it is made.
      get_target_property(imported ${dependency} IMPORTED)
      get_target_property(made_in ${dependency} SOURCE_DIR)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} "${made_in}")
      if(imported OR relative MATCHES "^\\.\\./" OR relative STREQUAL "")
        list(APPEND violations "${target}: ${dependency} is no module of the tree (give it as LIBS)")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" dependency_folder "${relative}")
      list(APPEND folders "${dependency}=${dependency_folder}")
    endforeach()
    kyx_layer_depends_violations(${folder} "${kind}" "${folders}" found)
    list(TRANSFORM found PREPEND "${target}: ")
    list(APPEND violations ${found})
  endforeach()
  if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "module dependencies against the folder order of cmake/layers.cmake:\n  ${text}")
  endif()
endfunction()
