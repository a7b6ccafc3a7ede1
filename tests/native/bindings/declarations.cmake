# Compiles the C# declarations test with the binding and runs it on the
# header (csharp_declarations.cs says what it compares).
#
# cmake -DSOURCE=<project> -DWORK=<scratch> -DHEADER=<ruvoreviv.h>
#       -DMCS=<mcs> -DMONO=<mono> -P declarations.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bindings_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
compile_csharp(${WORK}/declarations.exe
               ${CMAKE_CURRENT_LIST_DIR}/csharp_declarations.cs
               ${SOURCE}/bindings/csharp/RUvoreViv.cs)
execute_process(COMMAND ${MONO} ${WORK}/declarations.exe ${HEADER}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_ok()
