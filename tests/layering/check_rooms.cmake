# The rooms of the tree include only downward: the ground room (src/core) nothing of ours; the
# kernel rooms the ground and themselves (record processing also the measures); the parallel
# loops (src/parallel), the record readers (src/records) and the figures (src/figures) the
# ground and the public headers; the exported
# adapters (src/exports) and the C++ API (src/api) the kernels and the ground, the API also the
# parallel loops, never the adapters; the tool (cli) only the public headers, and so does the
# Python binding (python); the web application's module (web) the tool and the public headers.
# The tests may look inside every room but the binding's, the benchmarks inside the kernels, the
# API and the web application's speed case, the examples only at the public headers.
# docs/architecture.md describes the rooms.
#
# Every C and C++ source of every folder of the tree is checked (build trees, the folders that
# hold a CMakeCache.txt, and hidden folders left out): a file in a folder of src/ or a top-level
# folder that the table below does not name is a fault, so that a new room is added to the table
# with what it may include. Each quoted include is resolved as the compiler finds it: beside the
# including file, then under src/, include/, the including room's own folder and cli/.
#   cmake -DROOT=<source tree> -P check_rooms.cmake
cmake_policy(VERSION 3.16)
set(kernels spectra plotting combine orient sections measures inelastic processing targets matching)
set(allowed_core "core")
foreach(k IN LISTS kernels)
  set(allowed_${k} "core;${k}")
endforeach()
# Record processing (src/processing) filters in the frequency domain by the measures room's
# transform and integrates by its trapezoid rule: the one kernel room over another.
set(allowed_processing "core;measures;processing")
# Spectral matching (src/matching) steps the spectra room's oscillator for the peaks, their times
# and the wavelets' responses: the one kernel room over the spectra room.
set(allowed_matching "core;spectra;matching")
# The parallel loops and the processor probe (src/parallel): the ground and the public headers.
set(allowed_parallel "core;parallel;public")
set(allowed_exports "core;${kernels};exports;public")
set(allowed_api "core;${kernels};parallel;api;public")
set(allowed_records "core;records;public")
set(allowed_figures "core;figures;public")
# The record index (src/index): policy on the public API alone (records, pairs, spectra, the
# pool), with SQLite.
set(allowed_index "index;public")
set(allowed_cli "cli;public")
set(allowed_python "python;public")
set(allowed_public "public")
set(allowed_tests "core;${kernels};exports;parallel;api;records;figures;index;cli;public;tests;web")
set(allowed_bench "core;${kernels};parallel;api;public;bench;web")
set(allowed_examples "public;examples")
# The web application's WebAssembly module: the tool's commands and the public headers.
set(allowed_web "web;cli;public")
# The top-level folders that are rooms themselves (src/ holds one room a folder, include/ is the
# public headers).
set(top_level_rooms cli python tests bench examples web)

# room_of(FILE VAR): the room of a file named relative to ROOT ("" when it is in no room).
function(room_of file var)
  if(file MATCHES "^src/([^/]+)/")
    set(room ${CMAKE_MATCH_1})
  elseif(file MATCHES "^include/")
    set(room public)
  elseif(file MATCHES "^([^/]+)/")
    set(room ${CMAKE_MATCH_1})
  else()
    set(room "")
  endif()
  set(${var} "${room}" PARENT_SCOPE)
endfunction()

# The sources: every folder of the tree but build trees and hidden folders.
file(GLOB top_entries RELATIVE ${ROOT} ${ROOT}/*)
set(files "")
foreach(entry IN LISTS top_entries)
  if(NOT IS_DIRECTORY ${ROOT}/${entry} OR entry MATCHES "^\\." OR EXISTS ${ROOT}/${entry}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${ROOT}
    ${ROOT}/${entry}/*.c ${ROOT}/${entry}/*.h ${ROOT}/${entry}/*.cpp ${ROOT}/${entry}/*.hpp
    ${ROOT}/${entry}/*.inc)
  list(APPEND files ${found})
endforeach()
list(SORT files)

set(faults "")
foreach(file IN LISTS files)
  room_of(${file} room)
  if(file MATCHES "^src/[^/]+$" OR (NOT file MATCHES "^(src|include)/" AND
                                    NOT room IN_LIST top_level_rooms))
    string(APPEND faults "\n  ${file}: its folder is not a room of the table")
    continue()
  endif()
  if(NOT DEFINED allowed_${room})
    string(APPEND faults "\n  ${file}: room src/${room} is not in the table of rooms")
    continue()
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  if(room MATCHES "^(public)$")
    set(own_root include)
  elseif(file MATCHES "^src/")
    set(own_root src/${room})
  else()
    set(own_root ${room})
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
    if(EXISTS ${ROOT}/${dir}/${target})
      get_filename_component(beside ${ROOT}/${dir}/${target} ABSOLUTE)
      file(RELATIVE_PATH beside ${ROOT} ${beside})
      room_of(${beside} to)
    elseif(target MATCHES "^structnum/")
      set(to public)  # also the generated structnum/version.hpp
    elseif(EXISTS ${ROOT}/src/${target})
      room_of(src/${target} to)
    elseif(EXISTS ${ROOT}/${own_root}/${target})
      set(to ${room})
    elseif(EXISTS ${ROOT}/cli/${target})
      set(to cli)
    else()
      set(to ${room})  # generated beside the including target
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
