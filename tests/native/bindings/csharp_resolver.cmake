# Compiles the C# binding as for .NET 6 with csharp_resolver_test.cs, which
# stands in for the runtime's NativeLibrary, and runs it over three folders
# (csharp_resolver_test.cs says what it checks).
#
# cmake -DSOURCE=<project> -DWORK=<scratch> -DLIBRARY=<libruvoreviv.so>
#       -DMCS=<mcs> -DMONO=<mono> -P csharp_resolver.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/bindings_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/empty ${WORK}/versioned ${WORK}/both)
file(COPY_FILE ${LIBRARY} ${WORK}/versioned/libruvoreviv.so.1)
game_folder(${WORK}/both ${LIBRARY})
file(COPY_FILE ${LIBRARY} ${WORK}/both/libruvoreviv.so.1)
game_folder(${WORK} ${LIBRARY})
compile_csharp(${WORK}/resolver.exe -define:NET6_0_OR_GREATER
               ${CMAKE_CURRENT_LIST_DIR}/csharp_resolver_test.cs
               ${SOURCE}/bindings/csharp/RUvoreViv.cs)
run_in_game_folder(${WORK} ${MONO} ${WORK}/resolver.exe ${WORK}/empty
                   ${WORK}/versioned ${WORK}/both)
expect_ok()
