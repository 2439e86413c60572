# The shipped library as a game team receives it, included from
# the CMakeLists.txt of the library (boundary/host/, beside its .def and .rc.in)
# once the `tarnvale` target exists:
#  - its version (the project's): the DLL's version resource, the Linux
#    library's file name and SONAME (libtarnvale.so -> libtarnvale.so.1 ->
#    libtarnvale.so.1.0.0);
#  - reproducible: no time stamp in the DLL or its import library (no build
#    paths either: cmake/Shipping.cmake);
#  - stripped: the debug information moves into a symbol file beside the
#    library (Tarnvale.dll.debug, libtarnvale.so.1.0.0.debug), which the
#    library names in its .gnu_debuglink section;
#  - the kit that `cmake --install` installs (component "kit"): library,
#    symbol file, header, import library and .def (Windows), a CMake package
#    (Tarnvale::tarnvale), a pkg-config file (Linux), the host guide and the
#    example host with a CMake project that builds it;
#  - the package: `cmake --build --preset P --target package` archives the kit
#    with its SHA256SUMS as tarnvale-VERSION-windows-x86.zip or
#    tarnvale-VERSION-linux-x86.tar.gz at the top of the build tree.
include(GNUInstallDirs)

# --- version -------------------------------------------------------------------
set_target_properties(tarnvale PROPERTIES VERSION ${PROJECT_VERSION})
if(WIN32)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/Tarnvale.rc.in ${CMAKE_CURRENT_BINARY_DIR}/Tarnvale.rc @ONLY)
  target_sources(tarnvale PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/Tarnvale.rc)
  # A PE file and its import library carry a link time unless told not to.
  target_link_options(tarnvale PRIVATE -Wl,--no-insert-timestamp)
else()
  set_target_properties(tarnvale PROPERTIES SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# --- symbol file ----------------------------------------------------------------
# The shipped file keeps only what the loader needs (--strip-all: its export
# table or dynamic symbols stay); the symbol file keeps the symbols and the
# debug sections. objcopy stamps a PE file it rewrites with the time unless
# SOURCE_DATE_EPOCH says otherwise: 0, as the linker leaves it.
set(TARNVALE_SYMBOL_FILE $<TARGET_FILE:tarnvale>.debug)
set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
add_custom_command(TARGET tarnvale POST_BUILD
  COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:tarnvale> ${TARNVALE_SYMBOL_FILE}
  COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${TARNVALE_SYMBOL_FILE} $<TARGET_FILE:tarnvale>
  COMMENT "Moving the debug information of $<TARGET_FILE_NAME:tarnvale> into its symbol file"
  VERBATIM)

# --- the installed kit ------------------------------------------------------------
set(TARNVALE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnvale)
install(TARGETS tarnvale EXPORT TarnvaleTargets COMPONENT kit
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(WIN32)
  install(FILES ${TARNVALE_SYMBOL_FILE} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kit)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/Tarnvale.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit)
else()
  install(FILES ${TARNVALE_SYMBOL_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/tarnvale/tarnvale.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarnvale
        COMPONENT kit)
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT kit)
install(FILES ${PROJECT_SOURCE_DIR}/examples/host.c DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT kit)
install(FILES ${PROJECT_SOURCE_DIR}/examples/consumer/CMakeLists.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/consumer COMPONENT kit)

# CMake package: find_package(Tarnvale CONFIG REQUIRED), target Tarnvale::tarnvale.
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TarnvaleConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(EXPORT TarnvaleTargets NAMESPACE Tarnvale:: DESTINATION ${TARNVALE_CMAKE_DIR} COMPONENT kit)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/TarnvaleConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/TarnvaleConfigVersion.cmake
        DESTINATION ${TARNVALE_CMAKE_DIR} COMPONENT kit)

# pkg-config file of the Linux library, relative to its own folder.
if(NOT WIN32)
  set(TARNVALE_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  file(RELATIVE_PATH TARNVALE_PC_TO_PREFIX /prefix/${TARNVALE_PC_DIR} /prefix)
  string(REGEX REPLACE "/$" "" TARNVALE_PC_TO_PREFIX "${TARNVALE_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tarnvale.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tarnvale.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tarnvale.pc DESTINATION ${TARNVALE_PC_DIR} COMPONENT kit)
endif()

# --- the package ------------------------------------------------------------------
if(WIN32)
  set(TARNVALE_KIT_SYSTEM windows-x86)
  set(CPACK_GENERATOR ZIP)
else()
  set(TARNVALE_KIT_SYSTEM linux-x86)
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME tarnvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tarnvale-${PROJECT_VERSION}-${TARNVALE_KIT_SYSTEM})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Tarnvale;kit;/")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageChecksums.cmake)
include(CPack)

# The package holds the kit and its checksums, the library stripped.
add_test(NAME Package.holdsTheKitWithItsChecksums
         COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DSYSTEM=${TARNVALE_KIT_SYSTEM} -DVERSION=${PROJECT_VERSION} -DCONFIG=$<LOWER_CASE:$<CONFIG>>
                 -DOBJDUMP=${CMAKE_OBJDUMP}
                 -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
set_tests_properties(Package.holdsTheKitWithItsChecksums PROPERTIES TIMEOUT 300)
