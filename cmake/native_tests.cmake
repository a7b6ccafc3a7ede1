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
# registers each test found in it as a ctest test of its own. SHARED_OBJECT
# is for programs that load libruvoreviv.so as a game does
# (support/loaded_library.h): they get its path as RUVOREVIV_SHARED_OBJECT
# and are built after it. TIMEOUT bounds each test (ctest's default
# otherwise). PROPERTIES are further ctest properties of each test (a
# fixture it needs, its environment). Its counterpart for the Windows build is add_wine_test
# (wine.cmake).
include_guard(GLOBAL)
find_package(GTest REQUIRED)
include(GoogleTest)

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
  if(arg_PROPERTIES)
    gtest_discover_tests(${arg_NAME} PROPERTIES ${arg_PROPERTIES})
  else()
    gtest_discover_tests(${arg_NAME})
  endif()
endfunction()
