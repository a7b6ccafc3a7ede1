# The bindings guide's C# and Lua programs (the first csharp and the first
# lua block of docs/bindings.md), copied out of an installed kit with its
# bindings and its Linux library, as a reader of the guide would, and run;
# both print the list the guide shows and leave the table it describes.
#
# cmake -DPREFIX=<installed kit> -DWORK=<scratch> -DMCS=<mcs> -DMONO=<mono>
#       -DLUAJIT=<luajit> [-DPRELOAD=<libraries>] -P guide_examples.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bindings_support.cmake)
set(share ${PREFIX}/share/ruvoreviv)
file(READ ${share}/docs/bindings.md guide)

# The text of the first block fenced as language.
function(example language variable)
  string(FIND "${guide}" "```${language}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "docs/bindings.md has no ${language} block")
  endif()
  string(LENGTH "```${language}\n" fence)
  math(EXPR start "${start} + ${fence}")
  string(SUBSTRING "${guide}" ${start} -1 rest)
  string(FIND "${rest}" "\n```" end)
  string(SUBSTRING "${rest}" 0 ${end} text)
  set(${variable} "${text}\n" PARENT_SCOPE)
endfunction()

function(expect_table folder)
  step(${PREFIX}/bin/ruvoreviv show --json ${folder}/RUvoreViv.sav)
  string(JSON name GET "${out}" levels 1 0 name)
  string(JSON score GET "${out}" levels 1 0 score)
  if(NOT name STREQUAL "Zoé" OR NOT score EQUAL 230 OR
     NOT EXISTS ${folder}/RUvoreViv_Zo_.sav)
    message(FATAL_ERROR "${folder}: the table holds ${name} ${score}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(library ${PREFIX}/lib/libruvoreviv.so.1)

set(folder ${WORK}/csharp)
game_folder(${folder} ${library})
example(csharp program)
file(WRITE ${folder}/Game.cs "${program}")
file(COPY ${share}/bindings/csharp/RUvoreViv.cs DESTINATION ${folder})
compile_csharp(${folder}/Game.exe ${folder}/Game.cs ${folder}/RUvoreViv.cs)
run_in_game_folder(${folder} ${MONO} Game.exe)
if(NOT status EQUAL 0 OR NOT out STREQUAL "1. Zoé 230\n")
  message(FATAL_ERROR "the C# example (${status}) prints:\n${out}\n${err}")
endif()
expect_table(${folder})

set(folder ${WORK}/lua)
game_folder(${folder} ${library})
example(lua program)
file(WRITE ${folder}/game.lua "${program}")
file(COPY ${share}/bindings/lua/ruvoreviv.lua DESTINATION ${folder})
run_in_game_folder(${folder} ${LUAJIT} game.lua)
if(NOT status EQUAL 0 OR NOT out STREQUAL "1. Zoé 230\n")
  message(FATAL_ERROR "the Lua example (${status}) prints:\n${out}\n${err}")
endif()
expect_table(${folder})
message(STATUS "the guide's examples: ok")
