# How every build tree compiles for shipping, included from the top-level
# CMakeLists.txt before any target is made.
#
# The version: the project's version (project() in CMakeLists.txt) is the one
# number; the public header carries it as literal macros so that the
# installed header stands alone, and configuring fails when the two differ.
#
# Trees that build the shipped library (TARNVALE_BUILD_LIBRARY) compile
# every object
#  - with debug information, which the library's build moves into a symbol
#    file beside it (cmake/Kit.cmake);
#  - without build paths: the source tree and the build tree are written as
#    "tarnvale" and "tarnvale/build" in file names, debug information and
#    __FILE__, so the same commit gives the same bytes in any folder (the
#    linker's side, time stamps, is in cmake/Kit.cmake).

file(STRINGS ${PROJECT_SOURCE_DIR}/include/tarnvale/tarnvale.h tarnvale_version_lines
     REGEX "^#define TARNVALE_VERSION_(MAJOR|MINOR|PATCH|STRING) ")
set(tarnvale_header_version)
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "#define TARNVALE_VERSION_${part} ([0-9]+)" match "${tarnvale_version_lines}")
  list(APPEND tarnvale_header_version "${CMAKE_MATCH_1}")
endforeach()
string(REGEX MATCH "#define TARNVALE_VERSION_STRING \"([^\"]*)\"" match "${tarnvale_version_lines}")
list(JOIN tarnvale_header_version "." tarnvale_header_numbers)
if(NOT tarnvale_header_numbers STREQUAL PROJECT_VERSION OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "include/tarnvale/tarnvale.h says version ${tarnvale_header_numbers} "
                      "(string \"${CMAKE_MATCH_1}\"), the project is ${PROJECT_VERSION}: "
                      "set TARNVALE_VERSION_MAJOR, _MINOR, _PATCH and _STRING to the project's version")
endif()

if(TARNVALE_BUILD_LIBRARY)
  # The later map wins where both match: the build tree lies inside the source tree.
  add_compile_options(-g -ffile-prefix-map=${PROJECT_SOURCE_DIR}=tarnvale
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}=tarnvale/build)
endif()
