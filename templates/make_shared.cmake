# Makes one of the shared site files out of the classic templates and the
# files that hold only what the shared forms add, so that every rule, function
# and line of markup stands in one file of templates/ only.
#
#   cmake -DNAME=<file made> -DSOURCE=<templates folder> -DOUTPUT=<path>
#         -DWORDFOLD=<wordfold.txt> -DWORDFOLD_FORMS=<cmake/wordfold.cmake>
#         -DPAGERULES=<pagerules.txt> -DPAGERULES_FORMS=<cmake/pagerules.cmake>
#         -DPIECED=<templates made of their own file and pieces, "|" between> -P make_shared.cmake
#
# The pieces: the text inside a template's <style> block, inside its first
# <script> block, or a whole file; some forms then have a few texts replaced.
# A piece that is not there (a template changed its shape) stops the build
# rather than make a file without it. Written to a temporary name first.

cmake_minimum_required(VERSION 3.16)

set(made "")

# A template's text with every "// @KYX_PIECE <file>@" line given way to
# that file of templates/ from its "@KYX_PIECE_START@" line on: a piece that
# two templates share stands in one file.
function(read_source name out)
  if(NOT EXISTS "${SOURCE}/${name}")
    message(FATAL_ERROR "${NAME}: ${SOURCE}/${name} is missing")
  endif()
  file(READ "${SOURCE}/${name}" text)
  string(REGEX MATCHALL "[ ]*// @KYX_PIECE [A-Za-z0-9_.]+@\n" marks "${text}")
  foreach(mark ${marks})
    string(REGEX REPLACE "^[ ]*// @KYX_PIECE ([A-Za-z0-9_.]+)@\n$" "\\1" piece_name "${mark}")
    if(NOT EXISTS "${SOURCE}/${piece_name}")
      message(FATAL_ERROR "${NAME}: ${name} asks for ${piece_name}, which is missing")
    endif()
    file(READ "${SOURCE}/${piece_name}" piece)
    string(FIND "${piece}" "@KYX_PIECE_START@\n" start)
    if(start LESS 0)
      message(FATAL_ERROR "${NAME}: ${piece_name} has no @KYX_PIECE_START@ line")
    endif()
    math(EXPR start "${start} + 18")
    string(SUBSTRING "${piece}" ${start} -1 piece)
    string(REPLACE "${mark}" "${piece}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text between "<open>\n" and "</close>", where the block is the first one.
function(block_of name open close out)
  read_source(${name} text)
  string(FIND "${text}" "${open}\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "${NAME}: no ${open} block in ${name}")
  endif()
  string(LENGTH "${open}\n" skip)
  math(EXPR start "${start} + ${skip}")
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "${close}" end)
  if(end LESS 0)
    message(FATAL_ERROR "${NAME}: the ${open} block of ${name} is not closed")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

macro(add_style name)
  block_of(${name} "<style>" "</style>" piece)
  string(APPEND made "${piece}")
endmacro()
macro(add_script name)
  block_of(${name} "<script>" "</script>" piece)
  string(APPEND made "${piece}")
endmacro()
macro(add_file name)
  read_source(${name} piece)
  string(APPEND made "${piece}")
endmacro()
macro(start_from name)
  read_source(${name} made)
endmacro()

# Replaces the one place of "old" in what is made so far.
function(replace_once old new)
  string(FIND "${made}" "${old}" at)
  string(FIND "${made}" "${old}" last REVERSE)
  if(at LESS 0 OR NOT at EQUAL last)
    message(FATAL_ERROR "${NAME}: \"${old}\" does not stand exactly once")
  endif()
  string(REPLACE "${old}" "${new}" result "${made}")
  set(made "${result}" PARENT_SCOPE)
endfunction()

# The text inside the first <open> ... </close> block, tags included, gives
# way to "new".
function(replace_block open close new)
  string(FIND "${made}" "${open}" start)
  string(SUBSTRING "${made}" ${start} -1 rest)
  string(FIND "${rest}" "${close}" end)
  if(start LESS 0 OR end LESS 0)
    message(FATAL_ERROR "${NAME}: no ${open} block to replace")
  endif()
  string(LENGTH "${close}" closeLength)
  math(EXPR after "${start} + ${end} + ${closeLength}")
  string(SUBSTRING "${made}" 0 ${start} before)
  string(SUBSTRING "${made}" ${after} -1 tail)
  set(made "${before}${new}${tail}" PARENT_SCOPE)
endfunction()

set(styleLink "<link rel=\"stylesheet\" href=\"kyx2web_shared.css\">")
set(scriptLink "<script src=\"kyx2web_shared.js\"></script>")

string(REPLACE "|" ";" PIECED "${PIECED}")
if(NAME IN_LIST PIECED)
  # A template of its own name, its pieces put in.
  start_from(${NAME})
elseif(NAME STREQUAL "kyx2web_shared.css")
  add_style(kyx2web_htmlstyle.html)
  add_style(kyx2web_outline.html)
  # The absent page's rule for the whole page holds for that page only.
  set(before "${made}")
  set(made "")
  add_style(kyx2web_absent.html)
  replace_once("html { background:" "html.zorbelsoft-absent { background:")
  set(made "${before}${made}")
  add_file(kyx2web_shared_more.css)
elseif(NAME STREQUAL "kyx2web_shared.js")
  add_script(kyx2web_jstree.html)
  add_script(kyx2web_headline.html)
  add_file(kyx2web_shared_more.js)
  # The word fold table, from the file the index's writer is built from.
  include("${WORDFOLD_FORMS}")
  wordfold_script("${WORDFOLD}" table)
  replace_once("\"@KYX_WORDFOLD_TABLE@\"" "\"${table}\"")
  # The tag lists and the number form's alphabets, from the file the index's
  # writer is built from.
  include("${PAGERULES_FORMS}")
  foreach(rule INLINE_TAGS:inline HIDDEN_TAGS:hidden MORE_DIGITS:more LAST_DIGITS:last)
    string(REPLACE ":" ";" rule "${rule}")
    list(GET rule 0 placeholder)
    list(GET rule 1 kind)
    pagerules_script("${PAGERULES}" ${kind} value)
    replace_once("\"@KYX_${placeholder}@\"" "${value}")
  endforeach()
elseif(NAME STREQUAL "kyx2web_shared_index.html")
  start_from(index.html)
  replace_once("<meta charset=\"utf-8\">\n"
               "<meta charset=\"utf-8\">\n<meta name=\"color-scheme\" content=\"light dark\">\n")
  replace_once("</title>\n" "</title>\n${scriptLink}\n<script>zorbelsoft_site.frameset();</script>\n")
  replace_once("bordercolor=\"#dfe4eb\"" "bordercolor=\"#8b96a5\"")
  # The fallback's text takes its colour from the theme.
  replace_once(";color:#1f2937\">" "\">")
elseif(NAME STREQUAL "kyx2web_shared_absent.html")
  start_from(kyx2web_absent.html)
  replace_once("<html lang=\"en\">" "<html lang=\"en\" class=\"zorbelsoft-absent\">")
  replace_block("<style>" "</style>" "${styleLink}\n${scriptLink}")
elseif(NAME STREQUAL "kyx2web_shared_jstree.html")
  start_from(kyx2web_jstree.html)
  replace_block("<script>" "</script>" "${scriptLink}")
  read_source(kyx2web_search_more.html search)
  replace_once("</div>\n<div class=\"zorbelsoft-treetools\"" "</div>\n${search}<div class=\"zorbelsoft-treetools\"")
elseif(NAME STREQUAL "kyx2web_shared_outline.html")
  start_from(kyx2web_outline.html)
  replace_block("<style>" "</style>" "${styleLink}\n${scriptLink}")
  read_source(kyx2web_search_more.html search)
  replace_once("</div>\n<table class=\"zorbelsoft-outline\">"
               "</div>\n${search}<table id=\"zorbelsoft_outline\" class=\"zorbelsoft-outline\">")
  # The shared script marks the row of the page shown, whichever way it opened.
  replace_block("<script>" "</script>\n" "")
elseif(NAME STREQUAL "kyx2web_shared_headline.html")
  start_from(kyx2web_headline.html)
  replace_block("\n<script>\n" "</script>" "${scriptLink}")
else()
  message(FATAL_ERROR "make_shared.cmake does not know how to make ${NAME}")
endif()

file(WRITE "${OUTPUT}.part" "${made}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
