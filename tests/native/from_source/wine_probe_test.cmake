# The wine loader's probe on three loaders: one that starts and says its
# version, a binary this machine's kernel refuses (as a kernel without
# 32-bit x86 support refuses the 32-bit loader), and one that is not there.
#
# cmake -DSOURCE=<project> -DWORK=<scratch> -P wine_probe_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${SOURCE}/cmake/wine_probe.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(WRITE ${WORK}/starts "#!/bin/sh\necho wine-9.9 \"($1)\"\n")
# Neither an executable format the kernel knows nor a script.
execute_process(COMMAND bash -c [[printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\377\377' > "$0"]]
  ${WORK}/refused COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${WORK}/starts ${WORK}/refused PERMISSIONS OWNER_READ OWNER_EXECUTE)

set(cases
  "starts|ON|^wine-9.9 \\(--version\\)$"
  "refused|OFF|refused does not start on this machine \\(Exec format error, status 126\\)$"
  "missing|OFF|missing does not start on this machine \\(No such file or directory, status 127\\)$")
foreach(case ${cases})
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 want_runs)
  list(GET case 2 want_said)
  ruvoreviv_wine_loader_starts(${WORK}/${name} runs said)
  if(NOT runs STREQUAL want_runs OR NOT said MATCHES "${want_said}")
    message(FATAL_ERROR "${name}: runs ${runs}, says \"${said}\"")
  endif()
  message(STATUS "${name}: runs ${runs}, says \"${said}\"")
endforeach()
