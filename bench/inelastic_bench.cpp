// Constant-ductility spectra of the standard case: the 111 standard periods, 5 % damping, target
// ductilities 1.5, 2, 4 and 8, over a real record (RSN8883 360, 16,396 samples at 0.005 s, from
// ../shared/data/records; the benchmarks are skipped where it is absent). `per_trial_step` is
// the time per oscillator step (one record step of one system) per strength trial, the trials
// counted by the search itself (each period's elastic response counted as one more).
//   BM_Search:   the kernels on the calling thread, period after period (exact, newmark), the
//                exact trials from the elastic system's trace as the C++ API runs them.
//   BM_Spectrum: the C++ API's constantDuctilitySpectrum on 1 thread and on defaultJobs(),
//                wall-clock time.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/constants.hpp"
#include "inelastic/inelastic_kernels.hpp"
#include "structnum/inelastic.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace {

constexpr std::array<double, 4> kTargets = {1.5, 2.0, 4.0, 8.0};
constexpr double kDamping = 0.05;

const structnum::Record* standardRecord() {
  static const structnum::Record* record = [] {
    const std::filesystem::path path =
        std::filesystem::path(STRUCTNUM_RECORDS_DIR) / "RSN8883_14383980_13849360.AT2";
    if (!std::filesystem::exists(path)) return static_cast<structnum::Record*>(nullptr);
    return new structnum::Record(structnum::readRecord(path));
  }();
  return record;
}

structnum::detail::InelasticMethod methodOf(std::int64_t arg) {
  return arg == 0 ? structnum::detail::InelasticMethod::exact
                  : structnum::detail::InelasticMethod::newmark;
}

// The strength trials of the whole spectrum, each period's elastic response included.
std::int64_t searchAll(const structnum::Record& r, structnum::detail::InelasticMethod method) {
  namespace d = structnum::detail;
  std::int64_t trials = 0;
  std::array<d::StrengthResult, kTargets.size()> results{};
  const auto n = static_cast<std::int32_t>(r.samples.size());
  std::vector<double> trace(method == structnum::detail::InelasticMethod::exact
                                ? d::kTraceColumns * r.samples.size()
                                : 0);
  for (const double period : structnum::kStandardPeriods) {
    const d::BilinearSystem s{(2.0 * d::pi()) / period, kDamping, 0.0,
                              std::numeric_limits<double>::infinity()};
    const double peak =
        d::bilinearResponse(r.samples.data(), n, r.timeStep, s, method, 1, false).peakDisplacement;
    trials += 1 + d::constantDuctility(r.samples.data(), n, r.timeStep, s, method, 1, peak,
                                       kTargets.data(), static_cast<std::int32_t>(kTargets.size()),
                                       results.data(), trace.empty() ? nullptr : trace.data());
    benchmark::DoNotOptimize(results);
  }
  return trials;
}

void countTrials(benchmark::State& state, const structnum::Record& r, std::int64_t trials) {
  state.counters["trials"] = static_cast<double>(trials);
  state.counters["per_trial_step"] =
      benchmark::Counter(static_cast<double>(trials) * static_cast<double>(r.samples.size() - 1) *
                             static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Search(benchmark::State& state) {
  const structnum::Record* r = standardRecord();
  if (!r) {
    state.SkipWithError("../shared/data/records/RSN8883_14383980_13849360.AT2 is absent");
    return;
  }
  const auto method = methodOf(state.range(0));
  std::int64_t trials = 0;
  for (auto _ : state) trials = searchAll(*r, method);
  state.SetLabel(state.range(0) == 0 ? "exact" : "newmark");
  countTrials(state, *r, trials);
}
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void BM_Spectrum(benchmark::State& state) {
  const structnum::Record* r = standardRecord();
  if (!r) {
    state.SkipWithError("../shared/data/records/RSN8883_14383980_13849360.AT2 is absent");
    return;
  }
  const auto jobs = state.range(1) == 0 ? structnum::defaultJobs() : 1U;
  structnum::InelasticOptions options;
  options.integrator = state.range(0) == 0 ? structnum::InelasticIntegrator::exact
                                           : structnum::InelasticIntegrator::newmark;
  const std::int64_t trials = searchAll(*r, methodOf(state.range(0)));
  const std::array<double, 1> dampings = {kDamping};
  for (auto _ : state) {
    benchmark::DoNotOptimize(structnum::constantDuctilitySpectrum(
        r->samples, r->timeStep, r->unit.value_or(structnum::AccelerationUnit::g),
        structnum::kStandardPeriods, dampings, kTargets, options, jobs));
  }
  state.SetLabel(std::string(state.range(0) == 0 ? "exact" : "newmark") + ", " +
                 std::to_string(jobs) + " thread" + (jobs == 1 ? "" : "s"));
  countTrials(state, *r, trials);
}
BENCHMARK(BM_Spectrum)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
