# The programs and libraries the tests need beyond the build tools, found
# once for the whole test tree. A test whose package is missing is left out
# (its folder tests the variable found here), and the configure ends with
# one message that names the missing packages and the command installing
# them, so that a build from source needs the build tools alone. With
# RUVOREVIV_REQUIRE_TEST_PACKAGES on, as tests/run-all.sh configures, a
# missing package stops the configure instead: CI leaves no test out.
include_guard(GLOBAL)

option(RUVOREVIV_REQUIRE_TEST_PACKAGES
  "Stop at configure when a package that a test needs is missing, instead of leaving that test out"
  OFF)

function(ruvoreviv_missing_test_package package)
  set_property(GLOBAL APPEND PROPERTY RUVOREVIV_MISSING_TEST_PACKAGES ${package})
endfunction()

# A program, in <variable> (a cache entry, as find_program makes it).
function(ruvoreviv_test_program variable package)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    ruvoreviv_missing_test_package(${package})
  endif()
endfunction()

# find_package(<name> <arguments>...); <name>_FOUND says whether it was.
macro(ruvoreviv_test_package name package)
  find_package(${name} ${ARGN})
  if(NOT ${name}_FOUND)
    ruvoreviv_missing_test_package(${package})
  endif()
endmacro()

# The Debian package that a name stands for is the one
# tools/install-deps.sh installs.
if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/wine_loader.cmake)
  # GoogleTest is built with the cross compiler from Debian's sources.
  set(RUVOREVIV_GOOGLETEST_SOURCE /usr/src/googletest)
  if(NOT EXISTS ${RUVOREVIV_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt)
    ruvoreviv_missing_test_package(googletest)
  endif()
  ruvoreviv_test_program(RUVOREVIV_CLANG clang clang clang-14)
  ruvoreviv_test_program(RUVOREVIV_CLANGXX clang clang++ clang++-14)
  ruvoreviv_test_program(RUVOREVIV_LLD_LINK lld lld-link lld-link-14)
else()
  ruvoreviv_test_package(GTest libgtest-dev)
  ruvoreviv_test_package(OpenSSL libssl-dev)
  # The example game's X11 version, which the kit test builds.
  ruvoreviv_test_package(X11 libx11-dev)
  ruvoreviv_test_program(RUVOREVIV_XVFB_RUN xvfb xvfb-run)
  ruvoreviv_test_program(RUVOREVIV_XDOTOOL xdotool xdotool)
  ruvoreviv_test_program(RUVOREVIV_NODE nodejs node nodejs)
  ruvoreviv_test_program(RUVOREVIV_NPM npm npm)
  ruvoreviv_test_program(RUVOREVIV_CHROMIUM chromium chromium chromium-browser)
  # The C# binding under Mono, the Lua module under LuaJIT, the LÖVE example.
  ruvoreviv_test_program(RUVOREVIV_MCS mono-mcs mcs)
  ruvoreviv_test_program(RUVOREVIV_MONO mono-runtime mono)
  ruvoreviv_test_program(RUVOREVIV_LUAJIT luajit luajit)
  ruvoreviv_test_program(RUVOREVIV_LOVE love love)
  # The .deb, made and unpacked; dpkg-shlibdeps needs file.
  ruvoreviv_test_program(RUVOREVIV_DPKG_DEB dpkg-dev dpkg-deb)
  ruvoreviv_test_program(RUVOREVIV_DPKG_SHLIBDEPS dpkg-dev dpkg-shlibdeps)
  ruvoreviv_test_program(RUVOREVIV_FILE file file)
  # The portal's receiver and its tests; portal/CMakeLists.txt looked.
  foreach(package ${RUVOREVIV_PORTAL_MISSING_PACKAGES})
    ruvoreviv_missing_test_package(${package})
  endforeach()
endif()
ruvoreviv_test_program(RUVOREVIV_PKG_CONFIG pkg-config pkg-config pkgconf)

# The one message, once every folder has been read.
function(ruvoreviv_report_test_packages)
  get_property(missing GLOBAL PROPERTY RUVOREVIV_MISSING_TEST_PACKAGES)
  if(NOT missing)
    return()
  endif()
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing " " names)
  set(text "The tests that need these packages are left out, as they are not installed: ${names}. `tools/install-deps.sh test` installs them (as root); -DRUVOREVIV_TESTS=OFF builds no tests.")
  if(RUVOREVIV_REQUIRE_TEST_PACKAGES)
    message(FATAL_ERROR "${text}")
  endif()
  message(WARNING "${text}")
endfunction()
