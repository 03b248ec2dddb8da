# The table of word characters and their folded form (webgen/wordfold.txt,
# made by scripts/make_wordfold.py) in the two forms the build puts it in:
# C++ records for the search index's writer (webgen/wordfold.cc) and one
# script string for the pane's script (templates/make_shared.cmake). Both
# come from the same lines, so the writer and the pane fold alike.
#
#   cmake -DDATA=<wordfold.txt> -DOUTPUT=<file.inc> -P wordfold.cmake
# writes the C++ form; templates/make_shared.cmake includes this file for
# wordfold_script().

# The table's records (comments dropped), one list element each.
function(wordfold_records data out)
  if(NOT EXISTS "${data}")
    message(FATAL_ERROR "wordfold: ${data} is missing")
  endif()
  file(STRINGS "${data}" lines REGEX "^[WRSDM] ")
  list(LENGTH lines count)
  if(count LESS 100)
    message(FATAL_ERROR "wordfold: ${data} holds too few records")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The records as the inside of a double-quoted script string: "|" between
# records, blanks between fields.
function(wordfold_script data out)
  wordfold_records("${data}" lines)
  string(REPLACE ";" "|" text "${lines}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The records as C++ initializers {kind, a, b, delta, {folded...}}.
function(wordfold_cc data out)
  wordfold_records("${data}" lines)
  set(text "")
  foreach(line ${lines})
    string(REPLACE " " ";" f "${line}")
    list(GET f 0 kind)
    list(LENGTH f n)
    if(kind STREQUAL "M")
      list(GET f 1 cp)
      list(SUBLIST f 2 -1 folded)
      list(TRANSFORM folded PREPEND "0x")
      string(REPLACE ";" "," folded "${folded}")
      string(APPEND text "{'M',0x${cp},0,0,{${folded}}},\n")
    elseif(kind STREQUAL "D")
      list(GET f 1 a)
      list(GET f 2 b)
      string(APPEND text "{'D',0x${a},0x${b},0,{}},\n")
    elseif(kind STREQUAL "W")
      list(GET f 1 a)
      list(GET f 2 b)
      string(APPEND text "{'W',0x${a},0x${b},0,{}},\n")
    else()
      list(GET f 1 a)
      list(GET f 2 b)
      list(GET f 3 delta)
      string(APPEND text "{'${kind}',0x${a},0x${b},${delta},{}},\n")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  wordfold_cc("${DATA}" records)
  file(WRITE "${OUTPUT}.part" "// Made by cmake/wordfold.cmake from ${DATA}.\n${records}")
  file(RENAME "${OUTPUT}.part" "${OUTPUT}")
endif()
