// What the measures room's lane kernels share (the transform's passes, the smoothing's weights):
// the vector types of the compiler's vector extension, which path each target builds, and the
// loads, stores and broadcasts. Every function that takes or returns a vector is inlined into the
// one compiled for its path (by attribute), so no vector crosses a call whose ABI the compiler's
// warning is about. Private to transform_lanes.cpp and smoothing_lanes.cpp.
#ifndef STRUCTNUM_MEASURES_MEASURE_LANES_HPP
#define STRUCTNUM_MEASURES_MEASURE_LANES_HPP

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__GNUC__) || defined(__clang__)
#define STRUCTNUM_MEASURE_VECTORS 1
#define STRUCTNUM_MEASURE_INLINE __attribute__((always_inline)) inline
#define STRUCTNUM_UNROLL_ALL _Pragma("GCC unroll 8")
#else
#define STRUCTNUM_UNROLL_ALL
#define STRUCTNUM_MEASURE_VECTORS 0
#define STRUCTNUM_MEASURE_INLINE inline
#endif
// The AVX2 and AVX-512 paths on 64-bit x86 (compiled for them by attribute, chosen where the
// processor has them), unless the build asks for the generic paths alone; AVX-512 not on Windows,
// where the compiler cannot be relied on to align the stack for 64-byte vectors.
#if STRUCTNUM_MEASURE_VECTORS && !defined(STRUCTNUM_GENERIC_LANES) && defined(__x86_64__)
#define STRUCTNUM_MEASURE_X86 1
#else
#define STRUCTNUM_MEASURE_X86 0
#endif
#if STRUCTNUM_MEASURE_X86 && !defined(_WIN32)
#define STRUCTNUM_MEASURE_AVX512 1
#else
#define STRUCTNUM_MEASURE_AVX512 0
#endif

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace structnum::detail::lanes {

#if STRUCTNUM_MEASURE_VECTORS
typedef double Double2 __attribute__((vector_size(16)));
#endif
#if STRUCTNUM_MEASURE_X86
typedef double Double4 __attribute__((vector_size(32)));
#endif
#if STRUCTNUM_MEASURE_AVX512
typedef double Double8 __attribute__((vector_size(64)));
#endif

template <class V>
constexpr std::size_t kLanes = sizeof(V) / sizeof(double);

// A vector returned from a helper: wrapped in a struct (returned in memory), as a bare vector
// returned from a function not compiled for its width is refused by Clang, inlined or not.
template <class V>
struct Lanes {
  V v;
};

template <class V>
STRUCTNUM_MEASURE_INLINE Lanes<V> load(const double* p) noexcept {
  Lanes<V> out;
  std::memcpy(&out.v, p, sizeof out.v);
  return out;
}

template <class V>
STRUCTNUM_MEASURE_INLINE void store(double* p, const V& v) noexcept {
  std::memcpy(p, &v, sizeof v);
}

template <class V, std::size_t... I>
STRUCTNUM_MEASURE_INLINE Lanes<V> splatOf(double x, std::index_sequence<I...>) noexcept {
  return {V{((void)I, x)...}};
}

// x in every lane (one broadcast), the sign of a zero included.
template <class V>
STRUCTNUM_MEASURE_INLINE Lanes<V> splat(double x) noexcept {
  if constexpr (std::is_same_v<V, double>) {
    return {x};
  } else {
    return splatOf<V>(x, std::make_index_sequence<kLanes<V>>{});
  }
}

}  // namespace structnum::detail::lanes

namespace structnum::detail {
// The widest lane path of this processor: 8 (AVX-512), 4 (AVX2), 2 or 1 (transform_lanes.cpp).
std::size_t laneWidth() noexcept;
}  // namespace structnum::detail

#endif  // STRUCTNUM_MEASURES_MEASURE_LANES_HPP
