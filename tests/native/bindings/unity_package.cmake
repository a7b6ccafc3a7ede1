# The Unity package made by bindings/unity/make_package.cmake, which checks
# what it makes: here from the Linux library and two stand-ins with the PE
# headers of an x86 and an x64 DLL (the native build has no DLL; the
# downloads' package is made from the real ones). Also: the two DLLs
# swapped are refused, and the package's sample compiles against the
# binding and the members of Unity's engine it uses.
#
# cmake -DSOURCE=<project> -DWORK=<scratch> -DLIBRARY=<libruvoreviv.so>
#       -DMCS=<mcs> -P unity_package.cmake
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

step(${MCS} -langversion:7.2 -warnaserror -target:library -out:${WORK}/sample.dll
     ${SOURCE}/bindings/unity/package/Samples~/HighScores/HighScoresSample.cs
     ${SOURCE}/bindings/csharp/RUvoreViv.cs ${CMAKE_CURRENT_LIST_DIR}/unity_stub.cs)
message(STATUS "the Unity package: ok")
