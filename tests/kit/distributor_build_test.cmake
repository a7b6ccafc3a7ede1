# A distributor's own build, made as the documentation says: the source
# archive unpacked, and tools/build-kits.sh run in it with another portal
# and a signing string read from a file (the Linux kit only: the Windows
# kits come from the same CMake code with a toolchain file). The kit it
# makes must post to that portal and sign with that string: a game built
# against it opens the send page, whose form goes to the distributor's
# origin and whose Data1 the kit's tool verifies with the distributor's
# string, while the development string and the development build's tool
# refuse it.
#
# cmake -DBUILD=<development build> -DWORK=<scratch> -DCC=<C compiler>
#       -DTOOL=<the development build's ruvoreviv> -P distributor_build_test.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(origin "https://scores.studio.example:8443")
# Quotes, a semicolon, a backslash and a dollar sign: nothing may reach a
# shell or a CMake list unquoted.
set(signing "P;q\"r\\ $7%")
set(development_signing "Qm7vT2xKp9")

include(${CMAKE_CURRENT_LIST_DIR}/step.cmake)

# Expects the verdict of a ruvoreviv verify-payload run.
function(expect_verdict expected what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected)
    message(FATAL_ERROR "${what}: exit status ${status}, not ${expected}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The source archive, as the downloads hold it.
step(cpack --config ${BUILD}/CPackSourceConfig.cmake -B ${WORK}/source-package)
file(GLOB archive ${WORK}/source-package/RUvoreViv-*-source.tar.gz)
if(NOT archive)
  message(FATAL_ERROR "cpack made no RUvoreViv-<version>-source.tar.gz")
endif()
# What a source archive must hold, and what it must not.
function(check_source_archive archive)
  step(${CMAKE_COMMAND} -E tar tf ${archive})
  foreach(needed LICENSE CHANGELOG.md CMakeLists.txt tools/build-kits.sh
                 include/ruvoreviv.h src/api/exports.cc)
    if(NOT out MATCHES "-source/${needed}\n")
      message(FATAL_ERROR "${archive} lacks ${needed}")
    endif()
  endforeach()
  if(out MATCHES "/(build|node_modules|\\.git)/")
    message(FATAL_ERROR "${archive} holds a build tree, npm packages or git")
  endif()
endfunction()
check_source_archive(${archive})
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${WORK}/source)
file(GLOB source ${WORK}/source/RUvoreViv-*-source)

# A string of another length, or with a byte outside printable ASCII, is
# refused when the build is configured.
foreach(wrong "Qm7vT2xKp" "Qm7vT2xKp\t")
  file(WRITE ${WORK}/wrong-string "${wrong}\n")
  execute_process(COMMAND bash ${source}/tools/build-kits.sh
      --portal-origin ${origin} --signing-string-file ${WORK}/wrong-string
      --only linux --build ${WORK}/wrong --out ${WORK}/wrong/downloads
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0 OR NOT err MATCHES "exactly[ \n]+10[ \n]+printable[ \n]+ASCII")
    message(FATAL_ERROR "build-kits.sh took the signing string \"${wrong}\":\n${err}")
  endif()
endforeach()

file(WRITE ${WORK}/signing-string "${signing}\n")
step(${CMAKE_COMMAND} -E env RUVOREVIV_JOBS=4
     bash ${source}/tools/build-kits.sh --portal-origin ${origin}
     --signing-string-file ${WORK}/signing-string --only linux
     --build ${WORK}/builds --out ${WORK}/downloads)
file(GLOB kit_archive ${WORK}/downloads/RUvoreViv-*-Linux.tar.gz)
file(GLOB downloads RELATIVE ${WORK}/downloads ${WORK}/downloads/*)
foreach(expected "-Linux\\.tar\\.gz" "-Linux-symbols\\.tar\\.gz" "-source\\.tar\\.gz")
  if(NOT downloads MATCHES "RUvoreViv-[0-9.]+${expected}(;|$)")
    message(FATAL_ERROR "build-kits.sh made ${downloads}")
  endif()
endforeach()
# Made again from the unpacked archive, which lies in a build tree.
file(GLOB remade ${WORK}/downloads/RUvoreViv-*-source.tar.gz)
check_source_archive(${remade})
file(ARCHIVE_EXTRACT INPUT ${kit_archive} DESTINATION ${WORK}/kit)
file(GLOB kit ${WORK}/kit/RUvoreViv-*-Linux)

step(${kit}/bin/ruvoreviv --version)
if(NOT out MATCHES "\nportal: https://scores\\.studio\\.example:8443\n" OR
   NOT out MATCHES "the distributor's own" OR out MATCHES "development")
  message(FATAL_ERROR "the distributor's ruvoreviv --version says:\n${out}")
endif()

# A game folder: the library beside the program, the kit's sample
# configuration, signed with the kit's tool.
set(game ${WORK}/game)
file(MAKE_DIRECTORY ${game} ${WORK}/bin)
# The library writes pages only into a folder of the user's alone.
file(MAKE_DIRECTORY ${WORK}/runtime)
file(CHMOD ${WORK}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(GLOB library ${kit}/lib/libruvoreviv.so.*.*.*)
file(COPY_FILE ${library} ${game}/libruvoreviv.so.1)
file(COPY ${kit}/share/ruvoreviv/RUvoreViv.ini DESTINATION ${game})
step(${kit}/bin/ruvoreviv sign-config ${game}/RUvoreViv.ini)
step(${CC} -std=c99 -Wall -Wextra -pedantic -Werror -I${kit}/include
     ${CMAKE_CURRENT_LIST_DIR}/sender.c -L${kit}/lib -lruvoreviv
     "-Wl,-rpath,$ORIGIN" -o ${game}/sender)
# The page is opened by an xdg-open that does nothing.
file(WRITE ${WORK}/bin/xdg-open "#!/bin/sh\nexit 0\n")
file(CHMOD ${WORK}/bin/xdg-open PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env
    "PATH=${WORK}/bin:$ENV{PATH}" XDG_RUNTIME_DIR=${WORK}/runtime ${game}/sender
  WORKING_DIRECTORY ${game} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/runtime/kv_vovora.html)
  message(FATAL_ERROR "the sender failed (${status}) or wrote no page: ${err}")
endif()

file(READ ${WORK}/runtime/kv_vovora.html page)
if(NOT page MATCHES "<form [^>]*action=\"([^\"?]*)")
  message(FATAL_ERROR "no form in the send page:\n${page}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL "${origin}/vovora/score_post.php")
  message(FATAL_ERROR "the form posts to ${CMAKE_MATCH_1}, not to ${origin}")
endif()
if(NOT page MATCHES "name=\"Data1\" value=\"([0-9A-F]+[A-Za-z0-9+/=]+)\"")
  message(FATAL_ERROR "no Data1 in the send page:\n${page}")
endif()
set(data1 ${CMAKE_MATCH_1})

expect_verdict(0 "the distributor's tool" ${kit}/bin/ruvoreviv verify-payload ${data1})
if(NOT out MATCHES "<Name>Studio</Name><Points>4242</Points>")
  message(FATAL_ERROR "the payload holds:\n${out}")
endif()
expect_verdict(1 "the development string"
  ${kit}/bin/ruvoreviv verify-payload ${data1} --signing-string ${development_signing})
expect_verdict(1 "the development build's tool" ${TOOL} verify-payload ${data1})
message(STATUS "the distributor's kit posts to ${origin} and signs with its own string")
