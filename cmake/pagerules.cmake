# The rules of webgen/pagerules.txt (which tags part no words, which
# elements hide their text, the number form's alphabets) in the two forms the
# build puts them in: C++ tables for the index's writer (webgen/pagetext.cc,
# webgen/indexwriter.cc) and script values for the pane's script
# (templates/make_shared.cmake). Both come from the same lines.
#
#   cmake -DDATA=<pagerules.txt> -DTAGS=<tags.inc> -DDIGITS=<digits.inc> -P pagerules.cmake
# writes the C++ forms; templates/make_shared.cmake includes this file for
# pagerules_script().

# The names of one kind ("inline", "hidden"), in file order.
function(pagerules_names data kind out)
  if(NOT EXISTS "${data}")
    message(FATAL_ERROR "pagerules: ${data} is missing")
  endif()
  file(STRINGS "${data}" lines REGEX "^${kind} ")
  set(names "")
  foreach(line ${lines})
    string(REGEX REPLACE "^${kind} " "" name "${line}")
    if(NOT name MATCHES "^[a-z][a-z0-9:]*$")
      message(FATAL_ERROR "pagerules: \"${line}\" names no tag in lower case")
    endif()
    list(APPEND names "${name}")
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "pagerules: ${data} has no ${kind} records")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# One alphabet ("more", "last"): 32 distinct printable ASCII digits, none
# that a script string would have to escape.
function(pagerules_digits data which out)
  file(STRINGS "${data}" lines REGEX "^digits ${which} ")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "pagerules: ${data} needs one \"digits ${which}\" record")
  endif()
  string(REGEX REPLACE "^digits ${which} " "" digits "${lines}")
  string(LENGTH "${digits}" length)
  if(NOT length EQUAL 32 OR NOT digits MATCHES "^[A-Za-z0-9!$%&*+,./:=?@^_|~-]+$")
    message(FATAL_ERROR "pagerules: the ${which} digits are not 32 plain characters: ${digits}")
  endif()
  if(which STREQUAL "more")
    # The last digit of a number is known by its alphabet alone.
    pagerules_digits("${data}" last last)
    foreach(i RANGE 31)
      string(SUBSTRING "${digits}" ${i} 1 c)
      string(FIND "${last}" "${c}" at)
      if(at GREATER_EQUAL 0)
        message(FATAL_ERROR "pagerules: \"${c}\" is a digit of both alphabets")
      endif()
    endforeach()
  endif()
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

# The script forms: a table of tag names as the DOM names elements (upper
# case) for "inline" and "hidden", the alphabet as a string for "more" and
# "last".
function(pagerules_script data kind out)
  if(kind STREQUAL "more" OR kind STREQUAL "last")
    pagerules_digits("${data}" ${kind} digits)
    set(${out} "\"${digits}\"" PARENT_SCOPE)
    return()
  endif()
  pagerules_names("${data}" ${kind} names)
  set(text "")
  foreach(name ${names})
    string(TOUPPER "${name}" upper)
    if(text)
      string(APPEND text ", ")
    endif()
    string(APPEND text "\"${upper}\": 1")
  endforeach()
  set(${out} "{ ${text} }" PARENT_SCOPE)
endfunction()

function(pagerules_cc_names data kind array out)
  pagerules_names("${data}" ${kind} names)
  set(text "const char* const ${array}[] = {\n")
  foreach(name ${names})
    string(APPEND text "    \"${name}\",\n")
  endforeach()
  string(APPEND text "};\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(pagerules_write path text)
  file(WRITE "${path}.part" "// Made by cmake/pagerules.cmake from ${DATA}.\n${text}")
  file(RENAME "${path}.part" "${path}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  pagerules_cc_names("${DATA}" inline kInlineTags inlineTags)
  pagerules_cc_names("${DATA}" hidden kHiddenElements hiddenElements)
  pagerules_write("${TAGS}" "${inlineTags}${hiddenElements}")
  pagerules_digits("${DATA}" more more)
  pagerules_digits("${DATA}" last last)
  pagerules_write("${DIGITS}" "const char kMoreDigits[] = \"${more}\";\nconst char kLastDigits[] = \"${last}\";\n")
endif()
