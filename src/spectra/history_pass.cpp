// The lanes of a pass of response histories (oscillators grouped by sub-step count into vectors,
// one vector per record), advanced window by window, and the peaks of a rotated pair of
// displacement histories from the points of each window that can hold them.
#include "spectra/history_pass.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "core/elementary.hpp"
#include "spectra/history_kernels.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

namespace {

// An array of n doubles left unset: each history window is written before it is read.
// (std::make_unique_for_overwrite is missing from some standard libraries still in use.)
std::unique_ptr<double[]> uninitialised(std::size_t n) {
  return std::unique_ptr<double[]>(new double[n]);
}

// The vector sub-steps per record step of two records in vectors of `width` lanes, unpaired
// (a vector per record) and paired: the oscillators of each sub-step count fill
// ceil(n / width) vectors per record unpaired, ceil(2 n / width) paired.
struct VectorSubSteps {
  std::int64_t unpaired = 0, paired = 0;
};

VectorSubSteps vectorSubSteps(std::span<const std::int32_t> m, std::size_t width) {
  std::vector<std::int32_t> counts(m.begin(), m.end());
  std::sort(counts.begin(), counts.end());
  VectorSubSteps v;
  for (std::size_t at = 0; at < counts.size();) {
    std::size_t n = 0;
    while (at + n < counts.size() && counts[at + n] == counts[at]) ++n;
    const auto sub = static_cast<std::int64_t>(counts[at]);
    v.unpaired += 2 * sub * static_cast<std::int64_t>((n + width - 1) / width);
    v.paired += sub * static_cast<std::int64_t>((2 * n + width - 1) / width);
    at += n;
  }
  return v;
}

}  // namespace

bool pairsRecords(std::span<const std::int32_t> m) {
  const int width = detail::historyWidth();
  if (width < 2) return false;
  const VectorSubSteps v = vectorSubSteps(m, static_cast<std::size_t>(width));
  return v.paired < v.unpaired;
}

bool pairsRotatedRecords(std::span<const std::int32_t> m) {
  const int width = detail::historyWidth();
  if (width < 2) return false;
  const VectorSubSteps v = vectorSubSteps(m, static_cast<std::size_t>(width));
  return 4 * v.paired < 3 * v.unpaired;
}

HistoryPass makeHistoryPass(std::span<const double* const> records,
                            std::int32_t nIntervals,
                            double timeStep,
                            std::span<const detail::Oscillator> oscillators,
                            std::span<const std::int32_t> m,
                            std::size_t maxPoints,
                            bool displacement,
                            bool velocity,
                            bool acceleration,
                            bool pair) {
  HistoryPass p;
  p.width = detail::historyWidth();
  p.paired = pair && records.size() == 2 && pairsRecords(m);
  p.perVector = p.paired ? p.width / 2 : p.width;
  p.records = p.paired ? 1 : records.size();
  p.nIntervals = nIntervals;
  const auto width = static_cast<std::size_t>(p.width);
  const auto perVector = static_cast<std::size_t>(p.perVector);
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
    while (real < perVector && at + real < order.size() &&
           m[static_cast<std::size_t>(order[at + real])] == count) {
      ++real;
    }
    for (std::size_t l = 0; l < perVector; ++l) {
      p.lanes.push_back(order[at + std::min(l, real - 1)]);
    }
    p.realLanes.push_back(static_cast<int>(real));
    at += real;
  }
  p.vectors.resize(p.groups() * p.records);
  std::size_t size = 0;
  // The ground streams: one per sub-step count and record (paired: per count), formed by the
  // first group of that count (the groups go by count, most first); their offsets in p.ground.
  std::vector<std::size_t> groundAt(p.vectors.size());
  std::size_t groundSize = 0;
  for (std::size_t g = 0; g < p.groups(); ++g) {
    const std::int32_t count = m[static_cast<std::size_t>(p.lanes[g * perVector])];
    const bool forms = g == 0 || count != p.vectors[(g - 1) * p.records].subSteps;
    const std::size_t stream = detail::historyGroundSize(p.windowSteps, count, p.paired);
    for (std::size_t r = 0; r < p.records; ++r) {
      detail::HistoryVector& v = p.vectors[g * p.records + r];
      for (std::size_t l = 0; l < width; ++l) {
        const std::size_t lane = p.paired ? l / 2 : l;
        const auto o = static_cast<std::size_t>(p.lanes[g * perVector + lane]);
        const double* record = p.paired ? records[l % 2] : records[r];
        detail::setUpHistoryLane(v, record, count, timeStep, oscillators[o], static_cast<int>(l));
      }
      v.record = records[r];
      if (p.paired) v.pairRecord = records[1];
      size += static_cast<std::size_t>(p.windowSteps) * static_cast<std::size_t>(count) * width;
      v.formsGround = forms;
      groundAt[g * p.records + r] =
          forms ? groundSize + r * stream : groundAt[(g - 1) * p.records + r];
    }
    if (forms) groundSize += p.records * stream;
  }
  p.ground.resize(groundSize);
  for (std::size_t k = 0; k < p.vectors.size(); ++k) {
    p.vectors[k].ground = p.ground.data() + groundAt[k];
  }
  if (displacement) p.displacement = uninitialised(size);
  if (velocity) p.velocity = uninitialised(size);
  if (acceleration) p.acceleration = uninitialised(size);
  std::size_t offset = 0;
  for (detail::HistoryVector& v : p.vectors) {
    if (displacement) v.displacement = p.displacement.get() + offset;
    if (velocity) v.velocity = p.velocity.get() + offset;
    if (acceleration) v.acceleration = p.acceleration.get() + offset;
    offset +=
        static_cast<std::size_t>(p.windowSteps) * static_cast<std::size_t>(v.subSteps) * width;
  }
  return p;
}

