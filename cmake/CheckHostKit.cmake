# Checks the installed host kit the way an outside host uses it: installs the
# build tree into a staging prefix, builds the kit's own copy of the example
# host against the installed kit alone, and runs the result beside the
# installed library. CONSUMER says how the host is built:
#   compiler    (default) the C compiler with the installed header and library
#               (the import library on Windows)
#   cmake       the kit's consumer project, through find_package(Tarnvale)
#   pkg-config  the C compiler with the flags of the kit's tarnvale.pc (Linux)
# On Linux the program built must ask for the library by its SONAME,
# libtarnvale.so.MAJOR.
#   cmake -DBUILD_DIR=... -DCC=... -DWINDOWS=ON|OFF [-DRUNNER=wine-run.sh]
#         [-DCONSUMER=compiler|cmake|pkg-config] [-DTOOLCHAIN=toolchain file (cmake)]
#         [-DPKG_CONFIG=pkg-config (pkg-config)] -DOBJDUMP=objdump -DVERSION=1.2.3
#         -P CheckHostKit.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CONSUMER)
  set(CONSUMER compiler)
endif()
set(kit ${BUILD_DIR}/kit-check-${CONSUMER})
file(REMOVE_RECURSE ${kit} ${kit}-build)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${kit} OUTPUT_QUIET
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(examples ${kit}/share/doc/Tarnvale/examples)
set(warnings -std=c11 -Wall -Wextra -Werror)

if(WINDOWS)
  set(needed bin/Tarnvale.dll lib/Tarnvale.lib lib/Tarnvale.def include/tarnvale/tarnvale.h)
  set(host ${kit}/bin/host-from-kit.exe)
  set(link ${kit}/lib/Tarnvale.lib -static)
else()
  set(needed lib/libtarnvale.so include/tarnvale/tarnvale.h)
  set(host ${kit}/bin/host-from-kit)
  file(MAKE_DIRECTORY ${kit}/bin)
  set(link -m32 -L${kit}/lib -ltarnvale -Wl,-rpath,${kit}/lib)
endif()
foreach(f ${needed} share/doc/Tarnvale/examples/host.c)
  if(NOT EXISTS ${kit}/${f})
    message(FATAL_ERROR "the kit lacks ${f}")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}")
  endif()
endfunction()

if(CONSUMER STREQUAL cmake)
  # CFLAGS join the toolchain's own flags (-m32 on Linux).
  list(JOIN warnings " " cflags)
  run(${CMAKE_COMMAND} -E env "CFLAGS=${cflags}" ${CMAKE_COMMAND} -S ${examples}/consumer -B ${kit}-build
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${kit} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  run(${CMAKE_COMMAND} --build ${kit}-build)
  set(host ${kit}-build/tarnvale_consumer)
  if(WINDOWS)
    set(host ${host}.exe)
  endif()
elseif(CONSUMER STREQUAL pkg-config)
  # Only the kit's tarnvale.pc is searched, none of the system's.
  set(ENV{PKG_CONFIG_LIBDIR} ${kit}/lib/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --modversion tarnvale OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config finds tarnvale version '${version}', expected ${VERSION}")
  endif()
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs tarnvale OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir tarnvale OUTPUT_VARIABLE libdir
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CC} -m32 ${warnings} -DTARNVALE_HOST_LINKED ${examples}/host.c ${flags} -Wl,-rpath,${libdir} -o ${host})
else()
  run(${CC} ${warnings} -DTARNVALE_HOST_LINKED -I${kit}/include ${examples}/host.c ${link} -o ${host})
endif()

if(NOT WINDOWS)
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  execute_process(COMMAND ${OBJDUMP} -p ${host} OUTPUT_VARIABLE headers)
  if(NOT headers MATCHES "NEEDED +libtarnvale\\.so\\.${major}\n")
    message(FATAL_ERROR "the host does not ask for libtarnvale.so.${major}:\n${headers}")
  endif()
endif()

get_filename_component(where ${host} DIRECTORY)
execute_process(COMMAND ${RUNNER} ${host} WORKING_DIRECTORY ${where} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the host built from the kit (${CONSUMER}) failed (${rc}):\n${out}")
endif()
message(STATUS "the host built from the installed kit (${CONSUMER}) ran")
