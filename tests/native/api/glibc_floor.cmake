# The shared object loads on every C library from FLOOR (a version such as
# 2.28) on: none of the symbol versions it needs from glibc is newer.
#   cmake -DOBJDUMP=objdump -DLIBRARY=libruvoreviv.so -DFLOOR=2.28 -P glibc_floor.cmake
execute_process(COMMAND ${OBJDUMP} -T ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -T ${LIBRARY} failed: ${status}")
endif()
string(REGEX MATCHALL "GLIBC_[0-9.]+\\)? +[^\n]*" needed "${symbols}")
if(NOT needed)
  message(FATAL_ERROR "no GLIBC_ symbol versions in ${LIBRARY}:\n${symbols}")
endif()
set(newer)
foreach(entry IN LISTS needed)
  string(REGEX MATCH "^GLIBC_([0-9.]+)\\)? +(.*)" entry "${entry}")
  if(CMAKE_MATCH_1 VERSION_GREATER FLOOR)
    list(APPEND newer "${CMAKE_MATCH_2} (GLIBC_${CMAKE_MATCH_1})")
  endif()
endforeach()
if(newer)
  list(JOIN newer "\n  " newer)
  message(FATAL_ERROR
    "${LIBRARY} needs a C library newer than ${FLOOR}:\n  ${newer}")
endif()
