// The lanes of a pass of response histories (oscillators grouped by sub-step count into vectors,
// one vector per record), advanced window by window, and the peaks of a rotated pair of
// displacement histories from the points of each window that can hold them.
#include "api/history_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "spectra/history_kernels.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::api {

HistoryPass makeHistoryPass(std::span<const double* const> records,
                            std::int32_t nIntervals,
                            double timeStep,
                            std::span<const detail::Oscillator> oscillators,
                            std::span<const std::int32_t> m,
                            std::size_t maxPoints,
                            bool displacement,
                            bool velocity,
                            bool acceleration,
                            detail::LanePath path) {
  HistoryPass p;
  p.width = detail::historyWidth(path);
  p.records = records.size();
  p.nIntervals = nIntervals;
  const auto width = static_cast<std::size_t>(p.width);
  // The oscillators by sub-step count, most first (equal counts in their order).
  std::vector<std::int32_t> order(oscillators.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return m[static_cast<std::size_t>(a)] > m[static_cast<std::size_t>(b)];
  });
  const std::int32_t mMax = order.empty() ? 1 : m[static_cast<std::size_t>(order[0])];
  p.windowSteps = static_cast<std::int32_t>(
      std::clamp<std::size_t>(maxPoints / static_cast<std::size_t>(mMax), 1,
                              static_cast<std::size_t>(std::max<std::int32_t>(nIntervals, 1))));
  for (std::size_t at = 0; at < order.size();) {
    const std::int32_t count = m[static_cast<std::size_t>(order[at])];
    std::size_t real = 0;
    while (real < width && at + real < order.size() &&
           m[static_cast<std::size_t>(order[at + real])] == count) {
      ++real;
    }
    for (std::size_t l = 0; l < width; ++l) p.lanes.push_back(order[at + std::min(l, real - 1)]);
    p.realLanes.push_back(static_cast<int>(real));
    at += real;
  }
  p.vectors.resize(p.groups() * p.records);
  std::size_t size = 0;
  for (std::size_t g = 0; g < p.groups(); ++g) {
    const std::int32_t count = m[static_cast<std::size_t>(p.lanes[g * width])];
    for (std::size_t r = 0; r < p.records; ++r) {
      detail::HistoryVector& v = p.vectors[g * p.records + r];
      for (std::size_t l = 0; l < width; ++l) {
        const auto o = static_cast<std::size_t>(p.lanes[g * width + l]);
        detail::setUpHistoryLane(v, records[r], count, timeStep, oscillators[o],
                                 static_cast<int>(l));
      }
      size += static_cast<std::size_t>(p.windowSteps) * static_cast<std::size_t>(count) * width;
    }
  }
  if (displacement) p.displacement.resize(size);
  if (velocity) p.velocity.resize(size);
  if (acceleration) p.acceleration.resize(size);
  std::size_t offset = 0;
  for (detail::HistoryVector& v : p.vectors) {
    if (displacement) v.displacement = p.displacement.data() + offset;
    if (velocity) v.velocity = p.velocity.data() + offset;
    if (acceleration) v.acceleration = p.acceleration.data() + offset;
    offset +=
        static_cast<std::size_t>(p.windowSteps) * static_cast<std::size_t>(v.subSteps) * width;
  }
  return p;
}

std::int32_t HistoryPass::advance(std::int32_t w, detail::LanePath path) noexcept {
  const std::int32_t first = w * windowSteps;
  const std::int32_t end = nIntervals - first < windowSteps ? nIntervals : first + windowSteps;
  detail::advanceHistories(vectors.data(), static_cast<std::int32_t>(vectors.size()), first, end,
                           path);
  return end - first;
}

