# Read by cpack for each package it makes. On Linux the downloads are made
# by install component, one package per group: the game kit (group
# ruvoreviv) and, where it is built, the portal's receiver (component
# ruvoreviv-portal). The kit's .deb installs the library, its CMake package
# and its pkg-config file into the multiarch folder (component system), its
# archive into the kit's lib/ (component kit); everything else of the kit
# (component ruvoreviv) they share.
# Both archives unpack into the one folder RUvoreViv-<version>-Linux, as
# the single archive did: unpacked together they make one tree.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL ruvoreviv system)
else()
  set(CPACK_COMPONENTS_ALL ruvoreviv kit)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
if(CPACK_RUVOREVIV_PORTAL)
  list(APPEND CPACK_COMPONENTS_ALL ruvoreviv-portal)
  # The receiver's .deb also installs it as a service (its unit and its
  # configuration in /etc, an absolute place, hence the staged DESTDIR,
  # with the prefix the .deb has without it).
  if(CPACK_GENERATOR STREQUAL "DEB")
    list(APPEND CPACK_COMPONENTS_ALL ruvoreviv-portal-service)
    set(CPACK_SET_DESTDIR ON)
    set(CPACK_INSTALL_PREFIX /usr)
  endif()
endif()
# CPack puts the one package summary before each .deb's description; each
# package's description carries its own summary line instead, the kit's
# the summary, the receiver's its own.
if(CPACK_GENERATOR STREQUAL "DEB")
  string(PREPEND CPACK_DEBIAN_RUVOREVIV_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
endif()
