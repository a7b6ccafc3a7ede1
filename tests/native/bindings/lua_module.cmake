# Runs lua_module_test.lua in a game folder with the Linux library beside
# it, and the folders its search of the library needs.
#
# cmake -DSOURCE=<project> -DWORK=<scratch> -DLIBRARY=<libruvoreviv.so>
#       -DLUAJIT=<luajit> [-DPRELOAD=<libraries>] -P lua_module.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bindings_support.cmake)
file(REMOVE_RECURSE ${WORK})
game_folder(${WORK} ${LIBRARY})
game_folder(${WORK}/beside ${LIBRARY})
game_folder(${WORK}/cpath ${LIBRARY})
foreach(folder beside alone)
  file(COPY ${SOURCE}/bindings/lua/ruvoreviv.lua DESTINATION ${WORK}/${folder})
endforeach()
run_in_game_folder(${WORK} ${LUAJIT} ${CMAKE_CURRENT_LIST_DIR}/lua_module_test.lua
                   ${SOURCE}/bindings/lua ${WORK}/libruvoreviv.so ${WORK})
expect_ok()
