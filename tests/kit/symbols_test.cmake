# A crash address read with the symbols download, as a developer reads one
# from a player's machine: the shipped library from the kit, installed after
# the symbols archive is made (as the downloads are made from one link),
# its debug file from the symbols archive put beside it, and addr2line, which
# finds the debug file through the library's debug link and accepts it only
# when its CRC matches. The address is that of KVVOvoraInit (on Windows the
# DLL's image base and the export's address, ordinal 11).
#
# cmake -DBUILD=<build> -DARCHIVE=<symbols archive>
#       -DWORK=<scratch> -DSYSTEM=windows|linux -DOBJDUMP=... -DNM=...
#       -DADDR2LINE=... -P symbols_test.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/step.cmake)

file(REMOVE_RECURSE ${WORK})
step(${CMAKE_COMMAND} --build ${BUILD} --target symbols)
set(PREFIX ${WORK}/prefix)
step(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
file(ARCHIVE_EXTRACT INPUT ${ARCHIVE} DESTINATION ${WORK}/symbols)
get_filename_component(folder ${ARCHIVE} NAME)
string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" folder "${folder}")
set(symbols ${WORK}/symbols/${folder})
if(NOT EXISTS ${symbols}/LICENSE)
  message(FATAL_ERROR "${ARCHIVE} holds no ${folder}/LICENSE")
endif()

if(SYSTEM STREQUAL windows)
  set(place bin)
  set(library RUvoreViv.dll)
else()
  set(place lib)
  file(GLOB library RELATIVE ${PREFIX}/lib ${PREFIX}/lib/libruvoreviv.so.*.*.*)
endif()
set(crash ${WORK}/crash)
file(MAKE_DIRECTORY ${crash})
file(COPY ${PREFIX}/${place}/${library} ${symbols}/${place}/${library}.debug
     DESTINATION ${crash})
foreach(tool ruvoreviv ruvoreviv.exe)
  if(EXISTS ${PREFIX}/bin/${tool} AND NOT EXISTS ${symbols}/bin/${tool}.debug)
    message(FATAL_ERROR "${ARCHIVE} holds no debug file of bin/${tool}")
  endif()
endforeach()

# The shipped binary holds no debug information of its own.
step(${OBJDUMP} -h ${crash}/${library})
if(out MATCHES "\\.debug_info")
  message(FATAL_ERROR "the kit's ${library} is not stripped")
endif()

if(SYSTEM STREQUAL windows)
  step(${OBJDUMP} -p ${crash}/${library})
  if(NOT out MATCHES "ImageBase[ \t]+([0-9a-fA-F]+)")
    message(FATAL_ERROR "no image base in ${library}")
  endif()
  set(base ${CMAKE_MATCH_1})
  if(NOT out MATCHES "\\+base\\[ *11\\] ([0-9a-fA-F]+) Export RVA")
    message(FATAL_ERROR "no export of ordinal 11 in ${library}")
  endif()
  math(EXPR address "0x${base} + 0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
else()
  step(${NM} -D --defined-only ${crash}/${library})
  if(NOT out MATCHES "([0-9a-fA-F]+) T KVVOvoraInit\n")
    message(FATAL_ERROR "no KVVOvoraInit among the exports of ${library}")
  endif()
  set(address 0x${CMAKE_MATCH_1})
endif()

step(${ADDR2LINE} -f -e ${crash}/${library} ${address})
if(NOT out MATCHES "^KVVOvoraInit\n([^\n]*/)?src/api/exports\\.cc:[0-9]+")
  message(FATAL_ERROR "addr2line reads ${address} in ${library} as\n${out}")
endif()
message(STATUS "${address} in ${library}: ${out}")

# A debug file of another build is refused: the link names its CRC.
file(APPEND ${crash}/${library}.debug "x")
step(${ADDR2LINE} -f -e ${crash}/${library} ${address})
if(NOT out MATCHES "\n\\?\\?:")
  message(FATAL_ERROR "addr2line took a changed debug file:\n${out}")
endif()
