// The checked spectrum functions of the C++ API: each validates its inputs, then calls the same
// kernels as the exported routines.
#include "structnum/spectra.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>

#include "api/check.hpp"
#include "core/constants.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum {

namespace {

using api::fail;
using api::show;

void checkTimeStep(double timeStep) {
  if (!(timeStep > 0.0)) fail("time step " + show(timeStep) + " must be positive");
  if (!std::isfinite(timeStep)) fail("time step " + show(timeStep) + " must be finite");
}

void checkTimeFunction(std::span<const double> times, std::span<const double> values) {
  if (times.size() != values.size()) {
    fail("the time function has " + std::to_string(times.size()) + " times but " +
         std::to_string(values.size()) + " values; they must pair up");
  }
  if (times.size() < 2) {
    fail("the time function has " + std::to_string(times.size()) +
         (times.size() == 1 ? " point" : " points") + "; at least 2 are needed");
  }
  if (times.size() > api::kMaxCount) {
    fail("the time function has " + std::to_string(times.size()) + " points; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < times.size(); ++k) {
    if (!std::isfinite(times[k])) {
      fail("time " + show(times[k]) + " at position " + std::to_string(k + 1) + " is not finite");
    }
    if (!std::isfinite(values[k])) {
      fail("value " + show(values[k]) + " at position " + std::to_string(k + 1) + " is not finite");
    }
    if (k > 0 && times[k] < times[k - 1]) {
      fail("time " + show(times[k]) + " at position " + std::to_string(k + 1) +
           " is before the time " + show(times[k - 1]) + " of the point before it");
    }
  }
  if (times.front() == times.back()) {
    fail("the points all lie at t = " + show(times.front()) + " s and span no time");
  }
}

}  // namespace

std::size_t samplesUpTo(double endTime, double timeStep) {
  checkTimeStep(timeStep);
  if (!std::isfinite(endTime)) fail("end time " + show(endTime) + " must be finite");
  if (endTime < 0.0) {
    fail("the points end at t = " + show(endTime) + " s, before the first sample at t = 0 s");
  }
  if (endTime / timeStep >= static_cast<double>(api::kMaxCount)) {
    fail("a time step of " + show(timeStep) + " s up to t = " + show(endTime) +
         " s gives more than " + std::to_string(api::kMaxCount) + " samples");
  }
  // The sample times are the running sum that the resampling forms, not products.
  std::size_t n = 0;
  for (double t = 0.0; t <= endTime; t = t + timeStep) ++n;
  return n;
}

std::vector<double> resample(std::span<const double> times,
                             std::span<const double> values,
                             double timeStep,
                             std::size_t nSamples) {
  checkTimeFunction(times, values);
  checkTimeStep(timeStep);
  if (nSamples < 1) fail("the number of samples 0 must be at least 1");
  if (nSamples > api::kMaxCount) {
    fail("the number of samples " + std::to_string(nSamples) + " exceeds " +
         std::to_string(api::kMaxCount));
  }
  double last = 0.0;
  for (std::size_t j = 1; j < nSamples; ++j) last = last + timeStep;
  // Beyond the last point the resampling would read past the end of the points.
  if (times.back() < last) {
    std::string end, sample;
    api::showApart(times.back(), last, end, sample);
    fail("points end at t = " + end + " s before the last sample at t = " + sample + " s");
  }
  std::vector<double> points(2 * times.size());
  for (std::size_t k = 0; k < times.size(); ++k) {
    points[2 * k] = times[k];
    points[2 * k + 1] = values[k];
  }
  std::vector<double> samples(nSamples);
  detail::EQUAL(points.data(), samples.data(), 1, static_cast<std::int32_t>(nSamples), timeStep);
  return samples;
}

std::vector<double> resample(std::span<const double> times,
                             std::span<const double> values,
                             double timeStep) {
  checkTimeFunction(times, values);
  return resample(times, values, timeStep, samplesUpTo(times.back(), timeStep));
}

std::vector<double> frequencyList(std::span<const double> frequencies,
                                  std::span<const double> periods) {
  if (frequencies.empty() && periods.empty()) fail("no frequencies or periods are given");
  if (frequencies.size() > api::kMaxCount - periods.size() || periods.size() > api::kMaxCount) {
    fail("the frequency list would hold more than " + std::to_string(api::kMaxCount) + " values");
  }
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    api::requirePositive("frequency", frequencies[k], k + 1);
  }
  for (std::size_t k = 0; k < periods.size(); ++k)
    api::requirePositive("period", periods[k], k + 1);
  std::vector<double> list(frequencies.size() + periods.size());
  const std::int32_t count =
      detail::FRELST(detail::kTolerance, frequencies.data(), nullptr, periods.data(), list.data(),
                     static_cast<std::int32_t>(frequencies.size()), 0,
                     static_cast<std::int32_t>(periods.size()), 1, 0, 1);
  list.resize(static_cast<std::size_t>(count));
  return list;
}

