# The .deb as Debian installs it: made from the build, its library, CMake
# package and pkg-config file in the multiarch folder and nothing else
# under lib/; unpacked into a scratch root, the consumer finds the library
# there through find_package (CMAKE_PREFIX_PATH=<root>/usr, as for /usr)
# and through pkg-config, and runs.
#
# cmake -DBUILD=<build> -DCPACK=<cpack> -DDPKG_DEB=<dpkg-deb> -DSOURCE=<source> -DWORK=<scratch> -DARCH=<multiarch>
#       -DCC=<C compiler> [-DC_FLAGS=<flags>] -DPKG_CONFIG=<program> -P deb_test.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/step.cmake)

step(${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK})
# The game kit's; the receiver has a .deb of its own.
file(GLOB deb ${WORK}/ruvoreviv_*.deb)
step(${DPKG_DEB} -c ${deb})
string(REGEX MATCHALL "\\./usr/lib/[^ \n]*" lib_entries "${out}")
set(libdir usr/lib/${ARCH})
set(expected ./usr/lib/ ./${libdir}/ ./${libdir}/libruvoreviv.so.1.0.0
    ./${libdir}/libruvoreviv.so.1 ./${libdir}/libruvoreviv.so
    ./${libdir}/pkgconfig/ ./${libdir}/pkgconfig/ruvoreviv.pc
    ./${libdir}/cmake/ ./${libdir}/cmake/RUvoreViv/
    ./${libdir}/cmake/RUvoreViv/RUvoreVivConfig.cmake
    ./${libdir}/cmake/RUvoreViv/RUvoreVivConfigVersion.cmake)
list(SORT expected)
list(SORT lib_entries)
if(NOT lib_entries STREQUAL expected)
  string(REPLACE ";" "\n  " lib_entries "${lib_entries}")
  message(FATAL_ERROR "the .deb's usr/lib holds:\n  ${lib_entries}")
endif()

set(root ${WORK}/root)
step(${DPKG_DEB} -x ${deb} ${root})
step(${CMAKE_COMMAND} -S ${SOURCE}/tests/kit/consumer -B ${WORK}/consumer
     -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${CC}
     -DCMAKE_C_FLAGS=${C_FLAGS} -DCMAKE_PREFIX_PATH=${root}/usr)
step(${CMAKE_COMMAND} --build ${WORK}/consumer)
step(${WORK}/consumer/ruvoreviv-consumer)
if(NOT out STREQUAL "ok\n")
  message(FATAL_ERROR "the consumer found through find_package says:\n${out}")
endif()

set(ENV{PKG_CONFIG_LIBDIR} ${root}/${libdir}/pkgconfig)
step(${PKG_CONFIG} --cflags --libs ruvoreviv)
separate_arguments(flags UNIX_COMMAND "${out}")
set(resolved)
foreach(flag IN LISTS flags)
  if(flag MATCHES "^-[IL](.*)")
    file(REAL_PATH ${CMAKE_MATCH_1} path)
    string(SUBSTRING ${flag} 0 2 option)
    set(flag ${option}${path})
  endif()
  list(APPEND resolved ${flag})
endforeach()
file(REAL_PATH ${root} root)
if(NOT resolved STREQUAL "-I${root}/usr/include;-L${root}/${libdir};-lruvoreviv")
  message(FATAL_ERROR "pkg-config gives: ${out}")
endif()
