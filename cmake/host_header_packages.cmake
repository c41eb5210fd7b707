# Header-only packages of the build machine for a cross build. The tool's CLI11 and nlohmann-json
# are headers only, so the host's copies serve any target; but their CMake packages name the
# host's whole include folder (/usr/include), whose C library headers would then shadow the cross
# compiler's. Instead each package's own header folder is linked alone into the build
# tree, and an imported target of the package's usual name points there.
#
#   structnum_host_header_package(TARGET HEADER)
# finds HEADER (e.g. CLI/CLI.hpp) in the host's include folders, outside the cross sysroot, and
# defines the global imported target TARGET (e.g. CLI11::CLI11) with HEADER's top folder (CLI/)
# beside it. The cache variable STRUCTNUM_HOST_INCLUDE_DIR_<folder> can point elsewhere.
function(structnum_host_header_package target header)
  if(TARGET ${target})
    return()
  endif()
  string(REGEX REPLACE "/.*" "" folder "${header}")
  set(variable STRUCTNUM_HOST_INCLUDE_DIR_${folder})
  find_path(${variable} ${header}
    PATHS /usr/local/include /usr/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "Host include folder that holds ${header} (a header-only package of the build machine)")
  if(NOT ${variable})
    message(FATAL_ERROR "${header} (for ${target}) is not installed on the build machine; "
      "install it (bash tools/install-deps.sh) or set ${variable}")
  endif()
  set(staged ${PROJECT_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${staged})
  file(REMOVE_RECURSE ${staged}/${folder})
  file(CREATE_LINK ${${variable}}/${folder} ${staged}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})
  message(STATUS "Found ${header} on the build machine: ${${variable}}")
endfunction()
