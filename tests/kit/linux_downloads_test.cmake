# The Linux downloads of a build with the portal's receiver: the game kit's
# archive and .deb hold none of the receiver's files and depend on none of
# its server libraries; the receiver's hold it and depend on them, and the
# receiver's .deb installs it as a service (portal_service_test.sh).
#
#   cmake -DPACKAGES=<the folder CPack wrote them into> -P linux_downloads_test.cmake
cmake_minimum_required(VERSION 3.20)

set(server_libraries libsqlite3 libpq)

# The one download whose name matches the pattern.
function(find_download pattern out)
  file(GLOB found ${PACKAGES}/${pattern})
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${PACKAGES}: ${count} downloads match ${pattern}: ${found}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The files of an archive, each without the folder it unpacks into.
function(archive_files archive out)
  execute_process(COMMAND tar -tzf ${archive} OUTPUT_VARIABLE listing
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tar cannot list ${archive}")
  endif()
  string(REPLACE "\n" ";" listing "${listing}")
  list(TRANSFORM listing REPLACE "^[^/]*/(.*)$" "\\1")
  set(${out} ${listing} PARENT_SCOPE)
endfunction()

function(expect_files archive)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HAS;LACKS")
  archive_files(${archive} files)
  foreach(file ${arg_HAS})
    if(NOT file IN_LIST files)
      message(FATAL_ERROR "${archive} lacks ${file}")
    endif()
  endforeach()
  foreach(pattern ${arg_LACKS})
    foreach(file ${files})
      if(file MATCHES "${pattern}")
        message(FATAL_ERROR "${archive} holds ${file}")
      endif()
    endforeach()
  endforeach()
endfunction()

find_download(RUvoreViv-*-Linux.tar.gz kit_archive)
find_download(ruvoreviv-portal-*-Linux.tar.gz portal_archive)
expect_files(${kit_archive} HAS bin/ruvoreviv lib/libruvoreviv.so.1 include/ruvoreviv.h
  LACKS ruvoreviv-portal)
expect_files(${portal_archive}
  HAS bin/ruvoreviv-portal share/ruvoreviv/portal/ruvoreviv-portal.example.json
      share/doc/ruvoreviv-portal/copyright share/doc/ruvoreviv-portal/README.md
  LACKS "^lib/" "^include/" "^bin/ruvoreviv$")

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message(STATUS "No dpkg-deb: the .debs are not made, and not checked")
  return()
endif()
foreach(kind kit portal)
  if(kind STREQUAL kit)
    find_download(ruvoreviv_*.deb deb)
  else()
    find_download(ruvoreviv-portal_*.deb deb)
  endif()
  execute_process(COMMAND ${DPKG_DEB} -f ${deb} Depends OUTPUT_VARIABLE depends
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed OR depends STREQUAL "")
    message(FATAL_ERROR "dpkg-deb -f ${deb} Depends: no Depends")
  endif()
  foreach(library ${server_libraries})
    string(FIND "${depends}" "${library}" at)
    if(kind STREQUAL kit AND NOT at EQUAL -1)
      message(FATAL_ERROR "the game kit's ${deb} depends on ${library}: ${depends}")
    elseif(kind STREQUAL portal AND at EQUAL -1)
      message(FATAL_ERROR "the receiver's ${deb} does not depend on ${library}: ${depends}")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE contents)
  if(kind STREQUAL kit)
    set(program ruvoreviv)
  else()
    set(program ruvoreviv-portal)
  endif()
  if(NOT contents MATCHES " \\./usr/bin/${program}\n")
    message(FATAL_ERROR "${deb} has no /usr/bin/${program}:\n${contents}")
  endif()
  # Each package's summary is its own, not the other's.
  execute_process(COMMAND ${DPKG_DEB} -f ${deb} Description
    OUTPUT_VARIABLE description)
  string(REGEX MATCH "^[^\n]*" summary "${description}")
  if(kind STREQUAL kit)
    set(expected "High-score library")
  else()
    set(expected "Receiver of a game portal")
  endif()
  if(NOT summary MATCHES "^${expected}")
    message(FATAL_ERROR "${deb}: the summary is '${summary}'")
  endif()
  message(STATUS "${deb}: Depends: ${depends}")
endforeach()

# The receiver's .deb in a minimal Debian 12 root: its user, folders,
# conffile and unit, and the unit's command serving a post there.
execute_process(
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/portal_service_test.sh ${deb}
  RESULT_VARIABLE service_failed)
if(service_failed EQUAL 77)
  message(STATUS "The receiver's service was not tried (the reason above)")
elseif(service_failed)
  message(FATAL_ERROR "The receiver's .deb does not install a working service")
endif()