std::string_view name(Quantity q) noexcept {
  switch (q) {
    case Quantity::displacement:
      return "sd";
    case Quantity::velocity:
      return "sv";
    case Quantity::pseudoVelocity:
      return "psv";
    case Quantity::acceleration:
      return "sa";
    case Quantity::pseudoAcceleration:
      return "psa";
  }
  return "?";
}

const std::vector<double>& SpectrumCurve::operator[](Quantity q) const noexcept {
  switch (q) {
    case Quantity::displacement:
      return sd;
    case Quantity::velocity:
      return sv;
    case Quantity::pseudoVelocity:
      return psv;
    case Quantity::acceleration:
      return sa;
    case Quantity::pseudoAcceleration:
      break;
  }
  return psa;
}

int subStepsFor(SubSteps rule, double frequency, double timeStep) {
  if (rule == SubSteps::one) return 1;
  // m = ceil(10 dt / T), formed in double and bounded before it becomes an integer.
  const double period = 1.0 / frequency;
  const double m = std::ceil((10.0 * timeStep) / period);
  if (!(m <= static_cast<double>(api::kMaxCount))) {
    fail("frequency " + show(frequency) + " at a time step of " + show(timeStep) + " s needs " +
         show(m) + " sub-steps per step, more than " + std::to_string(api::kMaxCount));
  }
  return m < 1.0 ? 1 : static_cast<int>(m);
}

