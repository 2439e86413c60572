# Checks the installed host kit the way an outside host uses it: installs the
# build tree into a staging prefix, compiles examples/host.c against the
# installed header and library only (the import library on Windows), and runs
# the result beside the installed library.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCC=... -DWINDOWS=ON|OFF [-DRUNNER=wine-run.sh]
#         -P CheckHostKit.cmake
set(kit ${BUILD_DIR}/kit-check)
file(REMOVE_RECURSE ${kit})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${kit} OUTPUT_QUIET
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

if(WINDOWS)
  foreach(f bin/Tarnvale.dll lib/Tarnvale.lib lib/Tarnvale.def include/tarnvale/tarnvale.h)
    if(NOT EXISTS ${kit}/${f})
      message(FATAL_ERROR "the kit lacks ${f}")
    endif()
  endforeach()
  set(host ${kit}/bin/host-from-kit.exe)
  set(link ${kit}/lib/Tarnvale.lib -static)
else()
  foreach(f lib/libtarnvale.so include/tarnvale/tarnvale.h)
    if(NOT EXISTS ${kit}/${f})
      message(FATAL_ERROR "the kit lacks ${f}")
    endif()
  endforeach()
  set(host ${kit}/bin/host-from-kit)
  file(MAKE_DIRECTORY ${kit}/bin)
  set(link -m32 -L${kit}/lib -ltarnvale -Wl,-rpath,${kit}/lib)
endif()

execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror -DTARNVALE_HOST_LINKED -I${kit}/include
                        ${SOURCE_DIR}/examples/host.c ${link} -o ${host}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the example host does not build against the installed kit")
endif()
execute_process(COMMAND ${RUNNER} ${host} WORKING_DIRECTORY ${kit}/bin RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the host built from the kit failed (${rc}):\n${out}")
endif()
message(STATUS "the host built from the installed kit ran")
