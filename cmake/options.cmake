# Every option of the tree, with its default; README.md's table of options lists the same.
# Included by the top-level CMakeLists.txt after project(), with STRUCTNUM_TOP_LEVEL set.

# What is built. On its own the tree builds everything; added to another project with
# add_subdirectory, only the libraries, unless that project asks for more.
option(STRUCTNUM_SHARED "Build structnum as a shared library" ON)
option(STRUCTNUM_BUILD_TESTS "Build the tests" ${STRUCTNUM_TOP_LEVEL})
option(STRUCTNUM_BUILD_CLI "Build the structnum command-line tool" ${STRUCTNUM_TOP_LEVEL})
option(STRUCTNUM_BUILD_EXAMPLES "Build the examples" ${STRUCTNUM_TOP_LEVEL})
option(STRUCTNUM_INSTALL "Add the install rules and the CMake package" ${STRUCTNUM_TOP_LEVEL})
option(STRUCTNUM_BUILD_BENCH "Build the benchmarks" OFF)

# How it is built.
option(STRUCTNUM_WERROR "Treat warnings as errors" OFF)
set(STRUCTNUM_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
option(STRUCTNUM_BUILD_FUZZ "Build the libFuzzer targets of the record readers (Clang only)" OFF)
option(STRUCTNUM_STDCALL "32-bit Windows: export the routines as stdcall (the routine pops its arguments)" OFF)
# Off: a library of one thread, whose parallel loops run on the caller (for targets without
# threads, such as WebAssembly in a browser); nothing links a thread library.
option(STRUCTNUM_THREADS "Run the parallel loops of the C++ API on threads" ON)
# On: the lane kernels build only the paths of every target (two lanes of the compiler's vector
# extension and plain doubles), not x86's AVX2 and AVX-512, as a check on x86 of what other
# targets (NEON, WebAssembly's simd128) build and run.
option(STRUCTNUM_GENERIC_LANES "Build only the generic lane paths of the spectra kernels" OFF)
# The web application (web/: the tool's commands compiled to WebAssembly by Debian's Emscripten,
# and the page): `cmake --build BUILD --target web` builds it into BUILD/web/app in any native
# build; on, the build's default target builds it too and ctest runs its tests in headless
# Chromium (Debian's chromium, chromium-driver and python3-selenium: tools/install-deps.sh --web).
option(STRUCTNUM_WEB "Build the web application with the rest, and run its browser tests" OFF)
set(STRUCTNUM_WEB_JOBS 4 CACHE STRING "Parallel jobs of the web application's Emscripten build")

# The Python package (python/): on by default in a native 64-bit build of the tree on its own, off
# where the interpreter cannot load the module (cross and 32-bit builds, sanitized and fuzz builds,
# whose runtime Python does not preload).
if(STRUCTNUM_TOP_LEVEL AND NOT CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND
   NOT STRUCTNUM_SANITIZE AND NOT STRUCTNUM_BUILD_FUZZ)
  set(structnum_python_default ON)
else()
  set(structnum_python_default OFF)
endif()
option(STRUCTNUM_BUILD_PYTHON "Build the Python package structnum (pybind11)" ${structnum_python_default})

# The tool's plots also as PNG (--plot FILE.png), through librsvg and cairo where pkg-config
# finds librsvg-2.0; without it the tool writes SVG only and refuses a .png. Off by default in
# cross and 32-bit builds, where pkg-config would name the build machine's 64-bit libraries, and
# in sanitized and fuzz builds, whose leak checker counts the font caches that librsvg keeps.
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT STRUCTNUM_SANITIZE AND
   NOT STRUCTNUM_BUILD_FUZZ)
  set(structnum_png_default ON)
else()
  set(structnum_png_default OFF)
endif()
option(STRUCTNUM_PNG "The tool's plots also as PNG, through librsvg where found" ${structnum_png_default})

# The record index and the selection from it (structnum_index, the tool's `index` and `select`,
# the Python structnum.selection), through SQLite (libsqlite3-dev) where find_package finds it;
# without it they are left out and the tool's two commands say so. Off by default in cross and
# 32-bit builds, where find_package would find the build machine's 64-bit library.
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(structnum_sqlite_default ON)
else()
  set(structnum_sqlite_default OFF)
endif()
option(STRUCTNUM_SQLITE "The record index in SQLite, where find_package(SQLite3) finds it"
  ${structnum_sqlite_default})

# The tests.
# The elementary functions against MPFR on random arguments: a longer check for continuous
# integration and for changes to src/core/elementary (needs libmpfr-dev; native builds only).
option(STRUCTNUM_MPFR_TESTS "Compare the elementary functions with MPFR (needs libmpfr-dev)" OFF)
# The tests that read the real records and published spectra beside the project skip where they
# are missing, or fail where the build requires them (by default in continuous integration, where
# the environment sets CI).
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(structnum_require_data_default ON)
else()
  set(structnum_require_data_default OFF)
endif()
option(STRUCTNUM_REQUIRE_DATA "Fail, rather than skip, the tests whose reference data is missing"
  ${structnum_require_data_default})
# Debian's packaged GoogleTest is built for the host only; cross and 32-bit builds compile it from
# its sources (the googletest package) with their own compiler and flags.
if(CMAKE_CROSSCOMPILING OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(structnum_gtest_from_source_default ON)
else()
  set(structnum_gtest_from_source_default OFF)
endif()
option(STRUCTNUM_GTEST_FROM_SOURCE "Build GoogleTest from STRUCTNUM_GTEST_SOURCE_DIR"
  ${structnum_gtest_from_source_default})
set(STRUCTNUM_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH
  "GoogleTest sources for STRUCTNUM_GTEST_FROM_SOURCE")
