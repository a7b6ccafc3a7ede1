# Read by cpack for each package it makes: the .deb installs the library,
# its CMake package and its pkg-config file into the multiarch folder (the
# install component system) instead of the kit's lib/ (component kit);
# everything else it shares with the archive (the unnamed component).
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 project)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      ${build} ${project} Unspecified /
      ${build} ${project} system /)
endif()