std::int32_t HistoryPass::advance(std::int32_t w) noexcept {
  const std::int32_t first = w * windowSteps;
  const std::int32_t end = nIntervals - first < windowSteps ? nIntervals : first + windowSteps;
  assert(detail::historyWidth() == width);  // the lane path the pass was made on
  detail::advanceHistories(vectors.data(), static_cast<std::int32_t>(vectors.size()), first, end);
  return end - first;
}

namespace {

constexpr int kSectors = detail::kHistorySectors;

// The peaks of one oscillator's rotated pair over the points seen so far, one per direction (the
// directions padded to whole vectors), the least peak of each block of directions, and for each
// sector the square of a radius within which no point can raise any of them.
struct RotatedPeaks {
  std::vector<double> peaks;
  std::vector<double> least;
  double threshold[kSectors] = {};
};

// For each direction k and sector s, 1 / C at [k kSectors + s] (see thresholdsOf).
std::vector<double> sectorFactors(std::span<const detail::Direction> directions) {
  const double pi = 4.0 * detail::cr::atan(1.0), width = pi / kSectors, widen = 1e-9;
  std::vector<double> factors(directions.size() * kSectors);
  std::vector<double> angles(directions.size());
  for (std::size_t k = 0; k < directions.size(); ++k) {
    angles[k] = detail::cr::atan2(directions[k].sine, directions[k].cosine);  // in [0, pi)
  }
  for (int s = 0; s < kSectors; ++s) {
    const double low = s * width - widen, high = (s + 1) * width + widen;
    for (std::size_t k = 0; k < directions.size(); ++k) {
      const double angle = angles[k];
      double distance = pi / 2.0;
      for (const double theta : {angle - pi, angle, angle + pi}) {
        const double d = theta < low ? low - theta : (theta > high ? theta - high : 0.0);
        distance = std::min(distance, d);
      }
      factors[k * kSectors + static_cast<std::size_t>(s)] =
          1.0 / (detail::cr::cos(distance) + 1e-12);
    }
  }
  return factors;
}

// The thresholds of the sectors from the least peaks L_b of the blocks of directions. A point p
// at angle phi has |p1 cos_k + p2 sin_k|, as formed in doubles, at most |p| (|cos(phi -
// theta_k)| + 5 u), and |cos(phi - theta_k)| is at most C = the cosine of the distance from
// theta_k to p's sector (widened by 1e-9 radians for the rounding of the angles and of the
// sector's bounds) plus 1e-12. So a point of sector s with p1^2 + p2^2 < (1 - 1e-12) r^2, r the
// least P_k / C over the directions, can never raise a peak; r is at least the least L_b G_bs
// over the blocks, G_bs the least 1 / C (as rounded, the slack covering its rounding) of block
// b's directions, and that is the radius taken. Outside [1e-100, 1e100] the products could
// underflow or overflow: no point is dropped. Thresholds lower than these only keep more points.
void thresholdsOf(RotatedPeaks& r, std::size_t nBlocks, const std::vector<double>& factors) {
  double radius[kSectors];
  const double least = detail::sectorRadii(r.least.data(), static_cast<std::int32_t>(nBlocks),
                                           factors.data(), radius);
  const bool inRange = least >= 1e-100 && least <= 1e100;
  for (int s = 0; s < kSectors; ++s) {
    r.threshold[s] = inRange ? (radius[s] * radius[s]) * (1.0 - 1e-12) : 0.0;
  }
}

// Points of a lane tested against its sectors' thresholds before they are raised again: of a
// written window, and of the points the test in a paired pass kept (where testing them again,
// one by one, costs about what it saves: on a Zen 5 core RotD of the RSN8883 pair with
// automatic sub-steps took 10 % less than by chunks of 64).
constexpr std::int32_t kChunk = 128;
constexpr std::int32_t kKeptChunk = 2048;
// The points of a window from which its farthest are raised first.
constexpr std::int32_t kSeedsFrom = 32;

// The directions by blocks of `width`, the last filled out with its own last direction (whose
// peak it repeats), and for each block and sector the least factor of the block's directions.
struct Blocks {
  Blocks(std::span<const detail::Direction> directions, std::size_t width)
      : count((directions.size() + width - 1) / width),
        cosines(count * width),
        sines(count * width),
        leastFactors(count * kSectors) {
    const std::size_t n = directions.size();
    for (std::size_t k = 0; k < count * width; ++k) {
      const detail::Direction& d = directions[std::min(k, n - 1)];
      cosines[k] = d.cosine;
      sines[k] = d.sine;
    }
    const std::vector<double> factors = sectorFactors(directions);
    for (std::size_t b = 0; b < count; ++b) {
      const std::size_t begin = b * width, end = std::min(n, begin + width);
      for (std::size_t s = 0; s < kSectors; ++s) {
        double lowest = factors[begin * kSectors + s];
        for (std::size_t k = begin; k < end; ++k)
          lowest = std::min(lowest, factors[k * kSectors + s]);
        leastFactors[b * kSectors + s] = lowest;
      }
    }
  }

