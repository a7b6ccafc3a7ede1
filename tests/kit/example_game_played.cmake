# cmake "-DPLAY=<command that plays the game>" -DGAME_DIR=<dir> -DTOOL=<exe>
#       [-DRUN=<command prefix that runs the tool>] -P example_game_played.cmake
# Plays the example game with a driver, which reports what it did (score,
# clicks, keys, name), then checks the entry the game left in its table
# file against that, through the kit's ruvoreviv show --json.
file(GLOB stale ${GAME_DIR}/RUvoreViv*.sav)
if(stale)
  file(REMOVE ${stale})
endif()
execute_process(COMMAND ${PLAY}
  RESULT_VARIABLE status OUTPUT_VARIABLE played ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the driver failed (${status}):\n${played}\n${err}")
endif()
message(STATUS "played:\n${played}")
foreach(field score clicks keys name)
  if(NOT played MATCHES "${field} ([^\r\n]+)")
    message(FATAL_ERROR "the driver did not report ${field}")
  endif()
  set(${field} ${CMAKE_MATCH_1})
endforeach()

execute_process(COMMAND ${RUN} ${TOOL} show --json ${GAME_DIR}/RUvoreViv.sav
  RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ruvoreviv show failed (${status}):\n${json}\n${err}")
endif()
string(JSON entry GET "${json}" levels 0 0)
string(JSON entry_name GET "${entry}" name)
foreach(field score mouseClickCount keyboardCount mousePathLength playTimeMs)
  string(JSON entry_${field} GET "${entry}" ${field})
endforeach()
# "keys N+": at least N, where the system's key repeat decides how many.
set(keys_match EQUAL)
if(keys MATCHES "^([0-9]+)\\+$")
  set(keys ${CMAKE_MATCH_1})
  set(keys_match GREATER_EQUAL)
endif()
if(NOT entry_name STREQUAL name OR NOT entry_score EQUAL score OR
   NOT entry_mouseClickCount EQUAL clicks OR
   NOT entry_keyboardCount ${keys_match} keys OR
   entry_mousePathLength LESS 100 OR entry_playTimeMs LESS 1)
  message(FATAL_ERROR "the best entry of level 1 is\n${entry}\nnot "
          "${name} with ${score} points, ${clicks} clicks, ${keys} repeated keys")
endif()
file(GLOB saved RELATIVE ${GAME_DIR} ${GAME_DIR}/RUvoreViv_*.sav)
if(NOT saved MATCHES "^RUvoreViv_.+_level1\\.sav$")
  message(FATAL_ERROR "no saved game of level 1 beside the game: ${saved}")
endif()
message(STATUS "the table holds ${entry}")
