// The 5 %-damped pseudo-acceleration spectrum of the built-in synthetic ground-acceleration record,
// printed as CSV: the spectrum chain of the C interface as a host calls it (INITRS, EQUAL, FRELST,
// SPECFR). Only the record comes from the C++ API (structnum::syntheticAcceleration, the record
// that `structnum spectrum --demo` uses): 20 s of 24 harmonics given as (time, value) points every
// 0.02 s, resampled here at 0.01 s.
#include <cmath>
#include <cstdio>
#include <vector>

#include "structnum/spectra.hpp"
#include "structnum/structnum.h"

int main() {
  constexpr int kSamples = 2001, kPeriods = 60;
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  std::vector<double> points;
  for (std::size_t k = 0; k < f.times.size(); ++k) {
    points.push_back(f.times[k]);
    points.push_back(f.values[k]);
  }
  std::vector<double> record(kSamples), periods(kPeriods), frequencies(kPeriods), psa(kPeriods);
  const double timeStep = 0.01;
  const double dampings[1] = {0.05};
  const int32_t abscissaKind = 1, xAxisKind = 1, spectrumKind = 5, yAxisKind = 1;
  const int32_t resample = 1, nSamples = kSamples, nPeriods = kPeriods, none = 0, on = 1;
  const int32_t ld = kPeriods, curve = 1;
  int32_t nFreq = 0;

  INITRS(&abscissaKind, &xAxisKind, &spectrumKind, &yAxisKind);
  EQUAL(points.data(), record.data(), &resample, &nSamples, &timeStep);

  // Periods log-spaced from 0.02 s to 5 s; FRELST turns them into ascending frequencies.
  for (std::size_t k = 0; k < periods.size(); ++k) {
    periods[k] = 0.02 * std::pow(250.0, static_cast<double>(k) / (kPeriods - 1.0));
  }
  FRELST(nullptr, nullptr, periods.data(), frequencies.data(), &none, &none, &nPeriods, &nFreq,
         &none, &none, &on);

  SPECFR(record.data(), frequencies.data(), dampings, psa.data(), &nSamples, &ld, &nFreq, &curve,
         &timeStep);

  std::printf("period_s,frequency_hz,psa_g\n");
  for (std::size_t k = static_cast<std::size_t>(nFreq); k-- > 0;) {
    std::printf("%.6g,%.6g,%.6g\n", 1.0 / frequencies[k], frequencies[k], psa[k]);
  }
  return 0;
}
