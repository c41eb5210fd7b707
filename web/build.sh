#!/usr/bin/env bash
# Builds the web application into OUT (default: build-web/app): one single-threaded Emscripten
# build of the tree (Debian's emscripten) that links the WebAssembly module twice, with the lanes
# in 128-bit SIMD (structnum-simd.*) and without (structnum-plain.*, for browsers that lack it;
# the page picks), then the application's own files (web/app/) beside them. Any static file
# server serves OUT, or `structnum serve --root OUT`.
#   web/build.sh [OUT] [BUILD_DIR]   (BUILD_DIR: where the Emscripten build goes, default
#                                     build-web; JOBS sets the parallel jobs, default 4)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$src/build-web/app}")"
work="$(realpath -m "${2:-$src/build-web}")"
jobs="${JOBS:-4}"
command -v emcmake >/dev/null || {
  echo "web/build.sh: emcmake not found: install Debian's emscripten (tools/install-deps.sh --web)" >&2
  exit 2
}
# Debian's Emscripten runs its JavaScript optimiser under Node, which finds Debian's acorn there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
mkdir -p "$out"
emcmake cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=Release -DSTRUCTNUM_THREADS=OFF \
  -DSTRUCTNUM_SHARED=OFF -DSTRUCTNUM_BUILD_TESTS=OFF -DSTRUCTNUM_BUILD_PYTHON=OFF \
  -DSTRUCTNUM_BUILD_EXAMPLES=OFF -DSTRUCTNUM_INSTALL=OFF -DSTRUCTNUM_PNG=OFF \
  -DSTRUCTNUM_WERROR="${STRUCTNUM_WERROR:-OFF}" -DSTRUCTNUM_WEB_OUTPUT="$out" >/dev/null
cmake --build "$work" -j "$jobs" --target structnum_web
cp -R "$src/web/app/." "$out/"
echo "web/build.sh: the application is in $out"
