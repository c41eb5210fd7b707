// The checked response histories: of one oscillator by the one-oscillator history kernel, of
// many by the history lanes window by window, each window's points handed out oscillator by
// oscillator; the checks of spectrum() first.
#include "structnum/histories.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"
#include "spectra/history_pass.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum {

using internal::fail;

ResponseHistory responseHistory(std::span<const double> record,
                                double timeStep,
                                double frequency,
                                double damping,
                                SubSteps rule) {
  const double f[] = {frequency};
  const double xi[] = {damping};
  const int m = internal::checkedSubSteps(record, timeStep, f, xi, rule)[0];
  ResponseHistory h;
  h.frequency = frequency;
  h.damping = damping;
  h.subSteps = m;
  h.step = (1.0 / static_cast<double>(m)) * timeStep;
  const std::size_t n = internal::historyLength(record.size(), m);
  h.displacement.resize(n);
  h.velocity.resize(n);
  h.acceleration.resize(n);
  detail::oscillatorHistory(record.data(), static_cast<std::int32_t>(record.size() - 1), timeStep,
                            m, detail::oscillatorAt(frequency, damping), h.displacement.data(),
                            h.velocity.data(), h.acceleration.data());
  return h;
}

struct HistoryStream::State {
  std::size_t nFrequencies = 0, nDampings = 0;
  std::vector<std::int32_t> subSteps;  // by frequency
  detail::HistoryPass pass;
  std::int32_t windows = 0, next = 0;
  // Each oscillator's (d F + j) group and lane in the pass.
  std::vector<std::size_t> group, lane;
  // The current block of each oscillator (d F + j), per quantity; none for a quantity not formed.
  std::vector<std::vector<double>> displacement, velocity, acceleration;
  std::vector<std::size_t> firstPoint;  // by frequency
};

HistoryStream::HistoryStream(std::span<const double> record,
                             double timeStep,
                             std::span<const double> frequencies,
                             std::span<const double> dampings,
                             SubSteps rule,
                             HistoryQuantities quantities,
                             std::size_t maxBlockPoints)
    : state_(std::make_unique<State>()) {
  internal::checkRecord(record, timeStep);
  internal::checkFrequenciesAndDampings(frequencies, dampings);
  if (!quantities.displacement && !quantities.velocity && !quantities.acceleration) {
    fail("no history quantity is asked for");
  }
  if (maxBlockPoints < 2) {
    fail("block size " + std::to_string(maxBlockPoints) + " must be at least 2 points");
  }
  State& s = *state_;
  s.nFrequencies = frequencies.size();
  s.nDampings = dampings.size();
  s.subSteps.resize(frequencies.size());
  const std::size_t steps = record.size() - 1;
  for (std::size_t j = 0; j < frequencies.size(); ++j) {
    s.subSteps[j] = subStepsFor(rule, frequencies[j], timeStep);
    if (steps > (internal::kMaxCount - 1) / static_cast<std::size_t>(s.subSteps[j])) {
      fail("a history of " + std::to_string(steps) + " steps of " + std::to_string(s.subSteps[j]) +
           " sub-steps has more than " + std::to_string(internal::kMaxCount) + " points");
    }
  }
  internal::checkOscillators(record, timeStep, frequencies, s.subSteps, dampings);

  std::vector<detail::Oscillator> oscillators;
  std::vector<std::int32_t> counts;
  for (const double xi : dampings) {
    for (std::size_t j = 0; j < frequencies.size(); ++j) {
      oscillators.push_back(detail::oscillatorAt(frequencies[j], xi));
      counts.push_back(s.subSteps[j]);
    }
  }
  const double* records[] = {record.data()};
  const auto nIntervals = static_cast<std::int32_t>(steps);
  // The first block holds the point at rest besides its window.
  s.pass = detail::makeHistoryPass(records, nIntervals, timeStep, oscillators, counts,
                                   maxBlockPoints - 1, quantities.displacement, quantities.velocity,
                                   quantities.acceleration);
  s.windows = (nIntervals + s.pass.windowSteps - 1) / s.pass.windowSteps;
  const auto width = static_cast<std::size_t>(s.pass.width);
  s.group.resize(oscillators.size());
  s.lane.resize(oscillators.size());
  for (std::size_t g = 0; g < s.pass.groups(); ++g) {
    for (std::size_t l = 0; l < static_cast<std::size_t>(s.pass.realLanes[g]); ++l) {
      const auto o = static_cast<std::size_t>(s.pass.lanes[g * width + l]);
      s.group[o] = g;
      s.lane[o] = l;
    }
  }
  if (quantities.displacement) s.displacement.resize(oscillators.size());
  if (quantities.velocity) s.velocity.resize(oscillators.size());
  if (quantities.acceleration) s.acceleration.resize(oscillators.size());
  s.firstPoint.assign(frequencies.size(), 0);
}

