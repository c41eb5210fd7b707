// The wavelet iteration of one component: the exact spectrum with each period's peak time and
// sign, the wavelets placed at those times, the system of their responses solved for the
// amplitudes, the record adjusted by the relaxed amplitudes; the best iterate kept.
#include "api/matching_iteration.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "spectra/history_pass.hpp"

namespace structnum::internal {

namespace {

// An iteration that is no better than the best for kStallIterations iterations (since the best
// or the last restart) is stalling, and an iterate whose largest misfit is more than kDiverging
// times the best's is diverging: either way the iteration goes on from the best with half the
// relaxation, and has stalled or diverged once that is below kSmallestRelaxation of the given
// one. (Iterates a little worse than the best are kept: the largest misfit moves from period to
// period on its way down.)
constexpr std::size_t kStallIterations = 6;
// The damping of the system follows the iteration (Marquardt's rule): halved after an iterate
// that lowers the largest misfit, doubled after one that does not, within kMuFloor to
// kMuCeiling times the given regularization: the small damping lets close wavelets part where the
// linear model holds, the larger one holds them together where the peaks move.
constexpr double kMuDown = 0.5, kMuUp = 2.0, kMuFloor = 0.1, kMuCeiling = 10.0;
constexpr double kDiverging = 2.0;
constexpr double kSmallestRelaxation = 1.0 / 16.0;
// The largest changes held: at each iteration, the kHeldPoints samples (more than
// kHeldSeparation apart) where the record differs most from each reference record (the record
// as given and as scaled) give rows of the least squares that draw the step's change there
// towards zero, weighted by kHoldWeight times the mean of the normal matrix's diagonal: the
// step then spreads its change rather than piling it onto the samples already changed most, and
// the largest change of acceleration stays smaller (the spectrum between the periods matched a
// little further from the target). A stage that does not converge so is redone without them.
constexpr std::size_t kHeldPoints = 15;
constexpr std::size_t kHeldSeparation = 5;
constexpr double kHoldWeight = 0.03;
// The points of each oscillator's history a window of the pass holds.
constexpr std::size_t kWindowPoints = 1024;

struct Work {
  std::vector<detail::PeakResponse> peaks;
  std::vector<double> psa, matrix, rhs, waveletWork, normal, normalRhs, held, distance;
  std::vector<std::vector<double>> wavelets, hats, starts;
  std::vector<detail::SampleRange> ranges;
};

Work workFor(const MatchSetup& s) {
  Work w;
  const std::size_t n = s.periods.size();
  w.peaks.resize(n);
  w.psa.resize(n);
  w.matrix.resize(n * n);
  w.rhs.resize(n);
  w.normal.resize(n * n);
  w.normalRhs.resize(n);
  w.waveletWork.resize(2 * static_cast<std::size_t>(s.nSamples));
  w.wavelets.resize(n);
  w.hats.resize(n);
  w.starts.resize(n);
  std::vector<double> unit(static_cast<std::size_t>(s.nSamples));
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t points =
        static_cast<std::size_t>(s.nSamples - 1) * static_cast<std::size_t>(s.subSteps[i]) + 1;
    w.hats[i].resize(points);
    w.starts[i].resize(points);
    detail::hatResponses(s.nSamples, s.timeStep, s.subSteps[i], s.oscillators[i], w.hats[i].data(),
                         w.starts[i].data(), unit.data());
  }
  w.ranges.resize(n);
  return w;
}

// The peaks by the history pass: the oscillators in the processor's lanes, each point of a
// lane's history the scalar reference's bit for bit, scanned for the first largest |x| (the
// peak scalarPeaks finds, with its point and sign).
void peaksOf(const MatchSetup& s, const std::vector<double>& record, Work& w) {
  const double* records[] = {record.data()};
  const std::int32_t nIntervals = s.nSamples - 1;
  detail::HistoryPass pass = detail::makeHistoryPass(records, nIntervals, s.timeStep, s.oscillators,
                                                     s.subSteps, kWindowPoints, true, false, false);
  for (detail::PeakResponse& p : w.peaks) p = {0.0, 0, 1.0};
  std::vector<double> signedPeak(s.periods.size(), 0.0);
  const auto width = static_cast<std::size_t>(pass.width);
  const std::int32_t windows = (nIntervals + pass.windowSteps - 1) / pass.windowSteps;
  for (std::int32_t window = 0; window < windows; ++window) {
    const std::int32_t steps = pass.advance(window);
    for (std::size_t g = 0; g < pass.groups(); ++g) {
      const detail::HistoryVector& v = pass.vectors[g];
      const std::size_t n = static_cast<std::size_t>(steps) * static_cast<std::size_t>(v.subSteps);
      const std::int32_t firstPoint = window * pass.windowSteps * v.subSteps + 1;
      for (std::size_t l = 0; l < static_cast<std::size_t>(pass.realLanes[g]); ++l) {
        const auto o = static_cast<std::size_t>(pass.lanes[g * width + l]);
        detail::PeakResponse& peak = w.peaks[o];
        for (std::size_t t = 0; t < n; ++t) {
          const double x = v.displacement[t * width + l];
          const double magnitude = std::fabs(x);
          if (peak.displacement < magnitude) {
            peak.displacement = magnitude;
            peak.point = firstPoint + static_cast<std::int32_t>(t);
            signedPeak[o] = x;
          }
        }
      }
    }
  }
  for (std::size_t i = 0; i < s.periods.size(); ++i) {
    w.peaks[i].sign = signedPeak[i] < 0.0 ? -1.0 : 1.0;
    w.psa[i] = w.peaks[i].displacement * s.oscillators[i].omega2;
  }
}

// The rows of the held changes (see kHeldPoints) into w.held, their number returned: for each
// reference, the samples of the largest |record - reference| in turn, each row the wavelets'
// values at its sample.
std::int32_t heldRows(std::span<const std::span<const double>> references,
                      const std::vector<double>& record,
                      Work& w) {
  const std::size_t n = w.wavelets.size();
  w.held.assign(references.size() * kHeldPoints * n, 0.0);
  std::int32_t rows = 0;
  for (const std::span<const double> reference : references) {
    w.distance.resize(record.size());
    for (std::size_t k = 0; k < record.size(); ++k) {
      w.distance[k] = std::fabs(record[k] - reference[k]);
    }
    for (std::size_t m = 0; m < kHeldPoints; ++m) {
      std::size_t at = 0;
      for (std::size_t k = 0; k < w.distance.size(); ++k) {
        if (w.distance[k] > w.distance[at]) at = k;
      }
      if (!(w.distance[at] > 0.0)) break;
      double* row = w.held.data() + static_cast<std::size_t>(rows) * n;
      const auto sample = static_cast<std::int32_t>(at);
      for (std::size_t j = 0; j < n; ++j) {
        const detail::SampleRange r = w.ranges[j];
        row[j] = sample >= r.first && sample <= r.last
                     ? w.wavelets[j][static_cast<std::size_t>(sample - r.first)]
                     : 0.0;
      }
      ++rows;
      const std::size_t from = at > kHeldSeparation ? at - kHeldSeparation : 0;
      const std::size_t to = std::min(w.distance.size(), at + kHeldSeparation + 1);
      for (std::size_t k = from; k < to; ++k) w.distance[k] = 0.0;
    }
  }
  return rows;
}

// The wavelets at the peak times and the system of their responses; false where it is singular.
bool adjust(const MatchSetup& s,
            std::span<const double> target,
            std::span<const std::span<const double>> references,
            double relaxation,
            double mu,
            std::vector<double>& record,
            Work& w) {
  const std::size_t n = s.periods.size();
  for (std::size_t j = 0; j < n; ++j) {
    const double tPeak =
        static_cast<double>(w.peaks[j].point) * (s.timeStep / static_cast<double>(s.subSteps[j]));
    w.ranges[j] = detail::waveletRange(s.wavelets[j], tPeak, s.timeStep, s.nSamples);
    w.wavelets[j].resize(static_cast<std::size_t>(w.ranges[j].last - w.ranges[j].first + 1));
    detail::sampleWavelet(s.wavelets[j], tPeak, s.timeStep, s.nSamples, w.ranges[j],
                          w.wavelets[j].data(), w.waveletWork.data());
  }
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      const double x =
          detail::responseByHats(w.wavelets[j].data(), w.ranges[j], s.subSteps[i], w.peaks[i].point,
                                 w.hats[i].data(), w.starts[i].data());
      w.matrix[i + j * n] = x * s.oscillators[i].omega2 * w.peaks[i].sign;
    }
    w.rhs[j] = target[j] - w.psa[j];
  }
  const auto size = static_cast<std::int32_t>(n);
  if (references.empty()) {
    if (!detail::solveDamped(w.matrix.data(), w.rhs.data(), size, mu, w.normal.data(),
                             w.normalRhs.data())) {
      return false;
    }
  } else {
    const std::int32_t rows = heldRows(references, record, w);
    if (!detail::solveDampedHeld(w.matrix.data(), w.rhs.data(), size, mu, w.held.data(), rows,
                                 kHoldWeight, w.normal.data(), w.normalRhs.data())) {
      return false;
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    const double b = relaxation * w.rhs[j];
    const std::vector<double>& wavelet = w.wavelets[j];
    const std::size_t first = static_cast<std::size_t>(w.ranges[j].first);
    for (std::size_t k = 0; k < wavelet.size(); ++k) {
      record[first + k] = record[first + k] + b * wavelet[k];
    }
  }
  return true;
}

}  // namespace

