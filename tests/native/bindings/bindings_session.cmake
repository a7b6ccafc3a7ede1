# Runs a binding's test program in a game folder of its own, with the Linux
# library beside it and every file the library reads or writes inside WORK,
# then reads the table the program leaves with `ruvoreviv show --json`. The
# C# and the Lua test play the same session, so one set of expectations
# serves both.
#
# cmake -DLANGUAGE=csharp|lua -DSOURCE=<project> -DWORK=<scratch>
#       -DLIBRARY=<libruvoreviv.so> -DTOOL=<ruvoreviv> [-DPRELOAD=<libraries>]
#       [-DMCS=<mcs> -DMONO=<mono>] [-DLUAJIT=<luajit>] -P bindings_session.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bindings_support.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
game_folder(${WORK} ${LIBRARY})
set(tests ${SOURCE}/tests/native/bindings)
if(LANGUAGE STREQUAL csharp)
  compile_csharp(${WORK}/test.exe ${tests}/csharp_test.cs
                 ${SOURCE}/bindings/csharp/RUvoreViv.cs)
  run_in_game_folder(${WORK} ${MONO} ${WORK}/test.exe)
else()
  run_in_game_folder(${WORK} ${LUAJIT} ${tests}/lua_test.lua
                     ${SOURCE}/bindings/lua ${WORK}/libruvoreviv.so)
endif()
expect_ok()

# Look and Send, twice each, found no RUvoreViv.ini.
string(REGEX MATCHALL "Can't open config - missed \"ruvoreviv.ini\" file"
       refusals "${err}")
list(LENGTH refusals refusal_count)
if(NOT refusal_count EQUAL 4)
  message(FATAL_ERROR "expected 4 refused page requests, got:\n${err}")
endif()

step(${TOOL} show --json ${WORK}/RUvoreViv.sav)
set(table "${out}")
function(expect value)
  string(JSON actual ERROR_VARIABLE error GET "${table}" ${ARGN})
  if(error OR NOT actual STREQUAL value)
    string(REPLACE ";" "." where "${ARGN}")
    message(FATAL_ERROR "${where}: expected \"${value}\", got \"${actual}\" ${error}\n${table}")
  endif()
endfunction()
expect(ON valid)
expect(3 levelCount)
expect(4 entriesPerLevel)
expect("01234567890123456789012345678901" lastName)
expect("Zoé ß €" levels 2 0 name)
expect(300 levels 2 0 score)
expect(2 levels 2 0 mouseClickCount)
expect(1 levels 2 0 keyboardCount)
# The first part's game, through the raw declarations, moved down.
expect("Ann" levels 2 1 name)
expect(70 levels 2 1 score)
expect(1 levels 2 1 mouseClickCount)
expect(1 levels 2 1 keyboardCount)
# The binding's table of windows-1252 against the tool's.
expect("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ" levels 0 1 name)
expect("01234567890123456789012345678901" levels 1 0 name)
expect(10 levels 1 3 score)

# The folder the program named: the table taken into it, then renamed there.
step(${TOOL} show --json "${WORK}/saves/Zoé/RUvoreViv.sav")
set(table "${out}")
expect("Zoé ß €" levels 2 0 name)
expect("Folder" levels 1 0 name)
message(STATUS "${LANGUAGE}: ok")