HistoryStream::HistoryStream(HistoryStream&&) noexcept = default;
HistoryStream& HistoryStream::operator=(HistoryStream&&) noexcept = default;
HistoryStream::~HistoryStream() = default;

bool HistoryStream::next() {
  State& s = *state_;
  if (s.next >= s.windows) {
    for (auto* quantity : {&s.displacement, &s.velocity, &s.acceleration}) {
      for (std::vector<double>& block : *quantity) block.clear();
    }
    return false;
  }
  const bool first = s.next == 0;
  const std::int32_t window = s.next++;
  const std::int32_t steps = s.pass.advance(window);
  const auto width = static_cast<std::size_t>(s.pass.width);
  for (std::size_t j = 0; j < s.nFrequencies; ++j) {
    s.firstPoint[j] = first ? 0
                            : static_cast<std::size_t>(window) *
                                      static_cast<std::size_t>(s.pass.windowSteps) *
                                      static_cast<std::size_t>(s.subSteps[j]) +
                                  1;
  }
  const std::size_t nOscillators = s.group.size();
  std::vector<std::vector<double>>* blocks[] = {&s.displacement, &s.velocity, &s.acceleration};
  for (std::size_t q = 0; q < 3; ++q) {
    if (blocks[q]->empty()) continue;
    for (std::size_t o = 0; o < nOscillators; ++o) {
      const detail::HistoryVector& v = s.pass.vectors[s.group[o]];
      const double* from = (q == 0 ? v.displacement : (q == 1 ? v.velocity : v.acceleration));
      const std::size_t n = static_cast<std::size_t>(steps) * static_cast<std::size_t>(v.subSteps);
      std::vector<double>& block = (*blocks[q])[o];
      block.clear();
      if (first) block.push_back(0.0);
      for (std::size_t t = 0; t < n; ++t) block.push_back(from[t * width + s.lane[o]]);
    }
  }
  return true;
}

std::size_t HistoryStream::frequencyCount() const noexcept { return state_->nFrequencies; }
std::size_t HistoryStream::dampingCount() const noexcept { return state_->nDampings; }
int HistoryStream::subSteps(std::size_t frequency) const noexcept {
  return state_->subSteps[frequency];
}
std::size_t HistoryStream::firstPoint(std::size_t frequency) const noexcept {
  return state_->firstPoint[frequency];
}

namespace {

std::span<const double> blockOf(const std::vector<std::vector<double>>& blocks,
                                std::size_t o) noexcept {
  if (blocks.empty()) return {};
  return blocks[o];
}

}  // namespace

std::span<const double> HistoryStream::displacement(std::size_t frequency,
                                                    std::size_t damping) const noexcept {
  return blockOf(state_->displacement, damping * state_->nFrequencies + frequency);
}
std::span<const double> HistoryStream::velocity(std::size_t frequency,
                                                std::size_t damping) const noexcept {
  return blockOf(state_->velocity, damping * state_->nFrequencies + frequency);
}
std::span<const double> HistoryStream::acceleration(std::size_t frequency,
                                                    std::size_t damping) const noexcept {
  return blockOf(state_->acceleration, damping * state_->nFrequencies + frequency);
}

std::vector<ResponseHistory> responseHistories(std::span<const double> record,
                                               double timeStep,
                                               std::span<const double> frequencies,
                                               std::span<const double> dampings,
                                               SubSteps rule,
                                               HistoryQuantities quantities) {
  HistoryStream stream(record, timeStep, frequencies, dampings, rule, quantities, 4096);
  std::vector<ResponseHistory> result;
  for (const double xi : dampings) {
    for (std::size_t j = 0; j < frequencies.size(); ++j) {
      ResponseHistory h;
      h.frequency = frequencies[j];
      h.damping = xi;
      h.subSteps = stream.subSteps(j);
      h.step = (1.0 / static_cast<double>(h.subSteps)) * timeStep;
      const std::size_t n = (record.size() - 1) * static_cast<std::size_t>(h.subSteps) + 1;
      if (quantities.displacement) h.displacement.reserve(n);
      if (quantities.velocity) h.velocity.reserve(n);
      if (quantities.acceleration) h.acceleration.reserve(n);
      result.push_back(std::move(h));
    }
  }
  while (stream.next()) {
    for (std::size_t d = 0; d < dampings.size(); ++d) {
      for (std::size_t j = 0; j < frequencies.size(); ++j) {
        ResponseHistory& h = result[d * frequencies.size() + j];
        const auto x = stream.displacement(j, d), v = stream.velocity(j, d),
                   a = stream.acceleration(j, d);
        h.displacement.insert(h.displacement.end(), x.begin(), x.end());
        h.velocity.insert(h.velocity.end(), v.begin(), v.end());
        h.acceleration.insert(h.acceleration.end(), a.begin(), a.end());
      }
    }
  }
  return result;
}

}  // namespace structnum
