// The oscillator's step, written once: the coefficients of a sub-step, the ground load of a
// record step, one sub-step of the recurrence, the absolute acceleration and the peak update.
// scalarPeaks runs them on doubles, the lane kernels on vectors of the compiler's vector extension
// (+, -, * lane by lane as the IEEE double operations, a scalar operand broadcast unchanged), so
// that every lane does the scalar reference's operations in the scalar reference's order and gives
// the scalar reference's bits. Private to the spectra room.
#ifndef STRUCTNUM_SPECTRA_OSCILLATOR_HPP
#define STRUCTNUM_SPECTRA_OSCILLATOR_HPP

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/elementary.hpp"
#include "spectra/spectrum_kernels.hpp"

// The stepping code must be inlined into each caller, the lane functions compiled for AVX2
// included (vectors go by reference: a 32-byte vector by value would change the calling
// convention outside AVX code).
#if defined(__GNUC__) || defined(__clang__)
#define STRUCTNUM_INLINE __attribute__((always_inline))
#else
#define STRUCTNUM_INLINE
#endif

namespace structnum::detail {

// The length of a sub-step when a record step of timeStep is divided into m: 1 / m, h and 1 / h.
struct SubStepLength {
  double perSubStep;
  double h;
  double perH;
};

inline SubStepLength subStepLength(std::int32_t m, double timeStep) noexcept {
  const double perSubStep = 1.0 / static_cast<double>(m);
  const double h = perSubStep * timeStep;
  return {perSubStep, h, 1.0 / h};
}

// What one sub-step of one oscillator multiplies by: the particular solution's quotients c1..c5,
// the decay times sine and cosine es and ec, the velocity's p1 and p2, and w^2. T is a double,
// a vector of them (one oscillator a lane), or an array of them (the lanes of a block).
template <class T>
struct StepCoefficients {
  T c1;
  T c2;
  T c3;
  T c4;
  T c5;
  T es;
  T ec;
  T p1;
  T p2;
  T omega2;
};

// f(a.c1, b.c1), f(a.c2, b.c2), ... for every coefficient, in the order declared.
template <class A, class B, class F>
STRUCTNUM_INLINE inline void forEachCoefficient(A& a, B& b, F f) noexcept {
  f(a.c1, b.c1);
  f(a.c2, b.c2);
  f(a.c3, b.c3);
  f(a.c4, b.c4);
  f(a.c5, b.c5);
  f(a.es, b.es);
  f(a.ec, b.ec);
  f(a.p1, b.p1);
  f(a.p2, b.p2);
  f(a.omega2, b.omega2);
}

// The coefficients of oscillator o over sub-steps of length h: the exponential, sine and cosine
// by the library's correctly rounded functions, and every product and quotient in this order.
inline StepCoefficients<double> stepCoefficients(const Oscillator& o, double h) noexcept {
  const double xiOmega = o.damping * o.omega;
  const double e = cr::exp(0.0 - h * xiOmega);
  const auto [s, c] = cr::sinCos(o.omegaD * h);
  const double es = e * s;
  const double ec = e * c;
  StepCoefficients<double> k;
  k.c1 = 1.0 / o.omega2;
  k.c2 = (o.damping * 2.0) * (1.0 / (o.omega3 * h));
  k.c3 = xiOmega * (1.0 / o.omegaD);
  k.c4 = 1.0 / o.omegaD;
  k.c5 = 2.0 * xiOmega;
  k.es = es;
  k.ec = ec;
  k.p1 = o.omegaD * ec - xiOmega * es;
  k.p2 = ec * xiOmega + o.omegaD * es;
  k.omega2 = o.omega2;
  return k;
}

// The change of ground acceleration over one sub-step of a record step from `start` to `end`,
// and its value at the start of sub-step j. The same for every oscillator of one sub-step count.
// T is double, or a vector of records side by side.
template <class T>
STRUCTNUM_INLINE inline T groundChangeOf(const T& start, const T& end, double perSubStep) noexcept {
  return (end - start) * perSubStep;
}

template <class T>
STRUCTNUM_INLINE inline T groundAtOf(const T& start, std::int32_t j, const T& da) noexcept {
  return static_cast<double>(j) * da + start;
}

// The same for record step i of a record (record[i] to record[i + 1]).
inline double groundChange(const double* record, std::int32_t i, double perSubStep) noexcept {
  return groundChangeOf(record[i], record[i + 1], perSubStep);
}

inline double groundAt(const double* record, std::int32_t i, std::int32_t j, double da) noexcept {
  return groundAtOf(record[i], j, da);
}

// The particular solution's constants of one record step, from its change of ground
// acceleration da. P is double or V (1 / h, the same for every lane of a vector); D is double
// (one record for every lane) or V (lanes following different records).
template <class V>
struct StepLoad {
  V q1;
  V q2;
  V q3;
  V q4;
};

template <class V, class P, class D = double>
STRUCTNUM_INLINE inline void formLoad(const D& da,
                                      const P& perH,
                                      const StepCoefficients<V>& k,
                                      StepLoad<V>& q) noexcept {
  q.q1 = da * k.c1;
  q.q2 = da * k.c2;
  q.q3 = perH * q.q1;
  q.q4 = k.c4 * q.q3;
}

// One sub-step from the state (x, v) at ground acceleration aj to (xNew, vNew): the amplitudes
// of the free vibration fitted to the state at the start, then the state at the end. Exact for a
// ground acceleration linear over the sub-step. A is double or V, as D of formLoad.
template <class V, class A = double>
STRUCTNUM_INLINE inline void subStep(const StepCoefficients<V>& k,
                                     const StepLoad<V>& q,
                                     const A& aj,
                                     const V& x,
                                     const V& v,
                                     V& xNew,
                                     V& vNew) noexcept {
  const V l = aj * k.c1;
  const V b = (x + l) - q.q2;
  const V d = (k.c3 * b + v * k.c4) + q.q4;
  const V xNext = ((k.es * d + k.ec * b) + q.q2 - l) - q.q1;
  const V vNext = (k.p1 * d - k.p2 * b) - q.q3;
  xNew = xNext;
  vNew = vNext;
}

// `if (peak < |value|) peak = |value|`: a NaN or an equal magnitude leaves the peak. On vectors,
// lane by lane: |value| clears the sign bit, as fabs does, and the select compiles to (v)maxpd
// with the magnitude first, which returns its second operand, the peak, whenever the comparison
// fails.
template <class V>
STRUCTNUM_INLINE inline void raisePeak(V& peak, const V& value) noexcept {
  if constexpr (std::is_same_v<V, double>) {
    const double magnitude = std::fabs(value);
    peak = peak < magnitude ? magnitude : peak;
  } else {
    using Bits = decltype(value < value);  // a 64-bit integer lane per double lane
    const V magnitude = (V)((Bits)value & (Bits{} + INT64_MAX));
    peak = peak < magnitude ? magnitude : peak;
  }
}

// The peaks after a sub-step that ended at (x, v): the displacement peak, and with kAllPeaks the
// velocity peak and that of the absolute acceleration -(2 xi w x' + w^2 x).
template <bool kAllPeaks, class V>
STRUCTNUM_INLINE inline void raisePeaks(
    const V& c5, const V& omega2, const V& x, const V& v, V& maxD, V& maxV, V& maxA) noexcept {
  raisePeak(maxD, x);
  if constexpr (kAllPeaks) {
    const V a = (0.0 - c5 * v) - omega2 * x;
    raisePeak(maxV, v);
    raisePeak(maxA, a);
  }
}

}  // namespace structnum::detail

#endif  // STRUCTNUM_SPECTRA_OSCILLATOR_HPP
