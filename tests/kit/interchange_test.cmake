# The table and game files are one format on every build of the library:
# each build's consumer writes a session's files; every other build reads
# them, answers the same, and writes the table back byte for byte.
#
# cmake -DBUILDS=<build;build...> -DRUN=<command prefix for .exe programs>
#       -DWORK=<scratch> -P interchange_test.cmake
# Each build's kit test must have run: it leaves the consumer, with its
# library beside it, in <build>/kit-test/consumer-cmake.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})

# Copies a build's consumer and library into directory; sets program.
function(lay_out build directory)
  set(from ${build}/kit-test/consumer-cmake)
  file(GLOB files ${from}/ruvoreviv-consumer ${from}/ruvoreviv-consumer.exe
       ${from}/RUvoreViv.dll ${from}/libruvoreviv.so.1)
  list(LENGTH files count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "no consumer in ${from}: run that build's kit test first")
  endif()
  file(MAKE_DIRECTORY ${directory})
  file(COPY ${files} DESTINATION ${directory})
  if(EXISTS ${directory}/ruvoreviv-consumer.exe)
    set(program ${RUN} ${directory}/ruvoreviv-consumer.exe PARENT_SCOPE)
  else()
    set(program ${directory}/ruvoreviv-consumer PARENT_SCOPE)
  endif()
endfunction()

# Runs the consumer with a mode; sets out, with Windows line ends as Unix's.
function(consume mode)
  execute_process(COMMAND ${program} ${mode} RESULT_VARIABLE status
    OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} ${mode} failed (${status}): ${text}${err}")
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  set(out "${text}" PARENT_SCOPE)
endfunction()

function(expect_same_file a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b}
    RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${a} and ${b} differ")
  endif()
endfunction()

set(table RUvoreViv.sav)
set(game RUvoreViv_Rita.sav)
set(index 0)
foreach(build ${BUILDS})
  set(written ${WORK}/written-${index})
  lay_out(${build} ${written})
  consume(write)
  file(MAKE_DIRECTORY ${WORK}/files-${index})
  file(COPY ${written}/${table} ${written}/${game} DESTINATION ${WORK}/files-${index})
  consume(list)
  if(NOT out MATCHES "game of Rita: restored, score 777\n")
    message(FATAL_ERROR "${build} does not read back its own files:\n${out}")
  endif()
  set(listing_${index} "${out}")
  expect_same_file(${written}/${table} ${WORK}/files-${index}/${table})
  math(EXPR index "${index} + 1")
endforeach()
math(EXPR last "${index} - 1")

foreach(writer RANGE ${last})
  list(GET BUILDS ${writer} writer_build)
  foreach(reader RANGE ${last})
    if(reader EQUAL writer)
      continue()
    endif()
    list(GET BUILDS ${reader} reader_build)
    set(directory ${WORK}/read-${writer}-by-${reader})
    lay_out(${reader_build} ${directory})
    file(COPY ${WORK}/files-${writer}/${table} ${WORK}/files-${writer}/${game}
         DESTINATION ${directory})
    consume(list)
    if(NOT out STREQUAL listing_${writer})
      message(FATAL_ERROR "${reader_build} reads the files of ${writer_build} "
              "as\n${out}\nnot as\n${listing_${writer}}")
    endif()
    expect_same_file(${directory}/${table} ${WORK}/files-${writer}/${table})
    expect_same_file(${directory}/${game} ${WORK}/files-${writer}/${game})
    message(STATUS "${writer_build} -> ${reader_build}: the same")
  endforeach()
endforeach()
