# The LÖVE example of an installed kit, set up as its README says (the Lua
# module and the library beside main.lua), played by play_love_scores.sh on
# a virtual display of its own; the entry it reports read back with the
# kit's ruvoreviv from the table in LÖVE's save folder for the game, under
# a data folder outside ASCII.
#
# cmake -DPREFIX=<installed kit> -DWORK=<scratch> -DLOVE=<love>
#       -DXVFB_RUN=<xvfb-run> [-DPRELOAD=<libraries>] -P love_example.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bindings_support.cmake)
set(share ${PREFIX}/share/ruvoreviv)
# A folder name outside ASCII, with a space, as a player's may be.
set(folder "${WORK}/Zoé Games/love-scores")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY "${WORK}/Zoé Games")
file(COPY ${share}/examples/love-scores DESTINATION "${WORK}/Zoé Games")
file(COPY ${share}/bindings/lua/ruvoreviv.lua DESTINATION "${folder}")
game_folder("${folder}" ${PREFIX}/lib/libruvoreviv.so.1)

string(REPLACE ";" ":" game_preload "${PRELOAD}")
set(PRELOAD "")  # for the game alone, not for the display and xdotool
set(data "${WORK}/Zoé data")
run_in_game_folder(${WORK} ${CMAKE_COMMAND} -E env GAME_PRELOAD=${game_preload}
  "XDG_DATA_HOME=${data}"
  ${XVFB_RUN} -a bash ${CMAKE_CURRENT_LIST_DIR}/play_love_scores.sh ${LOVE} "${folder}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game was not played (${status}):\n${out}\n${err}")
endif()
foreach(field score clicks name)
  if(NOT out MATCHES "${field} ([^\n]+)")
    message(FATAL_ERROR "the driver did not report ${field}:\n${out}")
  endif()
  set(${field} ${CMAKE_MATCH_1})
endforeach()

step(${PREFIX}/bin/ruvoreviv show --json "${data}/love/ruvoreviv-love-scores/RUvoreViv.sav")
string(JSON entry GET "${out}" levels 0 0)
string(JSON entry_name GET "${entry}" name)
string(JSON entry_score GET "${entry}" score)
string(JSON entry_clicks GET "${entry}" mouseClickCount)
string(JSON entry_path GET "${entry}" mousePathLength)
if(NOT entry_name STREQUAL name OR NOT entry_score EQUAL score OR
   NOT entry_clicks EQUAL clicks OR entry_path LESS 100)
  message(FATAL_ERROR "the best entry of level 1 is\n${entry}\nnot ${name} "
                      "with ${score} points and ${clicks} clicks")
endif()
message(STATUS "the LÖVE example: ${entry}")
