# The CMake package of an installed Tarnvale kit:
#   find_package(Tarnvale CONFIG REQUIRED)
#   target_link_libraries(game PRIVATE Tarnvale::tarnvale)
# Tarnvale::tarnvale is the shared library (Tarnvale.dll with its import
# library Tarnvale.lib, or libtarnvale.so) with the include folder of
# tarnvale/tarnvale.h. The kit is 32-bit: TarnvaleConfigVersion.cmake accepts
# only projects with 32-bit pointers, of the same major version.
include("${CMAKE_CURRENT_LIST_DIR}/TarnvaleTargets.cmake")
