# GoogleTest for a cross build: built with its compiler from Debian's
# sources (RUVOREVIV_GOOGLETEST_SOURCE, cmake/test_packages.cmake), giving
# GTest::gtest and GTest::gtest_main as find_package does natively.
include_guard(GLOBAL)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${RUVOREVIV_GOOGLETEST_SOURCE}/googletest
                 ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
