#!/usr/bin/env bash
# The Fortran host (host.F90, through the module include/structnum/structnum.F90) built against
# every build of the library and run, and the values each run writes compared bit for bit with
# those of 64-bit Linux:
#   linux-x86_64                gfortran, against BUILD (libstructnum.so)
#   linux-i686-x87-64, -53      gfortran -m32 -msse2 -mfpmath=sse, against BUILD_M32, run with the
#                               x87 unit at 64-bit precision (as Linux programs start) and at 53
#                               bits
#   windows-cdecl-x87-64, -53   i686-w64-mingw32-gfortran against the import library of the
#                               cdecl DLL (BUILD_MINGW_CDECL), run under Wine with the x87 unit
#                               at 64-bit precision (as mingw-w64 programs start) and at 53-bit
#                               precision (as programs of the usual Windows compilers start)
#   windows-stdcall-x87-64, -53 the same with -DSTRUCTNUM_STDCALL (!GCC$ ATTRIBUTES STDCALL
#                               interfaces), against the stdcall DLL's import library
# Every host also checks that no call changes its floating-point control state. Then the hosts of
# one convention are linked against the other convention's import library: that must fail.
#
#   tests/fortran/run.sh OUT_DIR [BUILD BUILD_M32 BUILD_MINGW_CDECL BUILD_MINGW_STDCALL]
#
# The builds default to build, build-m32, build-mingw-cdecl and build-mingw-stdcall of the tree.
# Wine runs in the environment given (.ci/run sets up a prefix and a server first). Any difference
# fails, except that with STRUCTNUM_FORTRAN_STRICT=0 the differences of the 32-bit Linux runs and
# of the Windows runs at 53-bit x87 precision are only reported: there the library's exp, sin and
# cos come from math libraries that are not correctly rounded (32-bit glibc's, and the mingw-w64
# runtime's, which computes them on the x87 unit).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: tests/fortran/run.sh OUT_DIR [BUILD BUILD_M32 BUILD_MINGW_CDECL BUILD_MINGW_STDCALL]}
build=$(cd "${2:-$root/build}" && pwd)
build_m32=$(cd "${3:-$root/build-m32}" && pwd)
mingw_cdecl=$(cd "${4:-$root/build-mingw-cdecl}" && pwd)
mingw_stdcall=$(cd "${5:-$root/build-mingw-stdcall}" && pwd)
strict=${STRUCTNUM_FORTRAN_STRICT:-1}
here=$root/tests/fortran
module=$root/include/structnum/structnum.F90
mkdir -p "$out"
out=$(cd "$out" && pwd)

fflags=(-O2 -std=f2008 -Wall -Wextra -Wno-compare-reals -Werror -ffp-contract=off)
cflags=(-O2 -std=c99 -Wall -Wextra -Wpedantic -Wconversion -Werror)
sse=(-msse2 -mfpmath=sse)

# compile NAME FC CC FLAGS...: the module, the host and its C helper, into OUT_DIR/NAME.
compile() {
  local name=$1 fc=$2 cc=$3
  shift 3
  local dir=$out/$name
  mkdir -p "$dir"
  "$fc" "${fflags[@]}" "$@" -J"$dir" -c "$module" -o "$dir/structnum.o"
  "$fc" "${fflags[@]}" "$@" -J"$dir" -c "$here/host.F90" -o "$dir/host.o"
  local cc_flags=()
  for flag in "$@"; do
    case "$flag" in -D*) ;; *) cc_flags+=("$flag") ;; esac
  done
  "$cc" "${cflags[@]}" "${cc_flags[@]}" -c "$here/fpstate.c" -o "$dir/fpstate.o"
}

objects() { echo "$out/$1/host.o" "$out/$1/structnum.o" "$out/$1/fpstate.o"; }

echo "-- Linux x86-64"
compile linux-x86_64 gfortran gcc
# shellcheck disable=SC2046
gfortran -o "$out/linux-x86_64/host" $(objects linux-x86_64) -L"$build" -lstructnum -Wl,-rpath,"$build"
"$out/linux-x86_64/host" "$out/linux-x86_64.txt"

compile linux-i686 gfortran gcc -m32 "${sse[@]}"
# shellcheck disable=SC2046
gfortran -m32 -o "$out/linux-i686/host" $(objects linux-i686) -L"$build_m32" -lstructnum \
  -Wl,-rpath,"$build_m32"
for precision in 64 53; do
  echo "-- Linux i686, x87 at $precision bits"
  "$out/linux-i686/host" "$out/linux-i686-x87-$precision.txt" "$precision"
done

for convention in cdecl stdcall; do
  lib=$mingw_cdecl
  defines=()
  if [ "$convention" = stdcall ]; then
    lib=$mingw_stdcall
    defines=(-DSTRUCTNUM_STDCALL)
  fi
  name=windows-$convention
  compile "$name" i686-w64-mingw32-gfortran i686-w64-mingw32-gcc "${sse[@]}" "${defines[@]}"
  # The host links the DLL's import library, never the DLL; gfortran's own runtime goes in
  # statically, so the host needs no DLL but structnum.dll, which lies beside it.
  # shellcheck disable=SC2046
  i686-w64-mingw32-gfortran -static -o "$out/$name/host.exe" $(objects "$name") "$lib/structnum.dll.a"
  cp "$lib/bin/structnum.dll" "$out/$name/"
  for precision in 64 53; do
    echo "-- Windows, $convention, x87 at $precision bits, under Wine"
    (cd "$out/$name" && wine host.exe "x87-$precision.txt" "$precision" </dev/null)
    cp "$out/$name/x87-$precision.txt" "$out/$name-x87-$precision.txt"
  done
done

echo "-- a host of either convention does not link against the other's import library"
for convention in cdecl stdcall; do
  name=windows-$convention
  other=$mingw_stdcall
  [ "$convention" = stdcall ] && other=$mingw_cdecl
  # shellcheck disable=SC2046
  if i686-w64-mingw32-gfortran -static -o "$out/$name/mismatched.exe" $(objects "$name") \
    "$other/structnum.dll.a" >"$out/$name/mismatched.log" 2>&1; then
    echo "$name: linked against $other/structnum.dll.a, whose convention differs" >&2
    exit 1
  fi
  echo "$name against $other/structnum.dll.a:" \
    "$(grep -m1 -o 'undefined reference to .*' "$out/$name/mismatched.log")"
done

echo "-- the values of every build against those of Linux x86-64"
gfortran "${fflags[@]/-std=f2008/-std=f2018}" -J"$out" -o "$out/compare" "$here/compare.f90"
failed=0
for run in windows-cdecl-x87-64 windows-stdcall-x87-64 linux-i686-x87-64 linux-i686-x87-53 \
  windows-cdecl-x87-53 windows-stdcall-x87-53; do
  echo "$run:"
  status=0
  "$out/compare" "$out/linux-x86_64.txt" "$out/$run.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    case "$run" in
      linux-i686-* | *-x87-53)
        if [ "$strict" = 0 ]; then
          echo "  (reported only: STRUCTNUM_FORTRAN_STRICT=0)"
        else
          failed=1
        fi
        ;;
      *) failed=1 ;;
    esac
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "the Fortran host's values differ between platforms" >&2
  exit 1
fi
echo "-- the Fortran host: every build compared"