namespace {

// The sectors of the plane by the angle of the line through the origin and a point, in [0, 180)
// degrees: sector s holds the angles from 22.5 s to 22.5 (s + 1).
constexpr int kSectors = 8;

// The sector of (x, y), by comparisons: exact but for the rounding of the products by
// tan 22.5, which moves a sector's bounds by less than 1e-15 radians.
int sectorOf(double x, double y) noexcept {
  const double a = std::fabs(x), b = std::fabs(y);
  const double t = 0.41421356237309503;  // tan 22.5 degrees
  const int j = b < a * t ? 0 : (b < a ? 1 : (b * t < a ? 2 : 3));
  return (x >= 0.0) == (y >= 0.0) ? j : kSectors - 1 - j;
}

// The peaks of one oscillator's rotated pair over the points seen so far, one per direction,
// and for each sector the square of a radius within which no point can raise any of them.
struct RotatedPeaks {
  std::vector<double> peaks;
  double threshold[kSectors] = {};
  double least = 0.0;  // the least of the thresholds
};

// For each sector s, the directions k by 1 / C ascending (see raiseThresholds), at
// [s nDirections ...]: order holds k, factors 1 / C.
struct SectorFactors {
  std::vector<std::int32_t> order;
  std::vector<double> factors;
};

SectorFactors sectorFactors(std::span<const detail::Direction> directions) {
  const double pi = std::acos(-1.0), width = pi / kSectors, widen = 1e-9;
  SectorFactors f;
  std::vector<double> byDirection(directions.size());
  std::vector<std::int32_t> order(directions.size());
  for (int s = 0; s < kSectors; ++s) {
    const double low = s * width - widen, high = (s + 1) * width + widen;
    for (std::size_t k = 0; k < directions.size(); ++k) {
      const double angle = std::atan2(directions[k].sine, directions[k].cosine);  // in [0, pi)
      double distance = pi / 2.0;
      for (const double theta : {angle - pi, angle, angle + pi}) {
        const double d = theta < low ? low - theta : (theta > high ? theta - high : 0.0);
        distance = std::min(distance, d);
      }
      byDirection[k] = 1.0 / (std::cos(distance) + 1e-12);
    }
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      return byDirection[static_cast<std::size_t>(a)] < byDirection[static_cast<std::size_t>(b)];
    });
    for (const std::int32_t k : order) {
      f.order.push_back(k);
      f.factors.push_back(byDirection[static_cast<std::size_t>(k)]);
    }
  }
  return f;
}

// The thresholds of the sectors from the peaks P_k at the directions theta_k. A point p at
// angle phi has |p1 cos_k + p2 sin_k|, as formed in doubles, at most |p| (|cos(phi - theta_k)|
// + 5 u), and |cos(phi - theta_k)| is at most C = the cosine of the distance from theta_k to
// p's sector (widened by 1e-9 radians for the rounding of the angles and of the sector's
// bounds) plus 1e-12. So a point of sector s with p1^2 + p2^2 < (1 - 1e-12) r^2, r the least
// P_k / C over the directions (P_k times 1 / C as rounded, the slack covering its rounding),
// can never raise a peak. Outside [1e-100, 1e100] the products could underflow or overflow: no
// point is dropped.
void raiseThresholds(RotatedPeaks& r, const SectorFactors& f) {
  const double least = *std::min_element(r.peaks.begin(), r.peaks.end());
  const bool inRange = least >= 1e-100 && least <= 1e100;
  const std::size_t n = r.peaks.size();
  for (int s = 0; s < kSectors; ++s) {
    // The directions by factor, least first: once the least peak times the factor reaches the
    // radius, no later direction can lower it (the products round monotonically).
    const double* factor = f.factors.data() + static_cast<std::size_t>(s) * n;
    const std::int32_t* order = f.order.data() + static_cast<std::size_t>(s) * n;
    double radius = r.peaks[static_cast<std::size_t>(order[0])] * factor[0];
    for (std::size_t i = 1; i < n && least * factor[i] < radius; ++i) {
      const double bound = r.peaks[static_cast<std::size_t>(order[i])] * factor[i];
      radius = bound < radius ? bound : radius;
    }
    r.threshold[s] = inRange ? (radius * radius) * (1.0 - 1e-12) : 0.0;
    r.least = s == 0 ? r.threshold[s] : std::min(r.least, r.threshold[s]);
  }
}

