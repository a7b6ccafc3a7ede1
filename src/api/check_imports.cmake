# Prints the DLLs that LIBRARY imports and its size, and fails when it
# imports anything but the system DLLs every Windows has (the library must
# run with nothing beside it) or when it is larger than MAX_BYTES, where that
# is given. With LINK_MAP, the linker's map of a library linked without the
# C runtime's startup, it also fails when an object brings what only that
# startup would run: static constructors or destructors, initialiser
# tables, thread-local data. Run with -DOBJDUMP=... -DLIBRARY=...
# [-DMAX_BYTES=...] [-DLINK_MAP=...] -P.
cmake_minimum_required(VERSION 3.20)
set(allowed KERNEL32.DLL USER32.DLL ADVAPI32.DLL SHELL32.DLL RPCRT4.DLL
            MSVCRT.DLL)

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set(imports "")
set(foreign "")
foreach(line ${lines})
  string(REGEX REPLACE "DLL Name: *" "" name "${line}")
  string(STRIP "${name}" name)
  list(APPEND imports ${name})
  string(TOUPPER "${name}" upper)
  if(NOT upper IN_LIST allowed)
    list(APPEND foreign ${name})
  endif()
endforeach()

file(SIZE ${LIBRARY} size)
math(EXPR kib "(${size} + 1023) / 1024")
list(JOIN imports ", " shown)
get_filename_component(file_name ${LIBRARY} NAME)
message(STATUS "${file_name}: ${size} bytes (${kib} KiB), imports ${shown}")
if(MAX_BYTES AND size GREATER MAX_BYTES)
  message(FATAL_ERROR "${file_name} has ${size} bytes, more than its bound of ${MAX_BYTES}")
endif()
if(foreign)
  list(JOIN foreign ", " shown)
  message(FATAL_ERROR "${file_name} imports DLLs that are not the system's: ${shown}")
endif()

if(LINK_MAP)
  file(STRINGS ${LINK_MAP} startup_sections
       REGEX "^ \\.(ctors|dtors|init_array|fini_array|tls|CRT)[^ ]* +0x[0-9a-f]+ +0x0*[1-9a-f]")
  if(startup_sections)
    list(JOIN startup_sections "\n" shown)
    message(FATAL_ERROR "${file_name} is linked without the C runtime's startup, but these need it:\n${shown}")
  endif()
endif()
