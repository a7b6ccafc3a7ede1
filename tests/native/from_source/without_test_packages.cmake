# A build from source where only the build tools are installed: the
# configure sees a PATH of their programs alone and none of the system's
# folders, so that no test package is found. The build must work; the
# configure must say once which packages' tests it left out and how to
# install them, and with RUVOREVIV_REQUIRE_TEST_PACKAGES it must stop.
#
#   cmake -DSOURCE=<tree> -DWORK=<scratch> -DGENERATOR=<generator>
#         -DMAKE=<its program> -DC_COMPILER=<cc> -DCXX_COMPILER=<c++>
#         -DPYTHON=<python3> -P without_test_packages.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)

# The programs that the compilers and the build start by name.
foreach(program as ld ar ranlib nm objcopy objdump strip readelf sh)
  find_program(path_of_${program} ${program} REQUIRED)
  file(CREATE_LINK ${path_of_${program}} ${WORK}/bin/${program} SYMBOLIC)
endforeach()
# The interpreter itself, not a launcher script that needs more programs.
execute_process(COMMAND ${PYTHON} -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE python OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
file(CREATE_LINK ${python} ${WORK}/bin/python3 SYMBOLIC)

set(bare ${CMAKE_COMMAND} -E env PATH=${WORK}/bin ${CMAKE_COMMAND})
set(configure ${bare} -S ${SOURCE} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE} -DCMAKE_C_COMPILER=${C_COMPILER}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)

# Runs a step; its status in <status>, its output with every run of
# white space made one space (messages are wrapped) in <output>.
function(run status output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
  set(${status} ${result} PARENT_SCOPE)
  set(${output} "${flat}" PARENT_SCOPE)
endfunction()

function(count_hint output count)
  string(REGEX MATCHALL "tools/install-deps\\.sh test" hits "${output}")
  list(LENGTH hits n)
  set(${count} ${n} PARENT_SCOPE)
endfunction()

run(status output ${configure} -B ${WORK}/plain)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure without test packages failed:\n${output}")
endif()
count_hint("${output}" hints)
if(NOT hints EQUAL 1)
  message(FATAL_ERROR "the configure named tools/install-deps.sh test "
    "${hints} times, not once:\n${output}")
endif()
foreach(package libgtest-dev libssl-dev pkg-config xdotool chromium luajit)
  if(NOT output MATCHES " ${package}[ .]")
    message(FATAL_ERROR "the configure's message does not name ${package}:\n${output}")
  endif()
endforeach()

run(status output ${bare} --build ${WORK}/plain -j4)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build without test packages failed:\n${output}")
endif()

run(status output ${configure} -B ${WORK}/required
  -DRUVOREVIV_REQUIRE_TEST_PACKAGES=ON)
count_hint("${output}" hints)
if(status EQUAL 0 OR NOT hints EQUAL 1)
  message(FATAL_ERROR "with RUVOREVIV_REQUIRE_TEST_PACKAGES the configure "
    "did not stop with the one message:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
