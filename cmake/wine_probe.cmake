# ruvoreviv_wine_loader_starts(<loader> <runs> <said>): whether the wine
# loader starts on this machine, in <runs> (ON or OFF), and in <said> its
# version where it does, or why not where it does not.
#
# A kernel built without 32-bit x86 support refuses the 32-bit loader
# ("Exec format error") whatever its version says; nothing short of
# starting it tells. It is started through bash, which names a refused
# binary as the system refused it (a plain exec would fall back to reading
# it as a shell script).
include_guard(GLOBAL)

function(ruvoreviv_wine_loader_starts loader runs said)
  execute_process(COMMAND bash -c [["$0" --version]] ${loader}
    RESULT_VARIABLE status OUTPUT_VARIABLE version ERROR_VARIABLE refusal
    TIMEOUT 60)
  if(status EQUAL 0)
    string(STRIP "${version}" version)
    set(${runs} ON PARENT_SCOPE)
    set(${said} "${version}" PARENT_SCOPE)
  else()
    string(STRIP "${refusal}" refusal)
    string(REGEX REPLACE ".*: " "" refusal "${refusal}")
    set(${runs} OFF PARENT_SCOPE)
    set(${said} "${loader} does not start on this machine (${refusal}, status ${status})"
        PARENT_SCOPE)
  endif()
endfunction()
