# The folders of the source tree, lowest first, and what the files of each
# may include besides their own folder's headers. The root CMakeLists.txt
# configures the folders in this order; the test include_order
# (check_include_order.cmake) fails on any include that points elsewhere,
# above all on one that points up.
#
# Each entry is "folder: allowed ...", where "<" stands for every folder
# listed before this one and a path with a file name (grvdll/grv_api.h)
# allows that one header. The engine stand-in is a separate binary: it sees
# only the byte helpers and the name index. Its C interface header is the
# contract that the add-on binds by name, so the binding and the pack reader
# may see that header, and nothing else of it.
#
# Test code (*_test.cc, *_test_*.cc, *_test.h, test_*.h, testing_*.h and
# files in a testing/ subfolder) may also include KYX_TEST_INCLUDES: the one
# test library and the engine stand-in, whose writer makes the fixture
# databases.
set(KYX_LAYERS
  "textops:"
  "nameindex: textops"
  "rtf: textops"
  "platform: <"
  "base: <"
  "engine: < grvdll/grv_api.h"
  "templpack: < grvdll/grv_api.h"
  "settings: <"
  "webgen: <"
  "options: <"
  "addon: <"
  "grvdll: textops nameindex"
  "host: <"
  "testing: <"
  "templates:"
  "tests: <"
  "bench: <")
set(KYX_TEST_INCLUDES testing grvdll)

# KYX_ALL_DIRS: the folders in that order.
set(KYX_ALL_DIRS "")
foreach(entry ${KYX_LAYERS})
  string(REGEX REPLACE ":.*" "" dir "${entry}")
  list(APPEND KYX_ALL_DIRS ${dir})
endforeach()

# kyx_layer_allowed(DIR OUT): the list of folders and headers DIR may
# include, "<" expanded.
function(kyx_layer_allowed dir out)
  set(before "")
  foreach(entry ${KYX_LAYERS})
    string(REGEX REPLACE ":.*" "" name "${entry}")
    if(name STREQUAL dir)
      string(REGEX REPLACE "^[^:]*:" "" allowed "${entry}")
      string(STRIP "${allowed}" allowed)
      separate_arguments(allowed)
      list(TRANSFORM allowed REPLACE "^<$" "${before}")
      string(REPLACE ";;" ";" allowed "${allowed}")
      set(${out} ${allowed} PARENT_SCOPE)
      return()
    endif()
    list(APPEND before ${name})
  endforeach()
  message(FATAL_ERROR "${dir} is not in KYX_LAYERS (cmake/layers.cmake)")
endfunction()

# kyx_layer_depends_violations(DIR KIND DEPENDENCIES OUT): one line for each
# dependency of a module of DIR whose folder DIR may not include;
# DEPENDENCIES are "target=folder" pairs, KIND "test" for a test (which may
# also use KYX_TEST_INCLUDES). The module helper (module.cmake) checks every
# module with it.
function(kyx_layer_depends_violations dir kind dependencies out)
  kyx_layer_allowed(${dir} allowed)
  if(kind STREQUAL "test")
    list(APPEND allowed ${KYX_TEST_INCLUDES})
  endif()
  set(found "")
  foreach(pair ${dependencies})
    string(REGEX REPLACE "=.*" "" target "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" folder "${pair}")
    if(NOT folder STREQUAL dir AND NOT folder IN_LIST allowed)
      list(JOIN allowed " " allowed_text)
      list(APPEND found "depends on ${target} of ${folder}/ (${dir}/ may use: ${allowed_text})")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
