# Tests of the Windows build, run under wine.
#
# Included by tests/wine/CMakeLists.txt in the cross build only; the
# emulator applies to targets made in that directory and below. It provides:
#
# - GoogleTest built with the mingw toolchain from the system's sources
#   (GTest::gtest and GTest::gtest_main, as in the native build);
# - CMAKE_CROSSCOMPILING_EMULATOR (and RUVOREVIV_WINE_RUN, the same as a
#   list for scripts): the build's wine loader in a prefix inside the build
#   tree, with HOME there too, no debug output and nothing sought online,
#   so that add_test runs a Windows program like a native one;
# - two ctest fixtures: wine_prefix (makes the prefix once per build tree,
#   with a 1024x768 virtual desktop for display tests, and starts a
#   persistent wineserver so that each test starts in a fraction of a
#   second) and its cleanup (stops the wineserver);
# - add_wine_test(NAME <name> SOURCES <files...> [DISPLAY] [LIBS <libs...>])
#   builds a static test program from the sources with GoogleTest's main,
#   copies RUvoreViv.dll next to it and registers each TEST and TEST_F found
#   in the sources as a ctest test of its own (a fresh process, so a fresh
#   copy of the library's state), requiring the fixtures. LIBS are linked
#   too (for instance a static core library to test directly). DISPLAY
#   marks tests that need an X display (windows, hooks, message boxes):
#   they get the label "display" and a resource lock, and run under
#   xvfb-run. Its counterpart for the native build is add_native_test
#   (native_tests.cmake).
#
# Tests load the DLL with support/loaded_library.h, from beside the program
# or, through "wine/library_under_test.h", from a copy in a fresh directory
# of their own when they care where its files go. Run the tests one at a
# time:
#   xvfb-run -a ctest --test-dir <build> -j1
include_guard(GLOBAL)
include(GoogleTest)

include(${CMAKE_CURRENT_LIST_DIR}/googletest_from_source.cmake)

# A 64-bit build runs in a win64 prefix, which runs 32-bit programs too
# where the kernel does. WINELOADER is the loader that wine starts further
# programs with and the one the scripts run: the build's own
# (wine_loader.cmake), never a script that might pick the other.
set(RUVOREVIV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(RUVOREVIV_WINE_HOME ${CMAKE_BINARY_DIR}/home)
set(RUVOREVIV_WINE_ENV
    WINEPREFIX=${RUVOREVIV_WINE_PREFIX} WINEARCH=${RUVOREVIV_WINE_ARCH} WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
    WINELOADER=${RUVOREVIV_WINE_LOADER} HOME=${RUVOREVIV_WINE_HOME})
set(RUVOREVIV_WINE_RUN ${CMAKE_COMMAND} -E env
    ${RUVOREVIV_WINE_ENV} ${RUVOREVIV_WINE_LOADER})
set(CMAKE_CROSSCOMPILING_EMULATOR ${RUVOREVIV_WINE_RUN})

add_library(ruvoreviv_wine_test_support INTERFACE)
target_include_directories(ruvoreviv_wine_test_support INTERFACE
  ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(ruvoreviv_wine_test_support INTERFACE GTest::gtest_main)

set(wine_fixture_script ${CMAKE_CURRENT_LIST_DIR}/wine-fixture.sh)
add_test(NAME wine_prefix_setup
         COMMAND ${CMAKE_COMMAND} -E env ${RUVOREVIV_WINE_ENV}
                 bash ${wine_fixture_script} setup)
add_test(NAME wine_prefix_cleanup
         COMMAND ${CMAKE_COMMAND} -E env ${RUVOREVIV_WINE_ENV}
                 bash ${wine_fixture_script} cleanup)
set_tests_properties(wine_prefix_setup PROPERTIES
  FIXTURES_SETUP wine_prefix RESOURCE_LOCK wineserver)
set_tests_properties(wine_prefix_cleanup PROPERTIES
  FIXTURES_CLEANUP wine_prefix RESOURCE_LOCK wineserver)

function(add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "DISPLAY" "NAME" "SOURCES;LIBS")
  if(NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "add_wine_test needs NAME and SOURCES")
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE ruvoreviv_wine_test_support
                        ${arg_LIBS})
  if(TARGET ruvoreviv_library)
    # One copy of the DLL per test folder, renewed whenever the DLL is
    # rebuilt, so a test never runs a stale library.
    string(MD5 folder_key "${CMAKE_CURRENT_BINARY_DIR}")
    set(copy_target wine_library_copy_${folder_key})
    if(NOT TARGET ${copy_target})
      get_target_property(library_name ruvoreviv_library OUTPUT_NAME)
      set(copied ${CMAKE_CURRENT_BINARY_DIR}/${library_name}${CMAKE_SHARED_LIBRARY_SUFFIX})
      add_custom_command(OUTPUT ${copied}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                $<TARGET_FILE:ruvoreviv_library> ${copied}
        DEPENDS ruvoreviv_library
        VERBATIM)
      add_custom_target(${copy_target} DEPENDS ${copied})
    endif()
    add_dependencies(${arg_NAME} ${copy_target})
  endif()

  gtest_add_tests(TARGET ${arg_NAME} SOURCES ${arg_SOURCES}
                  TEST_LIST registered)
  # A case that GTEST_SKIPs (what wine cannot show) counts as skipped, not
  # passed: gtest_add_tests reads the exit status alone.
  set_tests_properties(${registered} PROPERTIES
    FIXTURES_REQUIRED wine_prefix TIMEOUT 60
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(arg_DISPLAY)
    set_tests_properties(${registered} PROPERTIES
      LABELS display RESOURCE_LOCK display)
  endif()
endfunction()
