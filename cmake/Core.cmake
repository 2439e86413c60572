# The portable core: every subsystem but the exports and the host-object views
# (boundary/host), as one static library usable on any target.
file(GLOB TARNVALE_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/boundary/*.cpp
  ${PROJECT_SOURCE_DIR}/grid/*.cpp
  ${PROJECT_SOURCE_DIR}/terrain/*.cpp
  ${PROJECT_SOURCE_DIR}/settlement/*.cpp
  ${PROJECT_SOURCE_DIR}/ownership/*.cpp)
add_library(tarnvale_core STATIC ${TARNVALE_CORE_SOURCES})
# include/ holds the public C header, whose progress table the core uses.
target_include_directories(tarnvale_core PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
include(cmake/FastForms.cmake)