Iterated iterateWavelets(const MatchSetup& s,
                         std::vector<double> record,
                         std::span<const double> target,
                         int maxIterations,
                         bool watch,
                         std::span<const std::span<const double>> references) {
  Work w = workFor(s);
  Iterated r;
  const std::int32_t n = static_cast<std::int32_t>(s.periods.size());
  double relaxation = s.options.relaxation;
  std::size_t restart = 0;  // the iteration the relaxation was last halved at
  double mu = s.options.regularization;
  double previous = 0.0;
  for (std::size_t it = 0;; ++it) {
    peaksOf(s, record, w);
    const detail::Misfit m = detail::misfitOf(w.psa.data(), target.data(), n);
    r.iterations.push_back({m.largest, m.mean, s.periods.size()});
    if (it == 0 || m.largest < r.bestMisfit.largest) {
      r.best = record;
      r.bestIteration = it;
      r.bestMisfit = m;
    }
    if (m.largest < s.options.largestMisfit && m.mean < s.options.meanMisfit) {
      r.stop = MatchStop::converged;
      r.best = record;
      r.bestIteration = it;
      r.bestMisfit = m;
      break;
    }
    if (it >= static_cast<std::size_t>(maxIterations)) {
      r.stop = MatchStop::iterationLimit;
      break;
    }
    if (it > 0) {
      mu = m.largest < previous ? std::max(mu * kMuDown, s.options.regularization * kMuFloor)
                                : std::min(mu * kMuUp, s.options.regularization * kMuCeiling);
    }
    previous = m.largest;
    const bool stalling = watch && it - std::max(r.bestIteration, restart) >= kStallIterations;
    const bool diverging = watch && m.largest > kDiverging * r.bestMisfit.largest;
    if (stalling || diverging) {
      relaxation = relaxation * 0.5;
      if (relaxation < kSmallestRelaxation * s.options.relaxation) {
        r.stop = diverging ? MatchStop::diverged : MatchStop::stalled;
        break;
      }
      restart = it;
      record = r.best;
      peaksOf(s, record, w);
    }
    // The peaks are found on the record as it is; the system is in the rows of the peaks
    // (psa scaled by sign: a row's change brings its peak to the target).
    if (!adjust(s, target, references, relaxation, mu, record, w)) {
      r.stop = MatchStop::stalled;
      break;
    }
  }
  // Unwatched (a pair's few inner iterations), the last iterate goes on: the pair's own
  // iteration judges it by the pair's RotDnn.
  if (!watch) r.best = std::move(record);
  return r;
}

}  // namespace structnum::internal
