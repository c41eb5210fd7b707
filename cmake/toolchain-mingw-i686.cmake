# Cross-builds structnum.dll for 32-bit Windows with Debian's mingw-w64 (posix threads variant):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
# The tests run under Wine, the cross-compiling emulator, where it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(STRUCTNUM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${STRUCTNUM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STRUCTNUM_MINGW_PREFIX}-g++-posix)
set(CMAKE_Fortran_COMPILER ${STRUCTNUM_MINGW_PREFIX}-gfortran-posix)  # for Fortran hosts of the DLL
set(CMAKE_RC_COMPILER ${STRUCTNUM_MINGW_PREFIX}-windres)

# Headers and libraries come from the cross sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${STRUCTNUM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(STRUCTNUM_WINE NAMES wine)
if(STRUCTNUM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STRUCTNUM_WINE})
endif()
