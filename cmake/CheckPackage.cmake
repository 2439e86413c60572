# Makes the package of a build tree with CPack, as
# `cmake --build --preset P --target package` does, and checks what a
# receiver gets: exactly the files of the kit, every one of them listed in
# SHA256SUMS with its right hash, and the library stripped of its debug
# sections, which its symbol file holds, named in its debug link.
#   cmake -DCPACK=cpack -DBUILD_DIR=... -DSYSTEM=windows-x86|linux-x86 -DVERSION=1.2.3
#         -DCONFIG=release -DOBJDUMP=objdump -P CheckPackage.cmake
cmake_minimum_required(VERSION 3.25)
set(out ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${out}
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

set(doc share/doc/Tarnvale)
set(common include/tarnvale/tarnvale.h lib/cmake/Tarnvale/TarnvaleConfig.cmake
           lib/cmake/Tarnvale/TarnvaleConfigVersion.cmake lib/cmake/Tarnvale/TarnvaleTargets.cmake
           lib/cmake/Tarnvale/TarnvaleTargets-${CONFIG}.cmake ${doc}/host-guide.md ${doc}/examples/host.c
           ${doc}/examples/consumer/CMakeLists.txt SHA256SUMS)
if(SYSTEM STREQUAL windows-x86)
  set(archive ${out}/tarnvale-${VERSION}-windows-x86.zip)
  set(library bin/Tarnvale.dll)
  set(expected ${library} bin/Tarnvale.dll.debug lib/Tarnvale.lib lib/Tarnvale.def ${common})
else()
  set(archive ${out}/tarnvale-${VERSION}-linux-x86.tar.gz)
  set(library lib/libtarnvale.so.${VERSION})
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  set(expected ${library} lib/libtarnvale.so.${major} lib/libtarnvale.so ${library}.debug lib/pkgconfig/tarnvale.pc
               ${common})
endif()
if(NOT EXISTS ${archive})
  message(FATAL_ERROR "cpack made no ${archive}:\n${log}")
endif()

# Every file, under one top folder named like the archive.
get_filename_component(top ${archive} NAME)
string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" top "${top}")
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${out}/unpacked)
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${out}/unpacked/${top} ${out}/unpacked/${top}/*)
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${archive} holds\n  ${found}\nexpected\n  ${expected}")
endif()

# SHA256SUMS: every file but the links and itself, with its hash.
set(kit ${out}/unpacked/${top})
file(STRINGS ${kit}/SHA256SUMS lines)
set(listed)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
    message(FATAL_ERROR "SHA256SUMS: not a checksum line: ${line}")
  endif()
  set(path ${CMAKE_MATCH_2})
  set(want ${CMAKE_MATCH_1})
  file(SHA256 ${kit}/${path} have)
  if(NOT have STREQUAL want)
    message(FATAL_ERROR "SHA256SUMS: ${path} has ${have}, listed ${want}")
  endif()
  list(APPEND listed ${path})
endforeach()
set(unlisted)
foreach(f IN LISTS found)
  if(NOT f STREQUAL SHA256SUMS AND NOT IS_SYMLINK ${kit}/${f} AND NOT f IN_LIST listed)
    list(APPEND unlisted ${f})
  endif()
endforeach()
if(unlisted)
  message(FATAL_ERROR "SHA256SUMS does not list ${unlisted}")
endif()

# Stripped library, debug information in the symbol file it links to.
execute_process(COMMAND ${OBJDUMP} -h ${kit}/${library} OUTPUT_VARIABLE shipped RESULT_VARIABLE rc)
execute_process(COMMAND ${OBJDUMP} -h ${kit}/${library}.debug OUTPUT_VARIABLE symbols RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read the library or its symbol file")
endif()
if(shipped MATCHES "\\.debug_" OR NOT shipped MATCHES "\\.gnu_debuglink")
  message(FATAL_ERROR "${library} is not stripped with a debug link:\n${shipped}")
endif()
if(NOT symbols MATCHES "\\.debug_info")
  message(FATAL_ERROR "${library}.debug holds no debug information:\n${symbols}")
endif()
list(LENGTH found count)
message(STATUS "${archive}: the kit's ${count} files, checksums right, library stripped")
