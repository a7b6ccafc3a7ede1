# Installs the browser tests' node packages into the build tree, from the
# project's package.json and lock file, once per change of the lock file.
#   cmake -DNPM=... -DSOURCE=<tests/browser> -DDESTINATION=<build dir> -P npm_ci.cmake
foreach(file package.json package-lock.json)
  configure_file(${SOURCE}/${file} ${DESTINATION}/${file} COPYONLY)
endforeach()
file(SHA256 ${DESTINATION}/package-lock.json lock_hash)
set(stamp ${DESTINATION}/node_modules/.installed-from-lock)
if(EXISTS ${stamp})
  file(READ ${stamp} installed_hash)
  if(installed_hash STREQUAL lock_hash)
    return()
  endif()
endif()
execute_process(
  COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts --loglevel=error
  WORKING_DIRECTORY ${DESTINATION}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${result}) in ${DESTINATION}")
endif()
file(WRITE ${stamp} ${lock_hash})
