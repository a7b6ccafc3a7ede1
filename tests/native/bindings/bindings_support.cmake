# What the bindings' test scripts share: running a step, a game folder with
# the library beside the program, and running a program there with every
# file the library touches kept inside that folder.
#
# Reads MCS, MONO and PRELOAD (the sanitizer runtimes a sanitized library
# needs loaded first into a program that is not sanitized itself).

include(${CMAKE_CURRENT_LIST_DIR}/../../kit/step.cmake)

# The library as a C# or Lua game ships it: libruvoreviv.so beside the
# program, the name that DllImport("ruvoreviv") looks for.
function(game_folder folder library)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${library} ${folder}/libruvoreviv.so)
endfunction()

# Compiles C# sources into program with Mono's compiler, as C# 7.2 at most
# (its newest; the binding keeps to 7.3), warnings as errors.
function(compile_csharp program)
  step(${MCS} -langversion:7.2 -warnaserror -target:exe -out:${program} ${ARGN})
endfunction()

# Runs a command in folder, with the user's files (configuration, registry
# values, the temporary directory) inside it.
function(run_in_game_folder folder)
  foreach(sub home config runtime tmp system)
    file(MAKE_DIRECTORY ${folder}/.${sub})
  endforeach()
  file(CHMOD ${folder}/.runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  # A UTF-8 locale of the programs' own: Mono writes a console program's
  # text in the locale's encoding, which on a machine without one (a
  # minimal root, a container) is ASCII, and "é" would come out as "?".
  set(environment HOME=${folder}/.home XDG_CONFIG_HOME=${folder}/.config
      XDG_RUNTIME_DIR=${folder}/.runtime TMPDIR=${folder}/.tmp
      RUVOREVIV_SYSTEM_CONFIG_DIR=${folder}/.system LANG=C.UTF-8 LC_ALL=C.UTF-8)
  if(PRELOAD)
    string(REPLACE ";" ":" preload "${PRELOAD}")
    list(APPEND environment LD_PRELOAD=${preload} ASAN_OPTIONS=detect_leaks=0)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${ARGN}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status
    OUTPUT_VARIABLE output ERROR_VARIABLE error)
  set(status "${status}" PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

# The program of run_in_game_folder ended well and said "ok".
macro(expect_ok)
  if(NOT status EQUAL 0 OR NOT out MATCHES "(^|\n)ok\n$")
    message(FATAL_ERROR "status ${status}\n${out}\n${err}")
  endif()
endmacro()