  std::size_t count;
  std::vector<double> cosines, sines, leastFactors;
};

// What the rotated displacement peaks of a pass are gathered in: the directions by blocks of
// the path's width, each oscillator's peaks, blocks' least peaks and sector thresholds, and the
// buffers of the points a test keeps.
struct OrbitPeaks {
  OrbitPeaks(std::span<const detail::Direction> directions,
             std::size_t nOscillators,
             std::size_t width)
      : nDirections(directions.size()),
        blocks(directions, width),
        rotated(nOscillators),
        kept(width * std::max(kChunk, kKeptChunk)),
        batchFirst(std::max(kChunk, kKeptChunk)),
        batchSecond(std::max(kChunk, kKeptChunk)) {
    for (RotatedPeaks& r : rotated) {
      r.peaks.assign(blocks.cosines.size(), 0.0);
      r.least.assign(blocks.count, 0.0);
    }
  }

  // The peaks of oscillator r raised by the n points (f, s), and its thresholds with them.
  void raise(RotatedPeaks& r, const double* f, const double* s, std::int32_t n) {
    detail::raiseBlockPeaks(f, s, n, blocks.cosines.data(), blocks.sines.data(),
                            static_cast<std::int32_t>(blocks.count), r.peaks.data(),
                            r.least.data());
    thresholdsOf(r, blocks.count, blocks.leastFactors);
  }

  // The kept points of a lane, n of them from x1 and x2 on: raised at once where few, else by
  // chunks, each tested again against the thresholds raised by the chunks before it.
  void raiseKept(RotatedPeaks& r, const double* x1, const double* x2, std::int32_t n) {
    for (std::int32_t begin = 0; begin < n; begin += kKeptChunk) {
      const std::int32_t end = n - begin < kKeptChunk ? n : begin + kKeptChunk;
      const double* f = x1 + begin;
      const double* s = x2 + begin;
      std::int32_t count = end - begin;
      if (begin > 0) {
        count = 0;
        detail::pointsOutsideSectors(x1, x2, 1, begin, end, r.threshold, kept.data(), kKeptChunk,
                                     &count);
        for (std::int32_t i = 0; i < count; ++i) {
          batchFirst[static_cast<std::size_t>(i)] = x1[kept[static_cast<std::size_t>(i)]];
          batchSecond[static_cast<std::size_t>(i)] = x2[kept[static_cast<std::size_t>(i)]];
        }
        f = batchFirst.data();
        s = batchSecond.data();
      }
      if (count == 0) continue;
      raise(r, f, s, count);
    }
  }

