# ruvoreviv_version_resource(<target> <file name> <description>): gives a
# Windows binary its VERSIONINFO resource (resources/version_info.rc.in),
# with the file and product version of the project, the product name, the
# description, the original file name and the copyright.
include_guard(GLOBAL)

function(ruvoreviv_version_resource target file_name description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL SHARED_LIBRARY)
    set(RESOURCE_FILE_TYPE VFT_DLL)
  else()
    set(RESOURCE_FILE_TYPE VFT_APP)
  endif()
  set(RESOURCE_FILE_NAME ${file_name})
  get_filename_component(RESOURCE_INTERNAL_NAME ${file_name} NAME_WE)
  set(RESOURCE_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${RESOURCE_INTERNAL_NAME}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/version_info.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