namespace {

// The checks of one record and its step; the message names the value at fault.
void checkRecord(std::span<const double> record, double timeStep) {
  if (record.size() < 2) {
    fail("the record has " + std::to_string(record.size()) +
         (record.size() == 1 ? " sample" : " samples") + "; at least 2 are needed");
  }
  if (record.size() > api::kMaxCount) {
    fail("the record has " + std::to_string(record.size()) + " samples; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < record.size(); ++k) {
    if (!std::isfinite(record[k])) {
      fail("record sample " + show(record[k]) + " at position " + std::to_string(k + 1) +
           " is not finite");
    }
  }
  checkTimeStep(timeStep);
}

void checkFrequenciesAndDampings(std::span<const double> frequencies,
                                 std::span<const double> dampings) {
  if (frequencies.empty()) fail("no frequencies are given");
  if (frequencies.size() > api::kMaxCount) {
    fail("the spectrum has " + std::to_string(frequencies.size()) + " frequencies; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    api::requirePositive("frequency", frequencies[k], k + 1);
  }
  if (dampings.empty()) fail("no dampings are given");
  for (const double xi : dampings) {
    if (!(xi >= 0.0 && xi < 1.0)) fail("damping " + show(xi) + " is outside [0, 1)");
  }
}

// A checked record, ready for the oscillators: its sub-step count at each frequency and the
// frequencies' indices ordered by that count (stably), so that equal counts share lanes.
struct PreparedRecord {
  std::span<const double> samples;
  double timeStep = 0.0;
  std::vector<std::int32_t> subSteps;
  std::vector<std::int32_t> byCount;
};

// The record and its step must have passed checkRecord.
PreparedRecord prepare(std::span<const double> record,
                       double timeStep,
                       std::span<const double> frequencies,
                       SubSteps rule) {
  PreparedRecord p{record, timeStep, std::vector<std::int32_t>(frequencies.size()), {}};
  for (std::size_t j = 0; j < frequencies.size(); ++j) {
    p.subSteps[j] = subStepsFor(rule, frequencies[j], timeStep);
  }
  p.byCount.resize(frequencies.size());
  std::iota(p.byCount.begin(), p.byCount.end(), 0);
  std::stable_sort(p.byCount.begin(), p.byCount.end(), [&](std::int32_t a, std::int32_t b) {
    return p.subSteps[static_cast<std::size_t>(a)] < p.subSteps[static_cast<std::size_t>(b)];
  });
  return p;
}

// Working memory of one pass over a record: one entry per frequency and damping of the pass.
struct Workspace {
  std::vector<detail::Oscillator> oscillators;
  std::vector<std::int32_t> subSteps;
  std::vector<std::int32_t> order;
  std::vector<detail::Peaks> peaks;
};

// An empty curve of every quantity at n frequencies for damping xi.
SpectrumCurve emptyCurve(double xi, std::size_t n) {
  SpectrumCurve curve;
  curve.damping = xi;
  curve.sd.resize(n);
  curve.sv.resize(n);
  curve.psv.resize(n);
  curve.sa.resize(n);
  curve.psa.resize(n);
  return curve;
}

// How many curves one lane pass over a record takes: as many as 32-bit counts of oscillators
// allow with n frequencies each.
std::size_t curvesPerPass(std::size_t n) noexcept {
  return std::max<std::size_t>(1, api::kMaxCount / n);
}

// One pass over a record for curves[0..nCurves-1], whose dampings are set and whose oscillators
// (nCurves x F of them) fit a 32-bit count: oscillator c * F + j is frequency j at damping c, and
// the pass runs them ordered by sub-step count, then damping, then frequency. Of that order only
// the positions [begin, end) are run and written, so that several threads can share a record;
// each oscillator is independent of the others, so the bits do not depend on the slicing.
void fillCurves(const PreparedRecord& r,
                std::span<const double> frequencies,
                SpectrumCurve* curves,
                std::size_t nCurves,
                std::size_t begin,
                std::size_t end,
                Workspace& w) {
  const std::size_t n = frequencies.size();
  const std::size_t total = nCurves * n;
  const auto nIntervals = static_cast<std::int32_t>(r.samples.size() - 1);
  w.oscillators.resize(total);
  w.subSteps.resize(total);
  w.order.resize(total);
  w.peaks.resize(total);
  std::size_t next = 0;
  for (std::size_t start = 0; start < n;) {
    std::size_t stop = start + 1;
    const std::int32_t m = r.subSteps[static_cast<std::size_t>(r.byCount[start])];
    while (stop < n && r.subSteps[static_cast<std::size_t>(r.byCount[stop])] == m) ++stop;
    for (std::size_t c = 0; c < nCurves; ++c) {
      for (std::size_t k = start; k < stop; ++k) {
        w.order[next++] = static_cast<std::int32_t>(c * n) + r.byCount[k];
      }
    }
    start = stop;
  }
  // The oscillators of the slice, with the arithmetic of the exported spectrum routine (all
  // five quantities come from one pass).
  for (std::size_t k = begin; k < end; ++k) {
    const auto index = static_cast<std::size_t>(w.order[k]);
    w.oscillators[index] = detail::oscillatorAt(frequencies[index % n], curves[index / n].damping);
    w.subSteps[index] = r.subSteps[index % n];
  }
  detail::oscillatorPeaksBySubSteps(r.samples.data(), nIntervals, r.timeStep, w.subSteps.data(),
                                    w.oscillators.data(), w.order.data() + begin,
                                    static_cast<std::int32_t>(end - begin), w.peaks.data());
  for (std::size_t k = begin; k < end; ++k) {
    const auto index = static_cast<std::size_t>(w.order[k]);
    const detail::Oscillator& o = w.oscillators[index];
    const detail::Peaks& p = w.peaks[index];
    SpectrumCurve& curve = curves[index / n];
    const std::size_t j = index % n;
    curve.sd[j] = detail::spectralValue(detail::SpectralQuantity::displacement, o, p);
    curve.sv[j] = detail::spectralValue(detail::SpectralQuantity::velocity, o, p);
    curve.psv[j] = detail::spectralValue(detail::SpectralQuantity::pseudoVelocity, o, p);
    curve.sa[j] = detail::spectralValue(detail::SpectralQuantity::acceleration, o, p);
    curve.psa[j] = detail::spectralValue(detail::SpectralQuantity::pseudoAcceleration, o, p);
  }
}

Spectrum emptySpectrum(std::span<const double> frequencies, std::span<const double> dampings) {
  Spectrum result;
  result.frequencies.assign(frequencies.begin(), frequencies.end());
  result.curves.reserve(dampings.size());
  for (const double xi : dampings) result.curves.push_back(emptyCurve(xi, frequencies.size()));
  return result;
}

}  // namespace

Spectrum spectrum(std::span<const double> record,
                  double timeStep,
                  std::span<const double> frequencies,
                  std::span<const double> dampings,
                  SubSteps rule) {
  checkRecord(record, timeStep);
  checkFrequenciesAndDampings(frequencies, dampings);
  const PreparedRecord r = prepare(record, timeStep, frequencies, rule);
  Spectrum result = emptySpectrum(frequencies, dampings);
  Workspace w;
  const std::size_t perPass = curvesPerPass(frequencies.size());
  for (std::size_t first = 0; first < result.curves.size(); first += perPass) {
    const std::size_t count = std::min(perPass, result.curves.size() - first);
    fillCurves(r, frequencies, result.curves.data() + first, count, 0, count * frequencies.size(),
               w);
  }
  return result;
}

BatchError::BatchError(std::size_t index, const std::string& reason)
    : std::invalid_argument("record " + std::to_string(index + 1) + ": " + reason),
      index_(index),
      reason_(reason) {}

unsigned defaultJobs() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

std::vector<Spectrum> spectra(std::span<const RecordView> records,
                              std::span<const double> frequencies,
                              std::span<const double> dampings,
                              SubSteps rule,
                              unsigned jobs,
                              const BatchProgress& progress) {
  if (jobs < 1) fail("jobs 0 must be at least 1");
  checkFrequenciesAndDampings(frequencies, dampings);
  const std::size_t nRecords = records.size(), nDampings = dampings.size();
  std::vector<Spectrum> results(nRecords);
  if (nRecords == 0) return results;

  // The units of work: a slice of one lane pass over a record. A batch of few records for its
  // threads, or of long records whose last ones would keep all but the slowest thread waiting,
  // has its passes sliced, in whole lane blocks, so that there are several units for every
  // thread; one thread alone takes whole passes.
  constexpr std::size_t kUnitsPerJob = 32;
  const std::size_t n = frequencies.size(), perPass = curvesPerPass(n);
  const std::size_t passes = nRecords * ((nDampings + perPass - 1) / perPass);
  const std::size_t wanted = jobs > 1 ? (kUnitsPerJob * jobs + passes - 1) / passes : 1;
  // The pieces of one record, the same for every record; unit u is piece u % P of record u / P.
  struct Piece {
    std::size_t firstCurve, nCurves, begin, end;
  };
  std::vector<Piece> pieces;
  for (std::size_t first = 0; first < nDampings; first += perPass) {
    const std::size_t count = std::min(perPass, nDampings - first);
    const auto total = static_cast<std::int32_t>(count * n);
    const auto slices = static_cast<std::int32_t>(
        std::min<std::size_t>(wanted, static_cast<std::size_t>(detail::laneBlockCount(total))));
    for (std::int32_t s = 0; s < slices; ++s) {
      pieces.push_back({first, count,
                        static_cast<std::size_t>(detail::laneSliceStart(total, slices, s)),
                        static_cast<std::size_t>(detail::laneSliceStart(total, slices, s + 1))});
    }
  }
  const std::size_t nUnits = nRecords * pieces.size();
  std::vector<std::atomic<std::size_t>> unitsLeft(nRecords);
  for (std::atomic<std::size_t>& left : unitsLeft) left.store(pieces.size());
  std::vector<PreparedRecord> prepared(nRecords);
  std::vector<std::string> reasons(nRecords);  // why record k failed its checks, if it did

  // Two phases on the same threads: every record is checked (and its results laid out), and
  // only when all have passed does any oscillator start. A thread without a record left to
  // check waits for the others' checks to finish (spinning: they are short, and a sleeping
  // thread would be slow to wake).
  std::atomic<std::size_t> nextCheck{0}, checksDone{0}, nextUnit{0};
  std::atomic<bool> anyBad{false}, stop{false};
  std::mutex reportMutex;  // guards recordsDone, the progress calls and `failure`
  std::size_t recordsDone = 0;
  std::exception_ptr failure;
  const auto fault = [&]() noexcept {
    const std::lock_guard<std::mutex> lock(reportMutex);
    if (!failure) failure = std::current_exception();
    stop.store(true);
  };
  const auto work = [&]() noexcept {
    // Every record taken is counted as checked, whatever happens to it, so that no thread
    // waits for ever.
    for (std::size_t k; (k = nextCheck++) < nRecords; ++checksDone) {
      if (stop.load()) continue;
      try {
        checkRecord(records[k].samples, records[k].timeStep);
        prepared[k] = prepare(records[k].samples, records[k].timeStep, frequencies, rule);
        results[k] = emptySpectrum(frequencies, dampings);
      } catch (const std::invalid_argument& e) {
        anyBad.store(true);
        try {
          reasons[k] = e.what();
        } catch (...) {
          fault();
        }
      } catch (...) {
        fault();
      }
    }
    while (checksDone.load() < nRecords) std::this_thread::yield();
    if (anyBad.load() || stop.load()) return;
    try {
      Workspace w;
      for (std::size_t u; !stop.load() && (u = nextUnit++) < nUnits;) {
        const std::size_t k = u / pieces.size();
        const Piece& piece = pieces[u % pieces.size()];
        fillCurves(prepared[k], frequencies, results[k].curves.data() + piece.firstCurve,
                   piece.nCurves, piece.begin, piece.end, w);
        if (--unitsLeft[k] == 0) {
          const std::lock_guard<std::mutex> lock(reportMutex);
          ++recordsDone;
          if (progress && !stop.load()) progress(recordsDone, nRecords);
        }
      }
    } catch (...) {
      fault();
    }
  };
  const std::size_t nThreads = std::min<std::size_t>(jobs, nUnits);
  std::vector<std::thread> pool;
  pool.reserve(nThreads - 1);
  try {
    for (std::size_t t = 1; t < nThreads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running, and this one, share the work.
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  if (anyBad.load()) {
    for (std::size_t k = 0; k < nRecords; ++k) {
      if (!reasons[k].empty()) throw BatchError(k, reasons[k]);
    }
  }
  return results;
}

const std::array<double, 111> kStandardPeriods = {
    0.01,  0.02, 0.022, 0.025, 0.029, 0.03,  0.032, 0.035, 0.036, 0.04,  0.042, 0.044, 0.045, 0.046,
    0.048, 0.05, 0.055, 0.06,  0.065, 0.067, 0.07,  0.075, 0.08,  0.085, 0.09,  0.095, 0.1,   0.11,
    0.12,  0.13, 0.133, 0.14,  0.15,  0.16,  0.17,  0.18,  0.19,  0.2,   0.22,  0.24,  0.25,  0.26,
    0.28,  0.29, 0.3,   0.32,  0.34,  0.35,  0.36,  0.38,  0.4,   0.42,  0.44,  0.45,  0.46,  0.48,
    0.5,   0.55, 0.6,   0.65,  0.667, 0.7,   0.75,  0.8,   0.85,  0.9,   0.95,  1.0,   1.1,   1.2,
    1.3,   1.4,  1.5,   1.6,   1.7,   1.8,   1.9,   2.0,   2.2,   2.4,   2.5,   2.6,   2.8,   3.0,
    3.2,   3.4,  3.5,   3.6,   3.8,   4.0,   4.2,   4.4,   4.6,   4.8,   5.0,   5.5,   6.0,   6.5,
    7.0,   7.5,  8.0,   8.5,   9.0,   9.5,   10.0,  11.0,  12.0,  13.0,  14.0,  15.0,  20.0};

TimeFunction syntheticAcceleration() {
  constexpr int kPoints = 1011;
  constexpr int kHarmonics = 24;
  constexpr double pi = 3.14159265358979323846;
  constexpr double pointStep = 0.02;
  TimeFunction f;
  f.times.resize(kPoints);
  f.values.resize(kPoints);
  for (int k = 0; k < kPoints; ++k) {
    const double t = k * pointStep;
    double a = 0.0;
    for (int j = 0; j < kHarmonics; ++j) {
      const double frequency = 0.25 * std::pow(48.0, j / (kHarmonics - 1.0));  // 0.25 to 12 Hz
      const double phase = 2.0 * pi * std::fmod(0.6180339887498949 * (j + 1), 1.0);
      a += std::sin(2.0 * pi * frequency * t + phase) / std::sqrt(1.0 + frequency);
    }
    const double envelope = (t / 2.0) * (t / 2.0) * std::exp(2.0 - t);  // rise and decay
    f.times[static_cast<std::size_t>(k)] = t;
    f.values[static_cast<std::size_t>(k)] = 0.075 * envelope * a;
  }
  return f;
}

}  // namespace structnum