  // Each oscillator's peaks at the directions, in their order.
  std::vector<std::vector<double>> result() {
    std::vector<std::vector<double>> out(rotated.size());
    for (std::size_t o = 0; o < rotated.size(); ++o) {
      out[o] = std::move(rotated[o].peaks);
      out[o].resize(nDirections);
    }
    return out;
  }

  std::size_t nDirections;
  Blocks blocks;
  std::vector<RotatedPeaks> rotated;
  std::vector<std::int32_t> kept;
  std::vector<double> batchFirst, batchSecond;
};

// A paired pass: the sector test runs in the pass itself, which keeps only the points outside
// each lane's sectors; no window of points is written.
void gatherPaired(HistoryPass& pass, OrbitPeaks& peaks, std::int32_t windows) {
  const auto width = static_cast<std::size_t>(pass.width);
  const auto perVector = static_cast<std::size_t>(pass.perVector);
  // Each vector's thresholds (a sector's lanes side by side, the second half repeating the
  // first) and room for a window's points of each of its oscillators.
  std::vector<double> vectorThresholds(pass.vectors.size() * kSectors * width);
  std::size_t room = 0;
  for (std::size_t g = 0; g < pass.groups(); ++g) {
    room += perVector * static_cast<std::size_t>(pass.windowSteps) *
            static_cast<std::size_t>(pass.subSteps(g));
  }
  std::vector<double> keptValues(2 * room);
  std::size_t at = 0;
  const auto setThresholds = [&](std::size_t g) {
    const auto real = static_cast<std::size_t>(pass.realLanes[g]);
    double* t = vectorThresholds.data() + g * kSectors * width;
    for (std::size_t l = 0; l < perVector; ++l) {
      const RotatedPeaks& r =
          peaks.rotated[static_cast<std::size_t>(pass.lanes[g * perVector + l])];
      for (int s = 0; s < kSectors; ++s) {
        // A padded lane repeats a real one: an infinite threshold keeps none of its points.
        const double value = l < real ? r.threshold[s] : __builtin_inf();
        t[static_cast<std::size_t>(s) * width + l] = value;
        t[static_cast<std::size_t>(s) * width + l + perVector] = value;
      }
    }
  };
  for (std::size_t g = 0; g < pass.groups(); ++g) {
    detail::HistoryVector& v = pass.vectors[g];
    v.sectorThresholds = vectorThresholds.data() + g * kSectors * width;
    v.keptStride =
        static_cast<std::size_t>(pass.windowSteps) * static_cast<std::size_t>(pass.subSteps(g));
    v.keptFirst = keptValues.data() + at;
    v.keptSecond = keptValues.data() + room + at;
    at += perVector * v.keptStride;
    setThresholds(g);
  }
  for (std::int32_t w = 0; w < windows; ++w) {
    pass.advance(w);
    for (std::size_t g = 0; g < pass.groups(); ++g) {
      detail::HistoryVector& v = pass.vectors[g];
      bool raised = false;
      for (std::size_t l = 0; l < perVector; ++l) {
        const std::int32_t n = v.keptCount[l];
        v.keptCount[l] = 0;
        if (n == 0 || l >= static_cast<std::size_t>(pass.realLanes[g])) continue;
        peaks.raiseKept(peaks.rotated[static_cast<std::size_t>(pass.lanes[g * perVector + l])],
                        v.keptFirst + l * v.keptStride, v.keptSecond + l * v.keptStride, n);
        raised = true;
      }
      if (raised) setThresholds(g);
    }
  }
}

// An unpaired pass: each window's points written, then tested and raised by chunks.
void gatherUnpaired(HistoryPass& pass, OrbitPeaks& peaks, std::int32_t windows) {
  const auto width = static_cast<std::size_t>(pass.width);
  double thresholds[kSectors * detail::kMaxHistoryWidth];
  std::int32_t counts[detail::kMaxHistoryWidth];
  for (std::int32_t w = 0; w < windows; ++w) {
    const std::int32_t steps = pass.advance(w);
    for (std::size_t g = 0; g < pass.groups(); ++g) {
      const std::int32_t nPoints = steps * pass.subSteps(g);
      const double* x1 = pass.vectors[2 * g].displacement;
      const double* x2 = pass.vectors[2 * g + 1].displacement;
      const auto real = static_cast<std::size_t>(pass.realLanes[g]);
      // A padded lane repeats a real one: an infinite threshold keeps none of its points.
      for (std::size_t l = 0; l < width; ++l) {
        const RotatedPeaks& r = peaks.rotated[static_cast<std::size_t>(pass.lanes[g * width + l])];
        for (int s = 0; s < kSectors; ++s) {
          thresholds[static_cast<std::size_t>(s) * width + l] =
              l < real ? r.threshold[s] : __builtin_inf();
        }
      }
      // First the points farthest along the axes and diagonals, which raise most of the peaks
      // the window's other points would, so that the test keeps fewer of those.
      if (nPoints >= kSeedsFrom) {
        std::int32_t at[detail::kFarthestDirections * detail::kMaxHistoryWidth];
        detail::farthestPoints(x1, x2, nPoints, at);
        for (std::size_t l = 0; l < real; ++l) {
          std::int32_t seeds[detail::kFarthestDirections];
          for (int d = 0; d < detail::kFarthestDirections; ++d) {
            seeds[d] = at[static_cast<std::size_t>(d) * width + l];
          }
          std::sort(seeds, seeds + detail::kFarthestDirections);
          const auto n = static_cast<std::size_t>(
              std::unique(seeds, seeds + detail::kFarthestDirections) - seeds);
          for (std::size_t i = 0; i < n; ++i) {
            const std::size_t point = static_cast<std::size_t>(seeds[i]) * width + l;
            peaks.batchFirst[i] = x1[point];
            peaks.batchSecond[i] = x2[point];
          }
          RotatedPeaks& r = peaks.rotated[static_cast<std::size_t>(pass.lanes[g * width + l])];
          peaks.raise(r, peaks.batchFirst.data(), peaks.batchSecond.data(),
                      static_cast<std::int32_t>(n));
          for (int s = 0; s < kSectors; ++s) {
            thresholds[static_cast<std::size_t>(s) * width + l] = r.threshold[s];
          }
        }
      }
      // The window by chunks: the points outside each lane's sectors, then their peaks, then
      // the lane's thresholds raised for the next chunk.
      for (std::int32_t begin = 0; begin < nPoints; begin += kChunk) {
        const std::int32_t end = nPoints - begin < kChunk ? nPoints : begin + kChunk;
        std::fill(counts, counts + width, 0);
        detail::pointsOutsideSectors(x1, x2, pass.width, begin, end, thresholds, peaks.kept.data(),
                                     kChunk, counts);
        for (std::size_t l = 0; l < real; ++l) {
          const auto n = static_cast<std::size_t>(counts[l]);
          if (n == 0) continue;
          const std::int32_t* points = peaks.kept.data() + l * kChunk;
          for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(points[i]) * width + l;
            peaks.batchFirst[i] = x1[at];
            peaks.batchSecond[i] = x2[at];
          }
          RotatedPeaks& r = peaks.rotated[static_cast<std::size_t>(pass.lanes[g * width + l])];
          peaks.raise(r, peaks.batchFirst.data(), peaks.batchSecond.data(),
                      static_cast<std::int32_t>(n));
          for (int s = 0; s < kSectors; ++s) {
            thresholds[static_cast<std::size_t>(s) * width + l] = r.threshold[s];
          }
        }
      }
    }
  }
}

}  // namespace

std::vector<std::vector<double>> rotatedDisplacementPeaks(
    const double* first,
    const double* second,
    std::int32_t nIntervals,
    double timeStep,
    std::span<const detail::Oscillator> oscillators,
    std::span<const std::int32_t> m,
    std::span<const detail::Direction> directions,
    std::size_t maxPoints) {
  const double* records[] = {first, second};
  // Paired, the sector test runs in the pass itself: no window of points is written.
  const bool fused = pairsRotatedRecords(m);
  HistoryPass pass = makeHistoryPass(records, nIntervals, timeStep, oscillators, m, maxPoints,
                                     !fused, false, false, fused);
  OrbitPeaks peaks(directions, oscillators.size(), static_cast<std::size_t>(pass.width));
  // The point at rest, (0, 0), never raises a peak: the windows start after it.
  const std::int32_t windows =
      nIntervals < 1 ? 0 : (nIntervals + pass.windowSteps - 1) / pass.windowSteps;
  if (fused) {
    gatherPaired(pass, peaks, windows);
  } else {
    gatherUnpaired(pass, peaks, windows);
  }
  return peaks.result();
}

}  // namespace structnum::detail
