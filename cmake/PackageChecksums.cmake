# Run by CPack once the kit is staged, before it is archived: writes
# SHA256SUMS at the top of the kit, one line per file in the form sha256sum
# reads ("HASH  PATH", paths relative to the kit's top folder, sorted), so a
# receiver checks the kit with `sha256sum -c SHA256SUMS`. Links (the Linux
# library's short names) are not listed; the file they name is.
cmake_minimum_required(VERSION 3.25)
set(top ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${top} ${top}/*)
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
set(sums "")
foreach(f IN LISTS files)
  if(IS_SYMLINK ${top}/${f})
    continue()
  endif()
  file(SHA256 ${top}/${f} hash)
  string(APPEND sums "${hash}  ${f}\n")
endforeach()
file(WRITE ${top}/SHA256SUMS "${sums}")
