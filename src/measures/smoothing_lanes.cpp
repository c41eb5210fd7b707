// The Konno-Ohmachi weights of a stretch of frequencies on the lanes: each lane forms its
// frequency's x, sine, weight and product by the operations of the scalar form, in its order, so
// the lanes give the scalar form's bits.
#include <cstddef>

#include "measures/fourier_kernels.hpp"
#include "measures/measure_lanes.hpp"

namespace structnum::detail {

namespace {

using lanes::kLanes;
using lanes::load;
using lanes::splat;
using lanes::store;

template <class V>
STRUCTNUM_MEASURE_INLINE lanes::Lanes<V> weightOf(const V& lf,
                                                  const V& sb,
                                                  const V& cb,
                                                  const V& lc,
                                                  const V& b,
                                                  const V& sc,
                                                  const V& cc) noexcept {
  const V x = b * (lf - lc);
  const V v = (sb * cc - cb * sc) / x;
  const V v2 = v * v;
  return {v2 * v2};
}

template <class V>
STRUCTNUM_MEASURE_INLINE void weightsOn(const double* lf,
                                        const double* sb,
                                        const double* cb,
                                        const double* amp,
                                        std::size_t count,
                                        double lc,
                                        double b,
                                        double sc,
                                        double cc,
                                        double* w,
                                        double* wa) noexcept {
  constexpr std::size_t kW = kLanes<V>;
  std::size_t i = 0;
  if constexpr (kW > 1) {
    const V lcv = splat<V>(lc).v, bv = splat<V>(b).v, scv = splat<V>(sc).v, ccv = splat<V>(cc).v;
    for (; i + kW <= count; i += kW) {
      const V wv =
          weightOf<V>(load<V>(lf + i).v, load<V>(sb + i).v, load<V>(cb + i).v, lcv, bv, scv, ccv).v;
      store(w + i, wv);
      store(wa + i, wv * load<V>(amp + i).v);
    }
  }
  for (; i < count; ++i) {
    w[i] = weightOf<double>(lf[i], sb[i], cb[i], lc, b, sc, cc).v;
    wa[i] = w[i] * amp[i];
  }
}

void weightsPlain(const double* lf,
                  const double* sb,
                  const double* cb,
                  const double* amp,
                  std::size_t count,
                  double lc,
                  double b,
                  double sc,
                  double cc,
                  double* w,
                  double* wa) noexcept {
  weightsOn<double>(lf, sb, cb, amp, count, lc, b, sc, cc, w, wa);
}
#if STRUCTNUM_MEASURE_VECTORS
void weightsTwo(const double* lf,
                const double* sb,
                const double* cb,
                const double* amp,
                std::size_t count,
                double lc,
                double b,
                double sc,
                double cc,
                double* w,
                double* wa) noexcept {
  weightsOn<lanes::Double2>(lf, sb, cb, amp, count, lc, b, sc, cc, w, wa);
}
#endif
#if STRUCTNUM_MEASURE_X86
__attribute__((target("avx2"))) void weightsAvx2(const double* lf,
                                                 const double* sb,
                                                 const double* cb,
                                                 const double* amp,
                                                 std::size_t count,
                                                 double lc,
                                                 double b,
                                                 double sc,
                                                 double cc,
                                                 double* w,
                                                 double* wa) noexcept {
  weightsOn<lanes::Double4>(lf, sb, cb, amp, count, lc, b, sc, cc, w, wa);
}
#endif
#if STRUCTNUM_MEASURE_AVX512
__attribute__((target("avx512f"))) void weightsAvx512(const double* lf,
                                                      const double* sb,
                                                      const double* cb,
                                                      const double* amp,
                                                      std::size_t count,
                                                      double lc,
                                                      double b,
                                                      double sc,
                                                      double cc,
                                                      double* w,
                                                      double* wa) noexcept {
  weightsOn<lanes::Double8>(lf, sb, cb, amp, count, lc, b, sc, cc, w, wa);
}
#endif

using WeightsFunction = void (*)(const double*,
                                 const double*,
                                 const double*,
                                 const double*,
                                 std::size_t,
                                 double,
                                 double,
                                 double,
                                 double,
                                 double*,
                                 double*) noexcept;

WeightsFunction widest() noexcept {
  switch (laneWidth()) {
#if STRUCTNUM_MEASURE_AVX512
    case 8:
      return weightsAvx512;
#endif
#if STRUCTNUM_MEASURE_X86
    case 4:
      return weightsAvx2;
#endif
#if STRUCTNUM_MEASURE_VECTORS
    case 2:
      return weightsTwo;
#endif
    default:
      return weightsPlain;
  }
}

}  // namespace

void smoothingWeights(const double* log10f,
                      const double* sinB,
                      const double* cosB,
                      const double* amp,
                      std::size_t count,
                      double lc,
                      double b,
                      double sc,
                      double cc,
                      double* w,
                      double* wa) noexcept {
  static const WeightsFunction weights = widest();
  weights(log10f, sinB, cosB, amp, count, lc, b, sc, cc, w, wa);
}

}  // namespace structnum::detail
