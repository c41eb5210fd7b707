// The transform run on the lanes: values kept as two arrays (real and imaginary parts); the lower
// levels, whose blocks are short, across lanes that are each a chunk of the record (the same
// twiddle for every lane), a tile at a time; the upper levels along the sub-transform index k (a
// vector of consecutive k with their own twiddles); the passes (transform_passes.hpp) compiled
// here once for each lane path, chosen by the processor; the chirp transform's products; the
// amplitudes of the spectrum.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "measures/fourier_kernels.hpp"
#include "measures/measure_lanes.hpp"
#include "measures/transform_passes.hpp"
#include "measures/transform_plan.hpp"

#if STRUCTNUM_MEASURE_X86
#include <immintrin.h>
#endif

namespace structnum::detail {

namespace {

using lanes::kLanes;
using lanes::load;
using lanes::splat;
using lanes::store;
#if STRUCTNUM_MEASURE_VECTORS
using lanes::Double2;
#endif
#if STRUCTNUM_MEASURE_X86
using lanes::Double4;
#endif
#if STRUCTNUM_MEASURE_AVX512
using lanes::Double8;
#endif

// f_k = k / duration and |X_k| dt, k = 0..count-1, from k..: the division and the square root
// are correctly rounded in every lane as in the scalar form.
void amplitudesPlain(const double* re,
                     const double* im,
                     std::size_t from,
                     std::size_t count,
                     double duration,
                     double dt,
                     double* f,
                     double* a) noexcept {
  for (std::size_t k = from; k < count; ++k) {
    f[k] = static_cast<double>(k) / duration;
    a[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * dt;
  }
}
#if STRUCTNUM_MEASURE_X86
__attribute__((target("avx2"))) void amplitudesAvx2(const double* re,
                                                    const double* im,
                                                    std::size_t count,
                                                    double duration,
                                                    double dt,
                                                    double* f,
                                                    double* a) noexcept {
  std::size_t k = 0;
  const Double4 d = splat<Double4>(duration).v, h = splat<Double4>(dt).v,
                steps = {0.0, 1.0, 2.0, 3.0};
  for (; k + 4 <= count; k += 4) {
    store(f + k, (splat<Double4>(static_cast<double>(k)).v + steps) / d);
    const Double4 r = load<Double4>(re + k).v, i = load<Double4>(im + k).v;
    store(a + k, Double4(_mm256_sqrt_pd(r * r + i * i)) * h);
  }
  amplitudesPlain(re, im, k, count, duration, dt, f, a);
}
#endif
#if STRUCTNUM_MEASURE_AVX512
__attribute__((target("avx512f"))) void amplitudesAvx512(const double* re,
                                                         const double* im,
                                                         std::size_t count,
                                                         double duration,
                                                         double dt,
                                                         double* f,
                                                         double* a) noexcept {
  std::size_t k = 0;
  const Double8 d = splat<Double8>(duration).v, h = splat<Double8>(dt).v;
  const Double8 steps = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
  for (; k + 8 <= count; k += 8) {
    store(f + k, (splat<Double8>(static_cast<double>(k)).v + steps) / d);
    const Double8 r = load<Double8>(re + k).v, i = load<Double8>(im + k).v;
    const Double8 sum = r * r + i * i;
    store(a + k, Double8(_mm512_mask_sqrt_pd(sum, 0xff, sum)) * h);  // every lane
  }
  amplitudesPlain(re, im, k, count, duration, dt, f, a);
}
#endif

using namespace passes;

// The complex transform of a mixed-radix plan into (outRe, outIm), with (yRe, yIm) of its length
// for the lanes' interleaved layout.
template <class V>
STRUCTNUM_MEASURE_INLINE void transformOn(const TransformPlan& plan,
                                          const double* inRe,
                                          const double* inIm,
                                          double* outRe,
                                          double* outIm,
                                          double* yRe,
                                          double* yIm) noexcept {
  const std::size_t n = plan.total;
  std::size_t first = 0;
  if constexpr (kLanes < V >> 1) {
    if (plan.across > 0) {
      constexpr std::size_t kW = kLanes<V>;
      const std::size_t chunk = n / kW;
      const TransformLevel& leafLevel = plan.levels[0];
      // The levels whose blocks fit the tile, a tile at a time while it stays in the cache,
      // then the rest over the whole chunk.
      const std::size_t tiled = tiledLevels(plan), tile = plan.levels[tiled - 1].n;
      for (std::size_t begin = 0; begin < chunk; begin += tile) {
#define STRUCTNUM_MEASURE_LEAVES(P)                                                             \
  acrossLeaves<V, P>(leafLevel, plan.leaf.data(), plan.consecutiveLeaves, inRe, inIm, yRe, yIm, \
                     begin, begin + tile)
        STRUCTNUM_MEASURE_BY_RADIX(STRUCTNUM_MEASURE_LEAVES, leafLevel.p)
#undef STRUCTNUM_MEASURE_LEAVES
        acrossLevels<V>(plan, 1, tiled, yRe, yIm, begin, begin + tile);
      }
      acrossLevels<V>(plan, tiled, plan.across, yRe, yIm, 0, chunk);
      // Back to the plain layout, kW values of kW lanes at a time (a kW x kW transposition).
      std::size_t j = 0;
      for (; j + kW <= chunk; j += kW) {
        for (const auto& [from, to] : {std::pair{yRe, outRe}, std::pair{yIm, outIm}}) {
          double block[kW * kW];
          std::memcpy(block, from + j * kW, sizeof block);
          STRUCTNUM_UNROLL_ALL
          for (std::size_t l = 0; l < kW; ++l) {
            double row[kW];
            STRUCTNUM_UNROLL_ALL
            for (std::size_t i = 0; i < kW; ++i) row[i] = block[i * kW + l];
            std::memcpy(to + plan.laneOf[l] * chunk + j, row, sizeof row);
          }
        }
      }
      for (; j < chunk; ++j) {
        for (std::size_t l = 0; l < kW; ++l) {
          outRe[plan.laneOf[l] * chunk + j] = yRe[j * kW + l];
          outIm[plan.laneOf[l] * chunk + j] = yIm[j * kW + l];
        }
      }
      first = plan.across;
    }
  }
  if (first == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      outRe[i] = inRe[plan.leaf[i]];
      outIm[i] = inIm != nullptr ? inIm[plan.leaf[i]] : 0.0;
    }
  }
  for (std::size_t i = first; i < plan.levels.size(); ++i) {
    const std::size_t run = i > 0 ? radixTwoRun(plan, i, plan.levels.size()) : 0;
    if (run == 3) {
      alongRun<V, 3>(&plan.levels[i], outRe, outIm, n);
      i += 2;
      continue;
    }
    if (run == 2) {
      alongRun<V, 2>(&plan.levels[i], outRe, outIm, n);
      ++i;
      continue;
    }
    const TransformLevel& level = plan.levels[i];
#define STRUCTNUM_MEASURE_ALONG(P) alongLevel<V, P>(level, outRe, outIm, n)
    STRUCTNUM_MEASURE_BY_RADIX(STRUCTNUM_MEASURE_ALONG, level.p)
#undef STRUCTNUM_MEASURE_ALONG
  }
}

// Work arrays of each thread, grown as needed and kept.
struct Scratch {
  std::vector<double> a, b, c, d, e, f;
};

Scratch& scratch(std::size_t n) {
  thread_local Scratch s;
  for (std::vector<double>* v : {&s.a, &s.b, &s.c, &s.d, &s.e, &s.f}) {
    if (v->size() < n) v->resize(n);
  }
  return s;
}

// X_k, k = 0..n/2, by Bluestein's transform: X_k = w_k sum_j (a_j w_j) conj(w_{k-j}) with the
// chirp w_j, the convolution by the power-of-two plan and the chirp's transform kept in the plan.
template <class V>
STRUCTNUM_MEASURE_INLINE void chirpOn(
    const TransformPlan& plan, const double* a, double* re, double* im, Scratch& s) noexcept {
  const std::size_t n = plan.total, length = plan.chirpLength;
  double *uRe = s.a.data(), *uIm = s.b.data(), *fRe = s.c.data(), *fIm = s.d.data();
  double *yRe = s.e.data(), *yIm = s.f.data();
  const double* cRe = plan.chirpRe.data();
  const double* cIm = plan.chirpIm.data();
  const double zero = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    uRe[j] = a[j] * cRe[j] - zero * cIm[j];
    uIm[j] = a[j] * cIm[j] + zero * cRe[j];
  }
  std::fill(uRe + n, uRe + length, 0.0);
  std::fill(uIm + n, uIm + length, 0.0);
  transformOn<V>(*plan.inner, uRe, uIm, fRe, fIm, yRe, yIm);
  // The inverse transform as the conjugate of the forward one of the conjugates.
  const double* vRe = plan.chirpSpectrumRe.data();
  const double* vIm = plan.chirpSpectrumIm.data();
  constexpr std::size_t kW = kLanes<V>;
  std::size_t k = 0;
  for (; k + kW <= length; k += kW) {
    const V xr = load<V>(fRe + k).v, xi = load<V>(fIm + k).v, wr = load<V>(vRe + k).v,
            wi = load<V>(vIm + k).v;
    store(uRe + k, xr * wr - xi * wi);
    store(uIm + k, -(xr * wi + xi * wr));
  }
  for (; k < length; ++k) {
    uRe[k] = fRe[k] * vRe[k] - fIm[k] * vIm[k];
    uIm[k] = -(fRe[k] * vIm[k] + fIm[k] * vRe[k]);
  }
  transformOn<V>(*plan.inner, uRe, uIm, fRe, fIm, yRe, yIm);
  const double scale = 1.0 / static_cast<double>(length);  // a power of two: exact
  for (std::size_t j = 0; j <= n / 2; ++j) {
    const double zr = fRe[j] * scale, zi = -fIm[j] * scale;
    re[j] = zr * cRe[j] - zi * cIm[j];
    im[j] = zr * cIm[j] + zi * cRe[j];
  }
}

template <class V>
STRUCTNUM_MEASURE_INLINE void realOn(const TransformPlan& plan,
                                     const double* a,
                                     double* re,
                                     double* im) noexcept {
  const std::size_t n = plan.total;
  if (plan.chirpLength > 0) {
    chirpOn<V>(plan, a, re, im, scratch(plan.chirpLength));
    return;
  }
  Scratch& s = scratch(n);
  transformOn<V>(plan, a, nullptr, s.a.data(), s.b.data(), s.c.data(), s.d.data());
  std::memcpy(re, s.a.data(), (n / 2 + 1) * sizeof(double));
  std::memcpy(im, s.b.data(), (n / 2 + 1) * sizeof(double));
}

template <class V>
STRUCTNUM_MEASURE_INLINE void complexOn(const TransformPlan& plan,
                                        const double* inRe,
                                        const double* inIm,
                                        double* outRe,
                                        double* outIm) noexcept {
  Scratch& s = scratch(plan.total);
  transformOn<V>(plan, inRe, inIm, outRe, outIm, s.e.data(), s.f.data());
}

void realPlain(const TransformPlan& plan, const double* a, double* re, double* im) noexcept {
  realOn<double>(plan, a, re, im);
}
void complexPlain(const TransformPlan& plan,
                  const double* inRe,
                  const double* inIm,
                  double* outRe,
                  double* outIm) noexcept {
  complexOn<double>(plan, inRe, inIm, outRe, outIm);
}
#if STRUCTNUM_MEASURE_VECTORS
void realTwo(const TransformPlan& plan, const double* a, double* re, double* im) noexcept {
  realOn<Double2>(plan, a, re, im);
}
void complexTwo(const TransformPlan& plan,
                const double* inRe,
                const double* inIm,
                double* outRe,
                double* outIm) noexcept {
  complexOn<Double2>(plan, inRe, inIm, outRe, outIm);
}
#endif
#if STRUCTNUM_MEASURE_X86
__attribute__((target("avx2"))) void realAvx2(const TransformPlan& plan,
                                              const double* a,
                                              double* re,
                                              double* im) noexcept {
  realOn<Double4>(plan, a, re, im);
}
__attribute__((target("avx2"))) void complexAvx2(const TransformPlan& plan,
                                                 const double* inRe,
                                                 const double* inIm,
                                                 double* outRe,
                                                 double* outIm) noexcept {
  complexOn<Double4>(plan, inRe, inIm, outRe, outIm);
}
#endif
#if STRUCTNUM_MEASURE_AVX512
__attribute__((target("avx512f"))) void realAvx512(const TransformPlan& plan,
                                                   const double* a,
                                                   double* re,
                                                   double* im) noexcept {
  realOn<Double8>(plan, a, re, im);
}
__attribute__((target("avx512f"))) void complexAvx512(const TransformPlan& plan,
                                                      const double* inRe,
                                                      const double* inIm,
                                                      double* outRe,
                                                      double* outIm) noexcept {
  complexOn<Double8>(plan, inRe, inIm, outRe, outIm);
}
#endif

}  // namespace

