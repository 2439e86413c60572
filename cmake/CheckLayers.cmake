# The layer rule of the core, checked on the sources (a CTest test):
#
#   cmake -DROOT=<repository root> -P cmake/CheckLayers.cmake
#
# Every folder of the core has a layer; a file may include headers of its own
# folder and of lower layers only. Two folders on one layer (terrain/ and
# ownership/) do not include each other. Everything above the core (tests,
# benchmarks, fuzz targets, tools, the workshop) may include any layer.
# It also fails when two source files anywhere in the repository share a name.

set(layer_vocabulary 0)
set(layer_grid 1)
set(layer_terrain 2)
set(layer_ownership 2)
set(layer_settlement 3)
set(layer_boundary 4)
set(layer_boundary/host 5)
set(layer_nativehost 6)  # native hosts' kit: above the core, which never includes it
set(folders vocabulary nativehost grid terrain ownership settlement boundary boundary/host)

# The folder of a repository-relative path, as the table above names it.
function(folder_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(folder IN LISTS folders)
  file(GLOB sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      if(header MATCHES "^tarnvale/")  # the public C header under include/
        continue()
      endif()
      folder_of("${header}" target)
      if(NOT DEFINED layer_${target})
        list(APPEND violations "${source}: includes \"${header}\", which is not in a layer of the core")
        continue()
      endif()
      if(target STREQUAL folder)
        continue()
      endif()
      if(NOT layer_${target} LESS layer_${folder})
        list(APPEND violations
             "${source} (layer ${layer_${folder}}) includes \"${header}\" (layer ${layer_${target}})")
      endif()
    endforeach()
  endforeach()
endforeach()

# No two source files share a name, in any folder of the repository's own
# sources (build trees are not searched).
set(source_folders vocabulary nativehost grid terrain ownership settlement boundary include tests bench fuzz
                   tools examples workshop)
set(globs "")
foreach(folder IN LISTS source_folders)
  foreach(ext h hpp c cpp js py)
    list(APPEND globs ${ROOT}/${folder}/*.${ext})
  endforeach()
endforeach()
file(GLOB_RECURSE all RELATIVE ${ROOT} ${globs})
foreach(path IN LISTS all)
  get_filename_component(name "${path}" NAME)
  string(TOLOWER "${name}" key)
  if(DEFINED seen_${key})
    list(APPEND violations "${path} and ${seen_${key}} share the name ${name}")
  else()
    set(seen_${key} "${path}")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Layer rule broken:\n  ${text}")
endif()
message(STATUS "Layer rule holds")
