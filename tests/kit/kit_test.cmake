# The kit as a game developer receives it: installs the build into a
# scratch prefix, checks the layout, and builds and runs a consumer against
# that prefix alone, through every way of linking the kit offers. Leaves
# WORK/consumer-cmake/ (the consumer with its library beside it) and
# WORK/example/ (the example game) for the tests that follow.
#
# cmake -DBUILD=<build> -DSOURCE=<source> -DWORK=<scratch> -DSYSTEM=windows|linux
#       -DCC=<C compiler> [-DC_FLAGS=<flags>] [-DTOOLCHAIN=<file>]
#       [-DRUN=<command prefix that runs a program>] [-DPKG_CONFIG=<program>]
#       [-DCLANG=... -DCLANGXX=... -DLLD_LINK=... -DDLLTOOL=... -DARCH=x86|x64]
#       -P kit_test.cmake
cmake_minimum_required(VERSION 3.20)
set(prefix ${WORK}/prefix)
set(consumer ${SOURCE}/tests/kit/consumer)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/step.cmake)

# Runs a consumer program and expects its "ok".
function(run_consumer program)
  step(${RUN} ${program})
  if(NOT out MATCHES "^ok\r?\n$")
    message(FATAL_ERROR "${program} says:\n${out}")
  endif()
  message(STATUS "${program}: ok")
endfunction()

