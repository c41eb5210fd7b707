# The rooms of the tree include only downward: the ground room (src/core) nothing of ours; the
# kernel rooms the ground and themselves; the parallel loops (src/parallel) the ground and the
# public headers; the exported adapters (src/exports) and the C++ API (src/api) the kernels and
# the ground, the API also the parallel loops, never the adapters; the tool (cli) only the public
# headers, and so does the Python binding (python). Every quoted include of src/, cli/,
# python/ and include/ is checked against that table.
#   cmake -DROOT=<source tree> -P check_rooms.cmake
set(kernels spectra plotting combine orient sections measures)
set(allowed_core "core")
foreach(k IN LISTS kernels)
  set(allowed_${k} "core;${k}")
endforeach()
# The parallel loops and the processor probe (src/parallel): the ground and the public headers.
set(allowed_parallel "core;parallel;public")
set(allowed_exports "core;${kernels};exports;public")
set(allowed_api "core;${kernels};parallel;api;public")
set(allowed_cli "cli;public")
set(allowed_python "python;public")
set(allowed_public "public")

file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp ${ROOT}/cli/*.cpp ${ROOT}/cli/*.hpp
  ${ROOT}/python/*.cpp ${ROOT}/python/*.hpp
  ${ROOT}/include/*.hpp ${ROOT}/include/*.h)
set(faults "")
foreach(file IN LISTS files)
  if(file MATCHES "^src/([^/]+)/")
    set(room ${CMAKE_MATCH_1})
  elseif(file MATCHES "^cli/")
    set(room cli)
  elseif(file MATCHES "^python/")
    set(room python)
  else()
    set(room public)
  endif()
  if(NOT DEFINED allowed_${room})
    string(APPEND faults "\n  ${file}: room src/${room} is not in the table of rooms")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
    if(target MATCHES "^structnum/")
      set(to public)
    elseif(target MATCHES "^([^/]+)/")
      set(to ${CMAKE_MATCH_1})
    else()
      set(to ${room})  # beside the including file
    endif()
    list(FIND allowed_${room} ${to} found)
    if(found EQUAL -1)
      string(APPEND faults "\n  ${file} (room ${room}) includes \"${target}\" (room ${to})")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(faults)
  message(FATAL_ERROR "includes against the direction of the rooms:${faults}")
endif()
message(STATUS "${count} files include only downward")