// Points kept for the peaks of a batch before the thresholds are raised again.
constexpr std::size_t kBatch = 32;

}  // namespace

std::vector<std::vector<double>> rotatedDisplacementPeaks(
    const double* first,
    const double* second,
    std::int32_t nIntervals,
    double timeStep,
    std::span<const detail::Oscillator> oscillators,
    std::span<const std::int32_t> m,
    std::span<const detail::Direction> directions,
    std::size_t maxPoints,
    detail::LanePath path) {
  const double* records[] = {first, second};
  HistoryPass pass = makeHistoryPass(records, nIntervals, timeStep, oscillators, m, maxPoints, true,
                                     false, false, path);
  const auto width = static_cast<std::size_t>(pass.width);
  const std::size_t nDirections = directions.size();
  const SectorFactors factors = sectorFactors(directions);
  std::vector<RotatedPeaks> rotated(oscillators.size());
  for (RotatedPeaks& r : rotated) r.peaks.assign(nDirections, 0.0);
  std::vector<std::int32_t> outside;
  std::vector<double> batchFirst, batchSecond, batchPeaks(nDirections);
  double threshold[detail::kMaxHistoryWidth] = {};
  // The peaks of the kept points of a batch raise the oscillator's, then its thresholds.
  const auto takeBatch = [&](RotatedPeaks& r) {
    if (batchFirst.empty()) return;
    detail::orbitPeaksInLanes(batchFirst.data(), batchSecond.data(),
                              static_cast<std::int32_t>(batchFirst.size()), directions.data(),
                              static_cast<std::int32_t>(nDirections), batchPeaks.data(), path);
    bool raised = false;
    for (std::size_t k = 0; k < nDirections; ++k) {
      if (r.peaks[k] < batchPeaks[k]) {
        r.peaks[k] = batchPeaks[k];
        raised = true;
      }
    }
    if (raised) raiseThresholds(r, factors);
    batchFirst.clear();
    batchSecond.clear();
  };
  // The point at rest, (0, 0), never raises a peak: the windows start after it.
  const std::int32_t windows =
      nIntervals < 1 ? 0 : (nIntervals + pass.windowSteps - 1) / pass.windowSteps;
  for (std::int32_t w = 0; w < windows; ++w) {
    const std::int32_t steps = pass.advance(w, path);
    for (std::size_t g = 0; g < pass.groups(); ++g) {
      const std::int32_t nPoints = steps * pass.subSteps(g);
      const double* x1 = pass.vectors[2 * g].displacement;
      const double* x2 = pass.vectors[2 * g + 1].displacement;
      for (std::size_t l = 0; l < width; ++l) {
        threshold[l] = rotated[static_cast<std::size_t>(pass.lanes[g * width + l])].least;
      }
      outside.resize(static_cast<std::size_t>(nPoints) * width);
      const std::int32_t count =
          detail::pointsOutsideDisks(x1, x2, nPoints, threshold, outside.data(), path);
      // The points outside the least disk, lane by lane against the lane's sectors as they
      // rise.
      for (std::size_t l = 0; l < static_cast<std::size_t>(pass.realLanes[g]); ++l) {
        RotatedPeaks& r = rotated[static_cast<std::size_t>(pass.lanes[g * width + l])];
        for (std::int32_t i = 0; i < count; ++i) {
          const auto at = static_cast<std::size_t>(outside[static_cast<std::size_t>(i)]);
          if (at % width != l) continue;
          const double x = x1[at], y = x2[at];
          if (x * x + y * y < r.threshold[sectorOf(x, y)]) continue;
          batchFirst.push_back(x);
          batchSecond.push_back(y);
          if (batchFirst.size() == kBatch) takeBatch(r);
        }
        takeBatch(r);
      }
    }
  }
  std::vector<std::vector<double>> result(oscillators.size());
  for (std::size_t o = 0; o < oscillators.size(); ++o) result[o] = std::move(rotated[o].peaks);
  return result;
}

}  // namespace structnum::api
