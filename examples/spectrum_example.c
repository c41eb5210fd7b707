/* The 5 %-damped pseudo-acceleration spectrum of a synthetic ground-acceleration record, printed
 * as CSV: the spectrum chain of the C interface as a host calls it (INITRS, EQUAL, FRELST,
 * SPECFR).
 *
 * The record is built here, deterministically: 20 s of a sum of 24 harmonics between 0.25 Hz and
 * 12 Hz under a rise-and-decay envelope, scaled to a peak of about 0.3 g, given as (time, value)
 * points every 0.02 s (a little past the last sample, which the running sum of the step may
 * place just beyond 20 s) and resampled at 0.01 s. */
#include <math.h>
#include <stdio.h>

#include "structnum/structnum.h"

enum { kPoints = 1011, kSamples = 2001, kPeriods = 60, kHarmonics = 24 };

static double envelope(double t) { return (t / 2.0) * (t / 2.0) * exp(2.0 - t); }

int main(void) {
  static double points[2 * kPoints];
  static double record[kSamples];
  static double periods[kPeriods];
  static double frequencies[kPeriods];
  static double psa[kPeriods];
  const double pi = 3.14159265358979323846;
  const double pointStep = 0.02;
  const double timeStep = 0.01;
  const double dampings[1] = {0.05};
  const int32_t abscissaKind = 1, xAxisKind = 1, spectrumKind = 5, yAxisKind = 1;
  const int32_t resample = 1, nSamples = kSamples, nPeriods = kPeriods, none = 0, on = 1;
  const int32_t ld = kPeriods, curve = 1;
  int32_t nFreq = 0;
  int k, j;

  INITRS(&abscissaKind, &xAxisKind, &spectrumKind, &yAxisKind);

  for (k = 0; k < kPoints; ++k) {
    const double t = k * pointStep;
    double a = 0.0;
    for (j = 0; j < kHarmonics; ++j) {
      const double f = 0.25 * pow(48.0, j / (kHarmonics - 1.0)); /* 0.25 Hz to 12 Hz */
      const double phase = 2.0 * pi * fmod(0.6180339887498949 * (j + 1), 1.0);
      a += sin(2.0 * pi * f * t + phase) / sqrt(1.0 + f);
    }
    points[2 * k] = t;
    points[2 * k + 1] = 0.075 * envelope(t) * a;
  }
  EQUAL(points, record, &resample, &nSamples, &timeStep);

  /* Periods log-spaced from 0.02 s to 5 s; FRELST turns them into ascending frequencies. */
  for (k = 0; k < kPeriods; ++k) periods[k] = 0.02 * pow(250.0, k / (kPeriods - 1.0));
  FRELST(NULL, NULL, periods, frequencies, &none, &none, &nPeriods, &nFreq, &none, &none, &on);

  SPECFR(record, frequencies, dampings, psa, &nSamples, &ld, &nFreq, &curve, &timeStep);

  printf("period_s,frequency_hz,psa_g\n");
  for (k = nFreq - 1; k >= 0; --k) {
    printf("%.6g,%.6g,%.6g\n", 1.0 / frequencies[k], frequencies[k], psa[k]);
  }
  return 0;
}
