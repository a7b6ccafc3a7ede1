# Reads a Windows binary of the build as it ships, without running it:
# its machine, its imports (the system's DLLs only) and size bound, the
# debug link to its symbols file beside it and, for the library, its
# exports: exactly the names and ordinals of the .def file, undecorated.
# What a kernel that runs no 32-bit code cannot show by loading the DLL,
# it shows from the file.
#
# cmake -DOBJDUMP=<the toolchain's objdump> -DFILE=<binary>
#       -DARCHITECTURE=<i386|i386:x86-64> [-DDEF=<.def file>]
#       [-DMAX_BYTES=<bound>] -DCHECK_IMPORTS=<check_imports.cmake>
#       -P read_as_shipped.cmake
cmake_minimum_required(VERSION 3.20)
get_filename_component(name ${FILE} NAME)

function(dump variable)
  execute_process(COMMAND ${OBJDUMP} ${ARGN} ${FILE}
    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} ${ARGN} ${FILE} failed (${status}): ${err}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

dump(header -f)
if(NOT header MATCHES "architecture: ([^,\n]+)")
  message(FATAL_ERROR "${name}: objdump names no architecture:\n${header}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL ARCHITECTURE)
  message(FATAL_ERROR "${name} is for ${CMAKE_MATCH_1}, not ${ARCHITECTURE}")
endif()

# Imports and size, by the same rule the build applies after the link.
execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DLIBRARY=${FILE}
  -DMAX_BYTES=${MAX_BYTES} -P ${CHECK_IMPORTS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} fails the imports check")
endif()

# The debug link names the symbols file that lies beside the binary; the
# symbols test reads through it, which also checks its CRC.
dump(link -s -j .gnu_debuglink)
string(REGEX MATCHALL " [0-9a-f]+ [0-9a-f ]+  [^\n]*" rows "${link}")
set(text "")
foreach(row ${rows})
  string(REGEX REPLACE "^ [0-9a-f]+ [0-9a-f ]+  " "" chars "${row}")
  string(APPEND text "${chars}")
endforeach()
set(debug_file ${name}.debug)
string(FIND "${text}" "${debug_file}." at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "${name} has no debug link to ${debug_file}:\n${link}")
endif()
get_filename_component(folder ${FILE} DIRECTORY)
if(NOT EXISTS ${folder}/${debug_file})
  message(FATAL_ERROR "${name} links to ${debug_file}, which is not beside it")
endif()

set(summary "${name}: ${ARCHITECTURE}, system imports only, debug link to ${debug_file}")
if(DEF)
  # The def file's "Name @N" lines against the export table, whose rows
  # count from the ordinal base.
  file(STRINGS ${DEF} def_lines REGEX "^[ \t]+[A-Za-z_][A-Za-z0-9_]* @[0-9]+")
  set(expected "")
  foreach(line ${def_lines})
    string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*) @([0-9]+)" _ "${line}")
    list(APPEND expected "${CMAKE_MATCH_2} ${CMAKE_MATCH_1}")
  endforeach()
  dump(table -p)
  if(NOT table MATCHES "Ordinal Base ([0-9]+)")
    message(FATAL_ERROR "${name} has no export table")
  endif()
  set(base ${CMAKE_MATCH_1})
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]+\n)+"
    names "${table}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${names}")
  set(found "")
  foreach(row ${rows})
    string(REGEX MATCH "\\[ *([0-9]+)\\] (.+)" _ "${row}")
    math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
    list(APPEND found "${ordinal} ${CMAKE_MATCH_2}")
  endforeach()
  list(SORT expected COMPARE NATURAL)
  list(SORT found COMPARE NATURAL)
  if(NOT found STREQUAL expected OR NOT expected)
    list(JOIN expected "\n  " want)
    list(JOIN found "\n  " got)
    message(FATAL_ERROR "${name} exports\n  ${got}\nwhere ${DEF} gives\n  ${want}")
  endif()
  list(LENGTH found count)
  string(APPEND summary ", ${count} exports by the .def's names and ordinals")
endif()
message(STATUS "${summary}")
