# Writes the pages afresh (through EMULATOR, where the build has one), then
# has check_pages.py read them.
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${EMULATOR} ${FIXTURE} ${FOLDER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pages_fixture failed: ${status}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECKER} ${FOLDER} ${ORIGIN} ${SIGNING_HEX}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check_pages.py failed: ${status}")
endif()