std::size_t laneWidth() noexcept {
  static const std::size_t width = [] {
#if STRUCTNUM_MEASURE_AVX512
    if (__builtin_cpu_supports("avx512f")) return std::size_t{8};
#endif
#if STRUCTNUM_MEASURE_X86
    if (__builtin_cpu_supports("avx2")) return std::size_t{4};
#endif
#if STRUCTNUM_MEASURE_VECTORS
    return std::size_t{2};
#else
    return std::size_t{1};
#endif
  }();
  return width;
}

void runRealTransform(const TransformPlan& plan, const double* a, double* re, double* im) {
  switch (plan.width) {
#if STRUCTNUM_MEASURE_AVX512
    case 8:
      realAvx512(plan, a, re, im);
      return;
#endif
#if STRUCTNUM_MEASURE_X86
    case 4:
      realAvx2(plan, a, re, im);
      return;
#endif
#if STRUCTNUM_MEASURE_VECTORS
    case 2:
      realTwo(plan, a, re, im);
      return;
#endif
    default:
      realPlain(plan, a, re, im);
  }
}

void runComplexTransform(const TransformPlan& plan,
                         const double* inRe,
                         const double* inIm,
                         double* outRe,
                         double* outIm) {
  switch (plan.width) {
#if STRUCTNUM_MEASURE_AVX512
    case 8:
      complexAvx512(plan, inRe, inIm, outRe, outIm);
      return;
#endif
#if STRUCTNUM_MEASURE_X86
    case 4:
      complexAvx2(plan, inRe, inIm, outRe, outIm);
      return;
#endif
#if STRUCTNUM_MEASURE_VECTORS
    case 2:
      complexTwo(plan, inRe, inIm, outRe, outIm);
      return;
#endif
    default:
      complexPlain(plan, inRe, inIm, outRe, outIm);
  }
}

void amplitudeSpectrum(const double* re,
                       const double* im,
                       std::size_t count,
                       double duration,
                       double timeStep,
                       double* frequencies,
                       double* amplitudes) noexcept {
  switch (laneWidth()) {
#if STRUCTNUM_MEASURE_AVX512
    case 8:
      amplitudesAvx512(re, im, count, duration, timeStep, frequencies, amplitudes);
      return;
#endif
#if STRUCTNUM_MEASURE_X86
    case 4:
      amplitudesAvx2(re, im, count, duration, timeStep, frequencies, amplitudes);
      return;
#endif
    default:
      amplitudesPlain(re, im, 0, count, duration, timeStep, frequencies, amplitudes);
  }
}

}  // namespace structnum::detail
