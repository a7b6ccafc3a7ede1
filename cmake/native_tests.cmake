# Tests of the native build, run on the build machine.
#
# Included by tests/native/CMakeLists.txt. It provides GoogleTest and
#
#   add_native_test(NAME <name> SOURCES <files...> [LIBS <libs...>]
#                   [DEFINITIONS <definitions...>] [DEPENDS <targets...>]
#                   [SHARED_OBJECT] [TIMEOUT <seconds>]
#                   [PROPERTIES <name> <value>...])
#
# which builds a test program from the sources with GoogleTest's main,
# linked with LIBS and compiled with DEFINITIONS, built after DEPENDS, and
# registers each test found in it as a ctest test of its own. DEPENDS are
# the build's programs that the test starts. SHARED_OBJECT is for programs
# that load libruvoreviv.so as a game does (support/loaded_library.h): they
# get its path as RUVOREVIV_SHARED_OBJECT and are built after it. TIMEOUT
# bounds each test (ctest's default otherwise). PROPERTIES are further
# ctest properties of each test (a fixture it needs, its environment). Its
# counterpart for the Windows build is add_wine_test (wine.cmake).
#
# A Linux build for another processor (cmake/toolchain-i686-linux.cmake)
# runs each test program under CMAKE_CROSSCOMPILING_EMULATOR, which ctest
# and the test discovery put before it. Such a program cannot start another
# of its build's programs (the kernel runs no code of that processor), so
# a test with DEPENDS is left out there; ruvoreviv_leave_out names it, and
# ruvoreviv_report_left_out says in one line what was left out and why.
include_guard(GLOBAL)
if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/googletest_from_source.cmake)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# ruvoreviv_leave_out(<why> <tests or folders...>)
function(ruvoreviv_leave_out why)
  list(JOIN ARGN " " names)
  set_property(GLOBAL APPEND PROPERTY RUVOREVIV_LEFT_OUT "${names} (${why})")
endfunction()

# The one line, at configure and in <build>/left_out_tests.txt for the
# script that runs the tests; no file where nothing was left out.
function(ruvoreviv_report_left_out)
  get_property(left_out GLOBAL PROPERTY RUVOREVIV_LEFT_OUT)
  set(file ${PROJECT_BINARY_DIR}/left_out_tests.txt)
  if(NOT left_out)
    file(REMOVE ${file})
    return()
  endif()
  list(JOIN left_out "; " text)
  set(text "Left out of this build's tests: ${text}")
  message(STATUS "${text}")
  file(WRITE ${file} "${text}\n")
endfunction()

add_library(ruvoreviv_test_support INTERFACE)
target_include_directories(ruvoreviv_test_support INTERFACE
  ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(ruvoreviv_test_support INTERFACE GTest::gtest GTest::gtest_main)

function(add_native_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "SHARED_OBJECT" "NAME;TIMEOUT"
                        "SOURCES;LIBS;DEFINITIONS;DEPENDS;PROPERTIES")
  if(NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "add_native_test needs NAME and SOURCES")
  endif()
  if(arg_DEPENDS AND CMAKE_CROSSCOMPILING)
    ruvoreviv_leave_out("start the build's programs, which only the emulator runs"
      ${arg_NAME})
    return()
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE ruvoreviv_test_support ${arg_LIBS})
  if(arg_DEFINITIONS)
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_SHARED_OBJECT)
    target_link_libraries(${arg_NAME} PRIVATE ${CMAKE_DL_LIBS})
    target_compile_definitions(${arg_NAME} PRIVATE
      RUVOREVIV_SHARED_OBJECT="$<TARGET_FILE:ruvoreviv_library>")
    list(APPEND arg_DEPENDS ruvoreviv_library)
  endif()
  if(arg_DEPENDS)
    add_dependencies(${arg_NAME} ${arg_DEPENDS})
  endif()
  if(arg_TIMEOUT)
    list(APPEND arg_PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  # What a library under test saves in a user's data folder lands in the
  # build tree, never in the home of whoever runs the tests.
  list(APPEND arg_PROPERTIES ENVIRONMENT_MODIFICATION
    "XDG_DATA_HOME=set:${PROJECT_BINARY_DIR}/tests/user-data-home")
  gtest_discover_tests(${arg_NAME} PROPERTIES ${arg_PROPERTIES})
endfunction()
