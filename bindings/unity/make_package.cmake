# Makes RUvoreViv-<version>-unity.tgz, the Unity package: the C# binding,
# its assembly definition, the project's license and the libraries of the
# three builds, each with the .meta file that assigns it to its players, in
# the package manager's tarball layout (everything under package/). Refuses a library that is not
# of the kind its place needs, then checks the tarball it made.
#
# cmake -DWIN32_DLL=<x86 RUvoreViv.dll> -DWIN64_DLL=<x64 RUvoreViv.dll>
#       -DLINUX_LIBRARY=<x86-64 libruvoreviv.so> -DOUTPUT_DIR=<folder>
#       [-DWORK=<scratch folder>] -P make_package.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/unity_package.cmake)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)

file(STRINGS ${source}/include/ruvoreviv.h version
  REGEX "^#define RUVOREVIV_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX REPLACE "[^;]*_(MAJOR|MINOR|PATCH) +([0-9]+)" "\\2" version "${version}")
string(REPLACE ";" "." version "${version}")

if(NOT WORK)
  set(WORK ${OUTPUT_DIR}/unity-package.work)
endif()
set(stage ${WORK}/stage)
file(REMOVE_RECURSE ${WORK})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/package DESTINATION ${stage}
  PATTERN package.json.in EXCLUDE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/package.json.in
  ${stage}/package/package.json @ONLY)
file(COPY ${source}/bindings/csharp/RUvoreViv.cs
  DESTINATION ${stage}/package/Runtime)
file(COPY_FILE ${source}/LICENSE ${stage}/package/LICENSE.md)

set(places x86/RUvoreViv.dll x86_64/RUvoreViv.dll Linux/x86_64/libruvoreviv.so)
set(inputs "${WIN32_DLL}" "${WIN64_DLL}" "${LINUX_LIBRARY}")
find_program(strip NAMES strip)
foreach(place input IN ZIP_LISTS places inputs)
  if(NOT EXISTS "${input}")
    message(FATAL_ERROR "no library for Runtime/Plugins/${place}: \"${input}\"")
  endif()
  library_kind("${input}" kind)
  plugin_kind(${place} expected)
  if(NOT kind STREQUAL expected)
    message(FATAL_ERROR "${input} is ${kind}; Runtime/Plugins/${place} needs ${expected}")
  endif()
  set(staged ${stage}/package/Runtime/Plugins/${place})
  file(COPY_FILE "${input}" ${staged})
  # The DLLs are linked stripped; the shared object as built keeps its
  # symbol table.
  if(kind STREQUAL "ELF x86-64" AND strip)
    execute_process(COMMAND ${strip} --strip-unneeded ${staged})
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(tarball ${OUTPUT_DIR}/RUvoreViv-${version}-unity.tgz)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${tarball} package
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not make ${tarball}")
endif()
check_unity_package(${tarball} ${WORK}/check ${source} ${version})
file(REMOVE_RECURSE ${WORK})
message(STATUS "Made ${tarball}")
