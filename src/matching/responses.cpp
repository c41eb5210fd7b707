// The oscillators' peak responses with their times, their responses to the wavelets at those
// times, the solution of the system they form and the misfit of a spectrum.
#include <cmath>
#include <cstddef>

#include "core/elementary.hpp"
#include "matching/matching_kernels.hpp"

namespace structnum::detail {

PeakResponse peakResponse(const double* record,
                          std::int32_t nIntervals,
                          double timeStep,
                          std::int32_t subSteps,
                          const Oscillator& o,
                          double* history) noexcept {
  oscillatorHistory(record, nIntervals, timeStep, subSteps, o, history, nullptr, nullptr);
  const std::int32_t points = nIntervals < 1 ? 1 : nIntervals * subSteps + 1;
  PeakResponse peak{0.0, 0, 1.0};
  for (std::int32_t p = 1; p < points; ++p) {
    const double magnitude = std::fabs(history[p]);
    if (peak.displacement < magnitude) {
      peak.displacement = magnitude;
      peak.point = p;
    }
  }
  peak.sign = history[peak.point] < 0.0 ? -1.0 : 1.0;
  return peak;
}

double responseAt(const double* values,
                  SampleRange range,
                  double timeStep,
                  std::int32_t subSteps,
                  const Oscillator& o,
                  std::int32_t point,
                  double* history) noexcept {
  const std::int32_t local = point - range.first * subSteps;
  if (local <= 0) return 0.0;
  const std::int32_t span = range.last - range.first;
  if (local <= span * subSteps) {
    const std::int32_t steps = (local + subSteps - 1) / subSteps;
    oscillatorHistory(values, steps, timeStep, subSteps, o, history, nullptr, nullptr);
    return history[local];
  }
  // Past the wavelet: the state at its last sample in free vibration.
  double x = 0.0;
  double v = 0.0;
  if (span > 0) {
    double* velocity = history + (span * subSteps + 1);
    oscillatorHistory(values, span, timeStep, subSteps, o, history, velocity, nullptr);
    x = history[span * subSteps];
    v = velocity[span * subSteps];
  }
  const double tau =
      static_cast<double>(local - span * subSteps) * (timeStep / static_cast<double>(subSteps));
  const double xiOmega = o.damping * o.omega;
  const double decay = cr::exp(0.0 - xiOmega * tau);
  const auto [s, c] = cr::sinCos(o.omegaD * tau);
  return decay * (x * c + (v + xiOmega * x) / o.omegaD * s);
}

void hatResponses(std::int32_t nSamples,
                  double timeStep,
                  std::int32_t subSteps,
                  const Oscillator& o,
                  double* hat,
                  double* start,
                  double* work) noexcept {
  for (std::int32_t k = 0; k < nSamples; ++k) work[k] = 0.0;
  if (nSamples > 1) work[1] = 1.0;
  oscillatorHistory(work, nSamples - 1, timeStep, subSteps, o, hat, nullptr, nullptr);
  work[0] = 1.0;
  if (nSamples > 1) work[1] = 0.0;
  oscillatorHistory(work, nSamples - 1, timeStep, subSteps, o, start, nullptr, nullptr);
}

double responseByHats(const double* values,
                      SampleRange range,
                      std::int32_t subSteps,
                      std::int32_t point,
                      const double* hat,
                      const double* start) noexcept {
  double sum = 0.0;
  std::int32_t k = range.first;
  if (k == 0) {
    sum = values[0] * start[point];
    k = 1;
  }
  // Samples k with (k - 1) subSteps < point reach the point.
  const std::int32_t reach = (point - 1) / subSteps + 1;
  const std::int32_t end = range.last < reach ? range.last : reach;
  const double* h = hat + point + subSteps;
  const double* v = values - range.first;
  for (; k <= end; ++k) sum = sum + v[k] * h[-k * subSteps];
  return sum;
}

bool solveLinear(double* a, double* b, std::int32_t n) noexcept {
  auto at = [&](std::int32_t i, std::int32_t j) -> double& { return a[i + j * n]; };
  for (std::int32_t k = 0; k < n; ++k) {
    std::int32_t pivot = k;
    for (std::int32_t i = k + 1; i < n; ++i) {
      if (std::fabs(at(i, k)) > std::fabs(at(pivot, k))) pivot = i;
    }
    if (!(at(pivot, k) != 0.0) || !std::isfinite(at(pivot, k))) return false;
    if (pivot != k) {
      for (std::int32_t j = k; j < n; ++j) {
        const double t = at(k, j);
        at(k, j) = at(pivot, j);
        at(pivot, j) = t;
      }
      const double t = b[k];
      b[k] = b[pivot];
      b[pivot] = t;
    }
    for (std::int32_t i = k + 1; i < n; ++i) {
      const double factor = at(i, k) / at(k, k);
      if (factor == 0.0) continue;
      for (std::int32_t j = k + 1; j < n; ++j) at(i, j) = at(i, j) - factor * at(k, j);
      b[i] = b[i] - factor * b[k];
    }
  }
  for (std::int32_t k = n - 1; k >= 0; --k) {
    double sum = b[k];
    for (std::int32_t j = k + 1; j < n; ++j) sum = sum - at(k, j) * b[j];
    b[k] = sum / at(k, k);
  }
  for (std::int32_t k = 0; k < n; ++k) {
    if (!std::isfinite(b[k])) return false;
  }
  return true;
}

bool solveDamped(
    const double* a, double* b, std::int32_t n, double mu, double* normal, double* work) noexcept {
  for (std::int32_t j = 0; j < n; ++j) {
    for (std::int32_t k = 0; k < n; ++k) {
      double sum = 0.0;
      for (std::int32_t i = 0; i < n; ++i) sum = sum + a[i + j * n] * a[i + k * n];
      normal[j + k * n] = sum;
    }
    double sum = 0.0;
    for (std::int32_t i = 0; i < n; ++i) sum = sum + a[i + j * n] * b[i];
    work[j] = sum;
  }
  for (std::int32_t j = 0; j < n; ++j) normal[j + j * n] = normal[j + j * n] * (1.0 + mu);
  for (std::int32_t j = 0; j < n; ++j) b[j] = work[j];
  return solveLinear(normal, b, n);
}

bool solveDampedHeld(const double* a,
                     double* b,
                     std::int32_t n,
                     double mu,
                     const double* held,
                     std::int32_t nHeld,
                     double holdWeight,
                     double* normal,
                     double* work) noexcept {
  for (std::int32_t j = 0; j < n; ++j) {
    for (std::int32_t k = 0; k < n; ++k) {
      double sum = 0.0;
      for (std::int32_t i = 0; i < n; ++i) sum = sum + a[i + j * n] * a[i + k * n];
      normal[j + k * n] = sum;
    }
    double sum = 0.0;
    for (std::int32_t i = 0; i < n; ++i) sum = sum + a[i + j * n] * b[i];
    work[j] = sum;
  }
  double meanDiagonal = 0.0;
  for (std::int32_t j = 0; j < n; ++j) meanDiagonal = meanDiagonal + normal[j + j * n];
  meanDiagonal = meanDiagonal / static_cast<double>(n);
  for (std::int32_t j = 0; j < n; ++j) normal[j + j * n] = normal[j + j * n] * (1.0 + mu);
  const double h = holdWeight * meanDiagonal;
  for (std::int32_t r = 0; r < nHeld; ++r) {
    const double* c = held + static_cast<std::ptrdiff_t>(r) * n;
    for (std::int32_t j = 0; j < n; ++j) {
      if (c[j] == 0.0) continue;
      for (std::int32_t k = 0; k < n; ++k) normal[j + k * n] = normal[j + k * n] + h * c[j] * c[k];
    }
  }
  for (std::int32_t j = 0; j < n; ++j) b[j] = work[j];
  return solveLinear(normal, b, n);
}

Misfit misfitOf(const double* spectrum, const double* target, std::int32_t n) noexcept {
  Misfit m{0.0, 0.0};
  for (std::int32_t i = 0; i < n; ++i) {
    const double e = std::fabs(spectrum[i] / target[i] - 1.0);
    m.largest = m.largest < e ? e : m.largest;
    m.mean = m.mean + e;
  }
  if (n > 0) m.mean = m.mean / static_cast<double>(n);
  return m;
}

}  // namespace structnum::detail
