// Which lane path runs: the one table of paths, widest first, and the processor's best path,
// probed once. AVX2 runs where the processor has it (its functions are compiled for it by
// attribute only, so the rest of the library runs on any x86), else SSE2, else plain double
// arithmetic. A forced path is for tests and benchmarks.
#include "spectra/lanes.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {
namespace lanes {
namespace {

constexpr LanePathEntry kPaths[] = {
#if STRUCTNUM_X86_LANES
    {LanePath::kAvx2, Avx2Lanes::kWidth, Avx2Lanes::kVectors, &kAvx2Blocks, &kAvx2Slots},
    {LanePath::kSse2, Sse2Lanes::kWidth, Sse2Lanes::kVectors, &kSse2Blocks, &kSse2Slots},
#endif
    {LanePath::kPortable, PortableLanes::kWidth, PortableLanes::kVectors, &kPortableBlocks,
     &kPortableSlots},
};

// Whether this processor runs `path` (one of the table's): AVX2 by the processor's own answer,
// asked once; the others wherever they are compiled.
bool runsHere(LanePath path) noexcept {
#if STRUCTNUM_X86_LANES
  if (path == LanePath::kAvx2) {
    static const bool avx2 = [] {
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
  }
#endif
  return path != LanePath::kBest;
}

// The widest path that runs here, chosen once.
const LanePathEntry& best() noexcept {
  static const LanePathEntry& entry = []() -> const LanePathEntry& {
    for (const LanePathEntry& e : kPaths) {
      if (runsHere(e.path)) return e;
    }
    return kPaths[sizeof(kPaths) / sizeof(kPaths[0]) - 1];
  }();
  return entry;
}

}  // namespace

const LanePathEntry& lanePathEntry(LanePath path) noexcept {
  if (path != LanePath::kBest) {
    for (const LanePathEntry& e : kPaths) {
      if (e.path == path && runsHere(path)) return e;
    }
  }
  return best();
}

}  // namespace lanes

bool lanePathAvailable(LanePath path) noexcept {
  return path == LanePath::kBest || lanes::lanePathEntry(path).path == path;
}

}  // namespace structnum::detail
