# The fast forms: each lives in a file of its own, compiled with the
# instructions it needs; the plain rule beside it is compiled for any
# processor, and the operation chooses the form at run time.
# (Source file properties are seen only by targets of the directory that sets
# them, so this is included where the core's targets are made.)
# Elsewhere (WebAssembly, whose toolchain calls its processor x86 as well)
# the fast-form files are left out of the build and only the plain forms
# are compiled.
set(TARNVALE_X86 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$" AND NOT EMSCRIPTEN)
  set(TARNVALE_X86 ON)
endif()

function(tarnvale_fast_form file)
  if(TARNVALE_X86)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} PROPERTIES COMPILE_OPTIONS "${ARGN}")
  else()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
endfunction()

tarnvale_fast_form(vocabulary/RandomSourceSse2.cpp -msse2)
tarnvale_fast_form(vocabulary/RandomSourceAvx2.cpp -mavx2)
tarnvale_fast_form(vocabulary/RandomSourceAvx2Refill.cpp -mavx2)
tarnvale_fast_form(terrain/LandMassGrowthBitsAvx2.cpp -mavx2)
tarnvale_fast_form(ownership/DefineLandMassesLandBitsAvx2.cpp -mavx2)
tarnvale_fast_form(terrain/LandMassGrowthDeposit.cpp -mpopcnt -mbmi -mbmi2)
tarnvale_fast_form(terrain/ClimateBandsDeposit.cpp -mpopcnt -mbmi -mbmi2)