step(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(expected
  include/ruvoreviv.h
  lib/cmake/RUvoreViv/RUvoreVivConfig.cmake
  lib/cmake/RUvoreViv/RUvoreVivConfigVersion.cmake
  lib/pkgconfig/ruvoreviv.pc
  share/ruvoreviv/README.md
  share/ruvoreviv/LICENSE
  share/ruvoreviv/CHANGELOG.md
  share/ruvoreviv/docs/integrating.md
  share/ruvoreviv/RUvoreViv.ini
  share/ruvoreviv/RIDORuveza/top.jpg
  share/ruvoreviv/examples/click-target/CMakeLists.txt
  share/ruvoreviv/docs/bindings.md
  share/ruvoreviv/bindings/csharp/RUvoreViv.cs
  share/ruvoreviv/bindings/lua/ruvoreviv.lua)
if(SYSTEM STREQUAL windows)
  list(APPEND expected bin/RUvoreViv.dll bin/ruvoreviv.exe
       lib/libRUvoreViv.dll.a lib/RUvoreViv.lib
       share/ruvoreviv/cmake/toolchain-mingw-i686.cmake
       share/ruvoreviv/cmake/toolchain-mingw-x86_64.cmake)
  set(library ${prefix}/bin/RUvoreViv.dll)
  set(exe .exe)
else()
  list(APPEND expected bin/ruvoreviv lib/libruvoreviv.so lib/libruvoreviv.so.1
       lib/libruvoreviv.so.1.0.0 share/doc/ruvoreviv/copyright)
  set(library ${prefix}/lib/libruvoreviv.so.1)
  set(exe "")
  # The portal's receiver, where it was built.
  if(PORTAL)
    list(APPEND expected bin/ruvoreviv-portal share/ruvoreviv/docs/portal.md
         share/ruvoreviv/portal/ruvoreviv-portal.example.json)
  endif()
endif()
foreach(file ${expected})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the kit lacks ${file}")
  endif()
endforeach()
# The kit's README and docs are the kit's: they send nobody to the source
# tree's scripts, which the kit does not hold.
file(GLOB kit_docs ${prefix}/share/ruvoreviv/README.md ${prefix}/share/ruvoreviv/docs/*)
foreach(doc ${kit_docs})
  file(READ ${doc} text)
  foreach(foreign "tools/demo.sh" "tests/run-all.sh" "tests/" "build/demo-native"
                  "developing.md")
    string(FIND "${text}" "${foreign}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the kit's ${doc} names ${foreign}, which the kit lacks")
    endif()
  endforeach()
endforeach()
if(SYSTEM STREQUAL linux)
  file(READ_SYMLINK ${prefix}/lib/libruvoreviv.so link)
  step(objdump -p ${prefix}/lib/libruvoreviv.so.1.0.0)
  if(NOT link STREQUAL "libruvoreviv.so.1" OR
     NOT out MATCHES "SONAME +libruvoreviv\\.so\\.1\n")
    message(FATAL_ERROR "libruvoreviv.so -> ${link}; the library's SONAME is not libruvoreviv.so.1")
  endif()
endif()
step(${RUN} ${prefix}/bin/ruvoreviv${exe} --version)
if(NOT out MATCHES "^ruvoreviv 1\\.0\\.0")
  message(FATAL_ERROR "ruvoreviv --version: ${out}")
endif()

# CMake: find_package(RUvoreViv) and RUvoreViv::RUvoreViv. A cross
# toolchain looks for packages under its own root only, so the kit is named
# by RUvoreViv_DIR, as for any package outside that root.
set(configure ${CMAKE_COMMAND} -DCMAKE_BUILD_TYPE=Release
    -DRUvoreViv_DIR=${prefix}/lib/cmake/RUvoreViv -DCMAKE_C_FLAGS=${C_FLAGS})
if(TOOLCHAIN)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
else()
  list(APPEND configure -DCMAKE_C_COMPILER=${CC})
endif()
step(${configure} -S ${consumer} -B ${WORK}/consumer-cmake)
step(${CMAKE_COMMAND} --build ${WORK}/consumer-cmake)
run_consumer(${WORK}/consumer-cmake/ruvoreviv-consumer${exe})

# pkg-config: the flags it gives, and nothing else. On Windows -lRUvoreViv
# is GNU ld's way to libRUvoreViv.dll.a.
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
  step(${PKG_CONFIG} --cflags --libs ruvoreviv)
  separate_arguments(flags UNIX_COMMAND "${out}")
  separate_arguments(extra UNIX_COMMAND "${C_FLAGS}")
  if(SYSTEM STREQUAL windows)
    list(APPEND extra -static)
  else()
    list(APPEND extra "-Wl,-rpath,$ORIGIN")
  endif()
  # A folder as a game ships: the program with the library beside it.
  function(game_folder directory)
    file(MAKE_DIRECTORY ${directory})
    if(SYSTEM STREQUAL windows)
      file(COPY ${library} DESTINATION ${directory})
    else()
      file(COPY_FILE ${prefix}/lib/libruvoreviv.so.1.0.0
           ${directory}/libruvoreviv.so.1)
    endif()
  endfunction()
  set(directory ${WORK}/consumer-pkg-config)
  game_folder(${directory})
  step(${CC} -std=c99 -Wall -Wextra -pedantic -Werror ${extra}
       ${consumer}/main.c ${consumer}/session.c ${flags}
       -o ${directory}/ruvoreviv-consumer${exe})
  run_consumer(${directory}/ruvoreviv-consumer${exe})

  # Under a sysroot, as cross wrappers set one, with the kit inside it:
  # pkg-config prefixes every path outside the sysroot with it, and the
  # .pc's paths, found from its own place, must come out where the kit is.
  set(sysroot ${WORK}/sysroot)
  file(COPY ${prefix}/ DESTINATION ${sysroot}/opt/ruvoreviv-kit)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${sysroot})
  set(ENV{PKG_CONFIG_LIBDIR} ${sysroot}/opt/ruvoreviv-kit/lib/pkgconfig)
  step(${PKG_CONFIG} --cflags --libs ruvoreviv)
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
  set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
  string(REGEX MATCH "-I[^ \n]+" include_flag "${out}")
  string(SUBSTRING "${include_flag}" 2 -1 include_dir)
  if(NOT EXISTS "${include_dir}/ruvoreviv.h")
    message(FATAL_ERROR "under a sysroot pkg-config gives ${out}")
  endif()
  message(STATUS "under a sysroot: ${out}")
  separate_arguments(sysroot_flags UNIX_COMMAND "${out}")
  set(directory ${WORK}/consumer-sysroot)
  game_folder(${directory})
  step(${CC} -std=c99 -Wall -Wextra -pedantic -Werror ${extra}
       ${consumer}/main.c ${consumer}/session.c ${sysroot_flags}
       -o ${directory}/ruvoreviv-consumer${exe})

  # The guide's minimal session, as a reader would copy it from the kit.
  file(READ ${prefix}/share/ruvoreviv/docs/integrating.md guide)
  string(FIND "${guide}" "## A minimal session" at)
  string(SUBSTRING "${guide}" ${at} -1 guide)
  string(FIND "${guide}" "```c\n" start)
  math(EXPR start "${start} + 5")
  string(SUBSTRING "${guide}" ${start} -1 guide)
  string(FIND "${guide}" "```" length)
  string(SUBSTRING "${guide}" 0 ${length} session)
  set(directory ${WORK}/minimal-session)
  game_folder(${directory})
  file(WRITE ${directory}/minimal.c "${session}")
  step(${CC} -std=c99 -Wall -Wextra -pedantic -Werror ${extra}
       ${directory}/minimal.c ${flags} -o ${directory}/minimal${exe})
  step(${RUN} ${directory}/minimal${exe})
  if(NOT out MATCHES "^1\\. Ann 230\r?\n$" OR
     NOT EXISTS ${directory}/RUvoreViv_Ann.sav)
    message(FATAL_ERROR "the guide's minimal session prints:\n${out}")
  endif()
  message(STATUS "the guide's minimal session: ok")

  # The guide's run-time loading, the Windows program and then the Linux
  # one, each built without a warning and run beside the library.
  file(READ ${prefix}/share/ruvoreviv/docs/integrating.md guide)
  string(FIND "${guide}" "### At run time" at)
  string(SUBSTRING "${guide}" ${at} -1 guide)
  set(blocks "")
  foreach(block windows linux)
    string(FIND "${guide}" "```c\n" start)
    math(EXPR start "${start} + 5")
    string(SUBSTRING "${guide}" ${start} -1 guide)
    string(FIND "${guide}" "```" length)
    string(SUBSTRING "${guide}" 0 ${length} loading_${block})
    string(SUBSTRING "${guide}" ${length} -1 guide)
  endforeach()
  set(directory ${WORK}/run-time-loading)
  game_folder(${directory})
  file(WRITE ${directory}/loading.c "${loading_${SYSTEM}}")
  set(loading_flags ${extra})
  if(SYSTEM STREQUAL linux)
    list(APPEND loading_flags -ldl)
  endif()
  step(${CC} -std=c99 -Wall -Wextra -pedantic -Werror -I${prefix}/include
       ${directory}/loading.c ${loading_flags} -o ${directory}/loading${exe})
  execute_process(COMMAND ${RUN} ${directory}/loading${exe}
    WORKING_DIRECTORY ${directory} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^3 levels\r?\n$")
    message(FATAL_ERROR "the guide's run-time loading (${status}):\n${out}${err}")
  endif()
  message(STATUS "the guide's run-time loading: ok")
endif()

# The MSVC ABI: clang for the *-pc-windows-msvc target, lld-link, and
# RUvoreViv.lib; no MSVC runtime, so kernel32.lib is made here for the
# three functions the program calls.
if(CLANG)
  set(directory ${WORK}/consumer-msvc)
  file(MAKE_DIRECTORY ${directory})
  if(ARCH STREQUAL x64)
    set(target x86_64-pc-windows-msvc)
    set(machine i386:x86-64)
    set(kernel32 "LIBRARY kernel32.dll\nEXPORTS\nExitProcess\nGetStdHandle\nWriteFile\n")
  else()
    set(target i686-pc-windows-msvc)
    set(machine i386)
    set(kernel32 "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\nGetStdHandle@4\nWriteFile@20\n")
  endif()
  file(WRITE ${directory}/kernel32.def "${kernel32}")
  step(${DLLTOOL} -m ${machine} -k -d ${directory}/kernel32.def
       -l ${directory}/kernel32.lib)
  foreach(source session msvc_main)
    step(${CLANG} --target=${target} -ffreestanding -std=c99 -Wall -Wextra
         -pedantic -Werror -Os -I${prefix}/include -c ${consumer}/${source}.c
         -o ${directory}/${source}.obj)
  endforeach()
  step(${LLD_LINK} /nologo /entry:mainCRTStartup /subsystem:console
       /nodefaultlib /out:${directory}/ruvoreviv-consumer.exe
       ${directory}/session.obj ${directory}/msvc_main.obj
       ${prefix}/lib/RUvoreViv.lib ${directory}/kernel32.lib)
  file(COPY ${library} DESTINATION ${directory})
  run_consumer(${directory}/ruvoreviv-consumer.exe)

  # The same ABI through find_package, with clang++ for that target: CMake
  # calls it no MSVC but shows it as simulating MSVC, and the package must
  # hand it RUvoreViv.lib (lld-link refuses libRUvoreViv.dll.a on x86).
  set(kernel32_lib ${directory}/kernel32.lib)
  set(directory ${WORK}/consumer-msvc-cmake)
  step(${CMAKE_COMMAND} -S ${consumer}/../consumer_msvc -B ${directory}
       -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=${CLANGXX}
       -DCMAKE_CXX_COMPILER_TARGET=${target}
       -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
       -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_STANDARD_LIBRARIES=
       -DRUvoreViv_DIR=${prefix}/lib/cmake/RUvoreViv
       -DKERNEL32_LIB=${kernel32_lib})
  if(NOT out MATCHES "RUvoreViv::RUvoreViv links [^\n]*/lib/RUvoreViv\\.lib\n")
    message(FATAL_ERROR "find_package for clang++ --target=${target}:\n${out}")
  endif()
  step(${CMAKE_COMMAND} --build ${directory})
  run_consumer(${directory}/ruvoreviv-consumer.exe)
endif()

# The example game, from the kit's copy of its source; on Linux, without
# X11's development files, its configure names the package it needs.
if(SYSTEM STREQUAL linux)
  execute_process(COMMAND ${configure} -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
    -S ${prefix}/share/ruvoreviv/examples/click-target -B ${WORK}/example-without-x11
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0 OR NOT err MATCHES "libx11-dev")
    message(FATAL_ERROR "without X11 the example's configure (${status}) says:\n${out}${err}")
  endif()
endif()
step(${configure} -S ${prefix}/share/ruvoreviv/examples/click-target
     -B ${WORK}/example)
step(${CMAKE_COMMAND} --build ${WORK}/example)
message(STATUS "the example game built: ${WORK}/example")
