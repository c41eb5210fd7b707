// Which lane path runs: the one table of paths, widest first, and the path the lane kernels run,
// the processor's best, probed and cached on first use. AVX-512 runs where the processor has
// AVX-512F and AVX-512DQ and the operating system saves the state of their registers, else AVX2
// where the processor has it (the functions of both are compiled for them by attribute only, so
// the rest of the library runs on any x86), else two lanes of 128-bit vectors, else plain double
// arithmetic. A ScopedLanePath puts another path in its place, for tests and benchmarks.
#include <atomic>

#include "spectra/lanes.hpp"
#include "spectra/spectrum_kernels.hpp"

#if STRUCTNUM_AVX512_LANES
#include <cpuid.h>
#endif

namespace structnum::detail {
namespace lanes {
namespace {

constexpr LanePathEntry kPaths[] = {
#if STRUCTNUM_AVX512_LANES
    {LanePath::kAvx512, Avx512Lanes::kWidth, Avx512Lanes::kVectors, &kAvx512Blocks, &kAvx512Slots,
     &kAvx512Cohorts, &kAvx512Histories},
#endif
#if STRUCTNUM_X86_LANES
    {LanePath::kAvx2, Avx2Lanes::kWidth, Avx2Lanes::kVectors, &kAvx2Blocks, &kAvx2Slots,
     &kAvx2Cohorts, &kAvx2Histories},
#endif
#if STRUCTNUM_VECTOR_LANES
    {LanePath::kTwoLanes, TwoLanes::kWidth, TwoLanes::kVectors, &kTwoLaneBlocks, &kTwoLaneSlots,
     &kTwoLaneCohorts, &kTwoLaneHistories},
#endif
    {LanePath::kPortable, PortableLanes::kWidth, PortableLanes::kVectors, &kPortableBlocks,
     &kPortableSlots, &kPortableCohorts, &kPortableHistories},
};
constexpr std::size_t kPathCount = sizeof(kPaths) / sizeof(kPaths[0]);

#if STRUCTNUM_AVX512_LANES
// Whether AVX-512F and AVX-512DQ instructions run here: the processor has them (CPUID leaf 7)
// and the operating system has enabled XSAVE and saves the SSE, AVX, opmask and both halves of
// the upper ZMM state on a context switch (XCR0 bits 1, 2, 5, 6 and 7, read by XGETBV). Without
// the operating system's part the instructions would fault or lose register contents.
bool hasAvx512() noexcept {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kOsXsave = 1u << 27;
  if ((ecx & kOsXsave) == 0) return false;
  unsigned xcr0Low = 0, xcr0High = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  constexpr unsigned kZmmState = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
  if ((xcr0Low & kZmmState) != kZmmState) return false;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  constexpr unsigned kAvx512f = 1u << 16, kAvx512dq = 1u << 17;
  return (ebx & (kAvx512f | kAvx512dq)) == (kAvx512f | kAvx512dq);
}
#endif

// Whether this processor runs `path` (one of the table's): AVX-512 and AVX2 by the processor's
// (and for AVX-512 the operating system's) own answer, asked once; the others wherever they are
// compiled.
bool runsHere(LanePath path) noexcept {
#if STRUCTNUM_AVX512_LANES
  if (path == LanePath::kAvx512) {
    static const bool avx512 = hasAvx512();
    return avx512;
  }
#endif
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
    return kPaths[kPathCount - 1];
  }();
  return entry;
}

// The entry that runs, once chosen: null until the first kernel asks.
std::atomic<const LanePathEntry*> gActive{nullptr};

}  // namespace

const LanePathEntry& activeLanePath() noexcept {
  const LanePathEntry* e = gActive.load(std::memory_order_acquire);
  if (e != nullptr) return *e;
  const LanePathEntry* chosen = &best();
  // A ScopedLanePath may have set it in the meantime: its path stands.
  if (gActive.compare_exchange_strong(e, chosen, std::memory_order_acq_rel)) return *chosen;
  return *e;
}

const LanePathEntry& portableLanePath() noexcept { return kPaths[kPathCount - 1]; }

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

LanePath activeLanePath() noexcept { return lanes::activeLanePath().path; }

ScopedLanePath::ScopedLanePath(LanePath path) noexcept : previous_(&lanes::activeLanePath()) {
  lanes::gActive.store(&lanes::lanePathEntry(path), std::memory_order_release);
}

ScopedLanePath::~ScopedLanePath() { lanes::gActive.store(previous_, std::memory_order_release); }

}  // namespace structnum::detail
