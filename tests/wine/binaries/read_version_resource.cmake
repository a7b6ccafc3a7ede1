# Reads the VERSIONINFO resource out of each of FILES with windres, which
# decompiles a PE file's resources, and checks the versions and names in it.
# cmake -DWINDRES=<windres> -DVERSION=<x.y.z> -DFILES=<file;file> -P ...
string(REPLACE "." ", " numbers "${VERSION}")
foreach(file ${FILES})
  execute_process(COMMAND ${WINDRES} -i ${file} -O rc
    RESULT_VARIABLE status OUTPUT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${WINDRES} -i ${file} failed (${status}): ${err}")
  endif()
  get_filename_component(name ${file} NAME)
  foreach(line
      "FILEVERSION ${numbers}, 0"
      "PRODUCTVERSION ${numbers}, 0"
      "VALUE \"FileVersion\", \"${VERSION}\""
      "VALUE \"ProductVersion\", \"${VERSION}\""
      "VALUE \"ProductName\", \"RUvoreViv\""
      "VALUE \"OriginalFilename\", \"${name}\"")
    string(FIND "${rc}" "${line}" at)
    if(at EQUAL -1)
      string(REGEX MATCH "VERSIONINFO.*" shown "${rc}")
      message(FATAL_ERROR "${name} lacks ${line} in its resources:\n${shown}")
    endif()
  endforeach()
  foreach(field FileDescription LegalCopyright)
    if(NOT rc MATCHES "VALUE \"${field}\", \"[^\"]")
      message(FATAL_ERROR "${name} has no ${field}")
    endif()
  endforeach()
  message(STATUS "${name}: version ${VERSION}, its names and copyright")
endforeach()
