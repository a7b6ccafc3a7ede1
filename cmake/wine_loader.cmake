# The wine loader that runs this Windows build's programs, and whether it
# runs on this machine.
#
# Debian's `wine` script always starts the 32-bit loader once wine32 is
# installed, so the 64-bit build names the 64-bit loader itself; the
# 32-bit build names the 32-bit one. Whether it runs is found out by
# starting it at each configure (wine_probe.cmake). It sets
#
#   RUVOREVIV_WINE_LOADER      the loader (a cache entry: another place can
#                              be named at configure time)
#   RUVOREVIV_WINE_ARCH        win32 or win64, the prefix's architecture
#   RUVOREVIV_WINE_RUNS        whether the loader started (the configure
#                              says why when it did not)
include_guard(GLOBAL)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(wine_arch win64)
  set(wine_names wine64 wine)
else()
  set(wine_arch win32)
  set(wine_names wine)
endif()
# Debian keeps the loaders themselves out of PATH, behind its script.
find_program(RUVOREVIV_WINE_LOADER NAMES ${wine_names} HINTS /usr/lib/wine
  DOC "The wine loader for this build's architecture")
set(RUVOREVIV_WINE_ARCH ${wine_arch} CACHE INTERNAL "The wine prefix's architecture")

if(NOT RUVOREVIV_WINE_LOADER)
  ruvoreviv_missing_test_package(wine)
  set(RUVOREVIV_WINE_RUNS OFF CACHE INTERNAL "Whether the wine loader starts here")
  return()
endif()

# Asked at every configure, not kept in the cache: a build tree outlives
# the machine it was made on, and starting the loader takes milliseconds.
include(${CMAKE_CURRENT_LIST_DIR}/wine_probe.cmake)
ruvoreviv_wine_loader_starts(${RUVOREVIV_WINE_LOADER} wine_runs wine_said)
if(wine_runs)
  message(STATUS "Windows programs run under ${RUVOREVIV_WINE_LOADER} (${wine_said})")
else()
  message(STATUS "Windows programs are not run, only read as they ship: ${wine_said}")
endif()
# In the cache for the trees that play this build's programs (tests/browser).
set(RUVOREVIV_WINE_RUNS ${wine_runs} CACHE INTERNAL "Whether the wine loader starts here")
