// What the processor allows for the lanes' arithmetic: the operations of one oscillator sub-step
// (oscillator.hpp's formLoad, subStep and raisePeaks, exactly as the lane kernels run them) on K
// independent vectors whose state and peaks stay in registers, with nothing stored: no kept
// states, no second pass, no block set-up. The ground changes and start values are read from a
// short array in the first-level cache and broadcast, as the kernels do. With K = 1 the time is
// the latency of one sub-step (the recurrence waits on itself); with several vectors it
// approaches the arithmetic units' throughput. Reported, as the spectrum benchmarks are, per
// oscillator step (one lane's sub-step), so that the lane kernels' figures can be set against
// these bounds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_inputs.hpp"
#include "spectra/lanes.hpp"
#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace {

namespace sn = structnum::detail;
namespace lanes = structnum::detail::lanes;

constexpr int kSteps = 512;  // ground values, cycled (4 KiB each)
constexpr int kRounds = 200;

// The value itself, which the compiler may no longer assume equal to its source: each vector's
// step constants are then formed anew from its own copy of the coefficients, as they are for
// vectors of different oscillators (identical copies would otherwise be formed once).
template <class V>
STRUCTNUM_INLINE inline void opaque(V& x) noexcept {
  __asm__("" : "+x"(x));
}

// K vectors through kRounds x kSteps sub-steps of one oscillator's coefficients (each vector
// starting from its own state); returns the sum of the peaks so that nothing is left out.
template <class V, int K, bool kAllPeaks>
STRUCTNUM_INLINE inline double registerSteps(const sn::StepCoefficients<double>& one,
                                             double perH,
                                             const double* das,
                                             const double* ajs) noexcept {
  sn::StepCoefficients<V> k;
  sn::forEachCoefficient(k, one, [](V& to, const double& from) { to = V{} + from; });
  V x[K], v[K], maxD[K], maxV[K], maxA[K];
  for (int j = 0; j < K; ++j) {
    x[j] = V{} + 1e-3 * (j + 1);
    v[j] = V{};
    maxD[j] = maxV[j] = maxA[j] = V{};
  }
  for (int round = 0; round < kRounds; ++round) {
    for (int t = 0; t < kSteps; ++t) {
      const double da = das[t], aj = ajs[t];
      STRUCTNUM_UNROLL
      for (int j = 0; j < K; ++j) {
        sn::StepCoefficients<V> c = k;
        opaque(c.c1);
        opaque(c.c2);
        opaque(c.c4);
        sn::StepLoad<V> q;
        sn::formLoad(da, perH, c, q);
        sn::subStep(c, q, aj, x[j], v[j], x[j], v[j]);
        sn::raisePeaks<kAllPeaks>(c.c5, c.omega2, x[j], v[j], maxD[j], maxV[j], maxA[j]);
      }
    }
  }
  double sum = 0.0;
  for (int j = 0; j < K; ++j) {
    for (int lane = 0; lane < static_cast<int>(sizeof(V) / sizeof(double)); ++lane) {
      sum += maxD[j][lane] + maxV[j][lane] + maxA[j][lane];
    }
  }
  return sum;
}

#if STRUCTNUM_AVX512_LANES
template <int K, bool kAllPeaks>
__attribute__((target("avx512f,avx512dq"))) double avx512Steps(
    const sn::StepCoefficients<double>& one, double perH, const double* das, const double* ajs) {
  return registerSteps<lanes::Double8, K, kAllPeaks>(one, perH, das, ajs);
}
#endif
// The register-bound loops of the x86 paths alone.
#if STRUCTNUM_X86_LANES
template <int K, bool kAllPeaks>
__attribute__((target("avx2"))) double avx2Steps(const sn::StepCoefficients<double>& one,
                                                 double perH,
                                                 const double* das,
                                                 const double* ajs) {
  return registerSteps<lanes::Double4, K, kAllPeaks>(one, perH, das, ajs);
}

using StepsFunction = double (*)(const sn::StepCoefficients<double>&,
                                 double,
                                 const double*,
                                 const double*);

void run(benchmark::State& state, StepsFunction f, int width, int vectors, sn::LanePath path) {
  if (!sn::lanePathAvailable(path)) {
    state.SkipWithError("lane path not available on this processor");
    return;
  }
  const std::vector<double> record = structnum::bench::syntheticRecord(kSteps + 1);
  const double timeStep = 0.01;
  const sn::SubStepLength length = sn::subStepLength(1, timeStep);
  const sn::StepCoefficients<double> k =
      sn::stepCoefficients(sn::oscillatorAt(1.0, 0.05), length.h);
  std::vector<double> das(kSteps), ajs(kSteps);
  for (int t = 0; t < kSteps; ++t) {
    das[static_cast<std::size_t>(t)] = sn::groundChange(record.data(), t, length.perSubStep);
    ajs[static_cast<std::size_t>(t)] =
        sn::groundAt(record.data(), t, 0, das[static_cast<std::size_t>(t)]);
  }
  for (auto _ : state) benchmark::DoNotOptimize(f(k, length.perH, das.data(), ajs.data()));
  structnum::bench::countSteps(state, static_cast<double>(width) * vectors * kRounds * kSteps);
}

#define STRUCTNUM_BOUND(name, fn, width, path, K, all)                                  \
  void name##_##K##_##all(benchmark::State& s) { run(s, &fn<K, all>, width, K, path); } \
  BENCHMARK(name##_##K##_##all)->Name(#name "/vectors:" #K "/all:" #all);

#if STRUCTNUM_AVX512_LANES
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 1, false)
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 4, false)
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 6, false)
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 8, false)
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 1, true)
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 4, true)
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 6, true)
STRUCTNUM_BOUND(BM_RegisterAvx512, avx512Steps, 8, sn::LanePath::kAvx512, 8, true)
#endif
STRUCTNUM_BOUND(BM_RegisterAvx2, avx2Steps, 4, sn::LanePath::kAvx2, 1, false)
STRUCTNUM_BOUND(BM_RegisterAvx2, avx2Steps, 4, sn::LanePath::kAvx2, 8, false)
STRUCTNUM_BOUND(BM_RegisterAvx2, avx2Steps, 4, sn::LanePath::kAvx2, 8, true)
#endif

}  // namespace
