# Separate debug files for the shipped binaries: a crash address from a
# player's machine can be read with them, while the binaries stay small.
#
# ruvoreviv_split_debug_info(<target>) adds to the target's build, after
# the link: its debug information copied into <file>.debug beside it, then
# the binary stripped and given a debug link, the debug file's name and
# CRC, by which gdb and addr2line find that file beside the binary (ELF
# binaries also share a build id with it). Call it before any other
# POST_BUILD step that should see the stripped binary.
include_guard(GLOBAL)

function(ruvoreviv_split_debug_info target)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy not found: no separate debug files for ${target}")
  endif()
  get_target_property(type ${target} TYPE)
  # A shared object keeps the symbols that its dynamic linking needs.
  if(type STREQUAL SHARED_LIBRARY AND NOT WIN32)
    set(strip --strip-unneeded)
  else()
    set(strip --strip-all)
  endif()
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${CMAKE_OBJCOPY} ${strip} --add-gnu-debuglink=${file}.debug ${file}
    VERBATIM)
endfunction()
