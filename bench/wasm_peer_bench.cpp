// The web application's speed case natively (../web/speed_case.hpp: the spectrum of a 20,000-sample
// record at the 111 standard periods and the RotD50 of a pair of them), on the portable lane path
// (plain double arithmetic), the two-lane (128-bit, the width of WebAssembly's SIMD) and AVX2 paths
// and the processor's best path, each the median of 7 runs after one warm-up, the paths
// interleaved run by run: the native figures the browser's are set beside
// (tests/web/browser_test.py prints both). A plain program: it prints, it asserts nothing; with
// --json each path's figures as a line of JSON instead (for bench/run_all.py).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../web/speed_case.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace {

namespace sn = structnum;
namespace web = structnum::web;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

const char* pathName(sn::detail::LanePath path) {
  switch (path) {
    case sn::detail::LanePath::kAvx512:
      return "AVX-512";
    case sn::detail::LanePath::kAvx2:
      return "AVX2";
    case sn::detail::LanePath::kTwoLanes:
      return "two lanes (128-bit)";
    case sn::detail::LanePath::kPortable:
      return "portable";
    case sn::detail::LanePath::kBest:
      break;
  }
  return "best";
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
  constexpr int kRuns = 7;
  const web::SpeedInputs in;
  constexpr int kPaths = 4;
  const sn::detail::LanePath paths[kPaths] = {
      sn::detail::LanePath::kPortable, sn::detail::LanePath::kTwoLanes, sn::detail::LanePath::kAvx2,
      sn::detail::LanePath::kBest};
  const char* names[kPaths] = {"portable", "128-bit", "AVX2", "best"};
  std::vector<double> times[kPaths][2];
  volatile double kept = 0.0;
  for (int run = -1; run < kRuns; ++run) {
    for (int p = 0; p < kPaths; ++p) {
      const sn::detail::ScopedLanePath forced(paths[p]);
      const Clock::time_point t0 = Clock::now();
      kept = kept + web::speedSpectrum(in);
      const Clock::time_point t1 = Clock::now();
      kept = kept + web::speedRotD50(in);
      const Clock::time_point t2 = Clock::now();
      if (run < 0) continue;  // the warm-up
      times[p][0].push_back(milliseconds(t1 - t0));
      times[p][1].push_back(milliseconds(t2 - t1));
    }
  }
  for (int p = 0; p < kPaths; ++p) {
    const sn::detail::ScopedLanePath forced(paths[p]);
    for (std::vector<double>& t : times[p]) std::sort(t.begin(), t.end());
    // A path the processor lacks runs as the best one it has: the name says which ran.
    const char* name = pathName(sn::detail::activeLanePath());
    const double spectrum = times[p][0][kRuns / 2], rotd50 = times[p][1][kRuns / 2];
    if (json) {
      std::printf(
          "{\"name\": \"%s\", \"path\": \"%s\", \"spectrum_ms\": %.6g, \"rotd50_ms\": %.6g, "
          "\"runs\": %d}\n",
          names[p], name, spectrum, rotd50, kRuns);
    } else {
      std::printf("native, %s path (%s): spectrum %.2f ms, RotD50 %.2f ms (medians of %d)\n",
                  names[p], name, spectrum, rotd50, kRuns);
    }
  }
  return 0;
}
