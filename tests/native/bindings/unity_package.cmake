# The Unity package made by bindings/unity/make_package.cmake, which checks
# what it makes (its files, package.json, the assembly's name beside the
# plugins'): here from the Linux library and two stand-ins with the PE
# headers of an x86 and an x64 DLL (the native build has no DLL; the
# downloads' package is made from the real ones). Also: the two DLLs
# swapped are refused; the binding as compiled for each kind of Unity
# editor and player is on where the package has a library and off, and
# usable without one, elsewhere; a table left open by the last Play is
# ended at the next; the sample compiles with each input backend alone and
# with both, and hands the library the input of a frame through each, the
# table kept in Application.persistentDataPath.
#
# cmake -DSOURCE=<project> -DWORK=<scratch> -DLIBRARY=<libruvoreviv.so>
#       -DTOOL=<ruvoreviv> -DMCS=<mcs> -DMONO=<mono> [-DPRELOAD=<libraries>]
#       -P unity_package.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bindings_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# "MZ", e_lfanew = 0x40, then "PE\0\0" and the machine.
set(architectures x86 x64)
set(machines "\\x4c\\x01" "\\x64\\x86")
foreach(architecture machine IN ZIP_LISTS architectures machines)
  execute_process(COMMAND printf "MZ%058d\\x40\\x00\\x00\\x00PE\\x00\\x00${machine}%0200d" 0 0
    OUTPUT_FILE ${WORK}/${architecture}.dll)
endforeach()

set(make ${SOURCE}/bindings/unity/make_package.cmake)
step(${CMAKE_COMMAND} -DWIN32_DLL=${WORK}/x86.dll -DWIN64_DLL=${WORK}/x64.dll
     -DLINUX_LIBRARY=${LIBRARY} -DOUTPUT_DIR=${WORK}/packages -P ${make})
file(GLOB made RELATIVE ${WORK}/packages ${WORK}/packages/*)
if(NOT made MATCHES "^RUvoreViv-[0-9]+\\.[0-9]+\\.[0-9]+-unity\\.tgz$")
  message(FATAL_ERROR "the package maker left: ${made}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DWIN32_DLL=${WORK}/x64.dll
  -DWIN64_DLL=${WORK}/x86.dll -DLINUX_LIBRARY=${LIBRARY}
  -DOUTPUT_DIR=${WORK}/swapped -P ${make}
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "needs PE i386" OR EXISTS ${WORK}/swapped/${made})
  message(FATAL_ERROR "the swapped DLLs were taken (${status}):\n${err}")
endif()

set(binding ${SOURCE}/bindings/csharp/RUvoreViv.cs)
set(stub ${CMAKE_CURRENT_LIST_DIR}/unity_stub.cs)
set(sample ${SOURCE}/bindings/unity/package/Samples~/HighScores/HighScoresSample.cs)
set(unity UNITY_5_3_OR_NEWER)

# Each case: the defines of a Unity build, or "none" for no Unity, and
# whether the binding calls the library there.
set(guard_cases
  "none|on" "RUVOREVIV_DISABLED|off"
  "${unity},UNITY_EDITOR,UNITY_EDITOR_WIN,UNITY_STANDALONE_OSX|on"
  "${unity},UNITY_EDITOR,UNITY_EDITOR_LINUX,UNITY_STANDALONE_LINUX|on"
  "${unity},UNITY_EDITOR,UNITY_EDITOR_OSX,UNITY_STANDALONE_WIN|off"
  "${unity},UNITY_STANDALONE_WIN|on" "${unity},UNITY_STANDALONE_LINUX|on"
  "${unity},UNITY_STANDALONE_OSX|off" "${unity},UNITY_ANDROID|off"
  "${unity},UNITY_IOS|off" "${unity},UNITY_WEBGL|off"
  "${unity},UNITY_STANDALONE_WIN,RUVOREVIV_DISABLED|off")
set(index 0)
foreach(case IN LISTS guard_cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 defines)
  list(GET case 1 expected)
  math(EXPR index "${index} + 1")
  set(folder ${WORK}/guard-${index})
  file(MAKE_DIRECTORY ${folder})
  compile_csharp(${folder}/guard.exe -define:${defines}
                 ${CMAKE_CURRENT_LIST_DIR}/unity_guard_test.cs ${binding} ${stub})
  # No library in the folder: one that is off must not need it.
  run_in_game_folder(${folder} ${MONO} ${folder}/guard.exe)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${expected}\n")
    message(FATAL_ERROR "with ${defines} the binding says (${status}): ${out}${err}\n"
                        "not ${expected}")
  endif()
endforeach()

set(folder ${WORK}/reload)
game_folder(${folder} ${LIBRARY})
compile_csharp(${folder}/reload.exe -define:${unity},UNITY_STANDALONE_LINUX
               ${CMAKE_CURRENT_LIST_DIR}/unity_reload_test.cs ${binding} ${stub})
run_in_game_folder(${folder} ${MONO} ${folder}/reload.exe)
expect_ok()

# Without either backend the sample reads no input, and compiles.
compile_csharp(${WORK}/sample-no-input.exe -target:library ${sample} ${binding} ${stub})
foreach(backends ENABLE_INPUT_SYSTEM ENABLE_LEGACY_INPUT_MANAGER
        "ENABLE_INPUT_SYSTEM,ENABLE_LEGACY_INPUT_MANAGER")
  set(folder ${WORK}/sample-${backends})
  game_folder(${folder} ${LIBRARY})
  compile_csharp(${folder}/sample.exe -define:${unity},UNITY_STANDALONE_LINUX,${backends}
                 ${CMAKE_CURRENT_LIST_DIR}/unity_sample_test.cs ${sample} ${binding} ${stub})
  run_in_game_folder(${folder} ${MONO} ${folder}/sample.exe)
  expect_ok()
  step(${TOOL} show --json ${folder}/persistent/RUvoreViv.sav)
  string(JSON entry GET "${out}" levels 1 0)
  string(JSON name GET "${entry}" name)
  string(JSON score GET "${entry}" score)
  string(JSON clicks GET "${entry}" mouseClickCount)
  string(JSON keys GET "${entry}" keyboardCount)
  if(NOT name STREQUAL "Ann" OR NOT score EQUAL 50 OR NOT clicks EQUAL 1 OR
     NOT keys EQUAL 2)
    message(FATAL_ERROR "the sample with ${backends} left: ${entry}")
  endif()
endforeach()
message(STATUS "the Unity package: ok")
