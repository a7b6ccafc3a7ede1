# The wine loader that runs this Windows build's programs, and whether it
# runs on this machine.
#
# Debian's `wine` script always starts the 32-bit loader once wine32 is
# installed, so the 64-bit build names the 64-bit loader itself; the
# 32-bit build names the 32-bit one. Whether it runs is found out by
# starting it, once per build tree: a kernel built without 32-bit x86
# support refuses the 32-bit loader ("Exec format error") whatever its
# version says. It sets
#
#   RUVOREVIV_WINE_LOADER      the loader (a cache entry: another place can
#                              be named at configure time)
#   RUVOREVIV_WINE_ARCH        win32 or win64, the prefix's architecture
#   RUVOREVIV_WINE_RUNS        whether the loader started
#   RUVOREVIV_WINE_NOT_RUN     why not, when it did not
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
  set(RUVOREVIV_WINE_RUNS OFF)
  set(RUVOREVIV_WINE_NOT_RUN "no wine loader is installed")
  return()
endif()

if(NOT DEFINED RUVOREVIV_WINE_PROBED OR
   NOT RUVOREVIV_WINE_PROBED STREQUAL RUVOREVIV_WINE_LOADER)
  # Through bash, which names a refused binary as the system refused it
  # (a plain exec would fall back to reading it as a shell script).
  execute_process(COMMAND bash -c [["$0" --version]] ${RUVOREVIV_WINE_LOADER}
    RESULT_VARIABLE wine_status OUTPUT_VARIABLE wine_version
    ERROR_VARIABLE wine_refusal
    TIMEOUT 60)
  if(wine_status EQUAL 0)
    set(wine_runs ON)
    set(wine_why "")
    string(STRIP "${wine_version}" wine_version)
    message(STATUS "Windows programs run under ${RUVOREVIV_WINE_LOADER} (${wine_version})")
  else()
    set(wine_runs OFF)
    string(STRIP "${wine_refusal}" wine_refusal)
    string(REGEX REPLACE ".*: " "" wine_refusal "${wine_refusal}")
    set(wine_why "${RUVOREVIV_WINE_LOADER} does not start on this machine (${wine_refusal}, status ${wine_status})")
    message(STATUS "Windows programs are not run: ${wine_why}")
  endif()
  set(RUVOREVIV_WINE_PROBED ${RUVOREVIV_WINE_LOADER} CACHE INTERNAL "")
  set(RUVOREVIV_WINE_RUNS_CACHED ${wine_runs} CACHE INTERNAL "")
  set(RUVOREVIV_WINE_NOT_RUN_CACHED "${wine_why}" CACHE INTERNAL "")
endif()
set(RUVOREVIV_WINE_RUNS ${RUVOREVIV_WINE_RUNS_CACHED})
set(RUVOREVIV_WINE_NOT_RUN "${RUVOREVIV_WINE_NOT_RUN_CACHED}")
