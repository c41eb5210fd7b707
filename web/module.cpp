// The web application's WebAssembly module: the structnum tool's own commands, run on files the
// page writes to the module's in-memory file system, so that what the page shows and lets the user
// download is the tool's output byte for byte; and the timing of the speed case. Plain C exports
// (no generated JavaScript bindings, which would need the page to allow eval).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "speed_case.hpp"
#include "structnum/version.hpp"
#include "tool.hpp"

namespace {

// The median of `runs` timings of f, in milliseconds.
template <class F>
double medianMilliseconds(int runs, F f) {
  std::vector<double> times;
  volatile double kept = 0.0;
  for (int k = 0; k < runs; ++k) {
    const double start = emscripten_get_now();
    kept = kept + f();
    times.push_back(emscripten_get_now() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string gSpeed;

}  // namespace

extern "C" {

// Runs the tool with `argc` arguments, given one after another, each ending in a NUL, in `args`
// (the program's name first). Returns the tool's exit code; its standard output and error go to
// the module's print functions, flushed before the return.
EMSCRIPTEN_KEEPALIVE int structnum_run(int argc, const char* args) {
  std::vector<std::string> words;
  const char* p = args;
  for (int k = 0; k < argc; ++k) {
    words.emplace_back(p);
    p += words.back().size() + 1;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int code = structnum::cli::runTool(argc, argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}

// The library's version.
EMSCRIPTEN_KEEPALIVE const char* structnum_version() {
  static const std::string version(structnum::version());
  return version.c_str();
}

// Whether this module's lanes were built with 128-bit SIMD.
EMSCRIPTEN_KEEPALIVE int structnum_simd128() {
#if defined(STRUCTNUM_WEB_SIMD128)
  return 1;
#else
  return 0;
#endif
}

// The medians of `runs` timings of the speed case, as JSON: {"spectrum_ms":..,"rotd50_ms":..}.
EMSCRIPTEN_KEEPALIVE const char* structnum_speed(int runs) {
  const structnum::web::SpeedInputs in;
  const double spectrumMs =
      medianMilliseconds(runs, [&] { return structnum::web::speedSpectrum(in); });
  const double rotdMs = medianMilliseconds(runs, [&] { return structnum::web::speedRotD50(in); });
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "{\"spectrum_ms\":%.3f,\"rotd50_ms\":%.3f}", spectrumMs,
                rotdMs);
  gSpeed = buffer;
  return gSpeed.c_str();
}

}  // extern "C"
