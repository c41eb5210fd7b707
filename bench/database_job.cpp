// The database job, run rather than extrapolated: the spectra of `components` generated records
// (time steps of 0.005, 0.01 or 0.02 s and durations of 20 to 100 s drawn from a fixed seed, as
// BM_Database draws them), at the 111 standard periods and 11 dampings from 0.5 % to 30 %, with
// automatic sub-steps, on all the threads of defaultJobs(), in batches of at most 4,000 records
// (the records and spectra of a whole 64,000-component job would hold 7 GB). The first batch is
// also run on one thread, in turn with the all-thread run, for the per-core efficiency. Prints one
// line of JSON:
//   database_job [COMPONENTS] [ROUNDS]   (64000 and 1 by default)
// with the components, their mean samples, the threads, the all-thread wall time of the whole job
// (the batches' sum, generating the records excluded), records per second, the one-thread time of
// the first batch and the efficiency: the all-thread rate over the threads times the one-thread
// rate, both over the first batch and the median over the rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "structnum/spectra.hpp"

namespace {

constexpr std::size_t kBatch = 4000;

struct Batch {
  std::vector<std::vector<double>> samples;
  std::vector<structnum::RecordView> records;
  double sampleCount = 0.0;
};

// Records first .. first + count - 1 of the job: record k has its own step, duration and noise.
Batch makeBatch(std::size_t first, std::size_t count) {
  Batch b;
  constexpr double kSteps[] = {0.005, 0.01, 0.02};
  std::vector<double> steps;
  for (std::size_t k = first; k < first + count; ++k) {
    std::mt19937 gen(static_cast<unsigned>(20240611 + k));
    const double step = kSteps[gen() % 3];
    const double duration = 20.0 + 80.0 * (static_cast<double>(gen()) / 4294967296.0);
    const auto n = static_cast<std::size_t>(duration / step) + 1;
    std::normal_distribution<double> dist(0.0, 0.1);
    std::vector<double> a(n);
    for (double& x : a) x = dist(gen);
    b.samples.push_back(std::move(a));
    steps.push_back(step);
    b.sampleCount += static_cast<double>(n);
  }
  for (std::size_t k = 0; k < count; ++k) b.records.push_back({b.samples[k], steps[k]});
  return b;
}

double secondsOf(const Batch& b,
                 const std::vector<double>& freqs,
                 const std::vector<double>& dampings,
                 unsigned threads) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<structnum::Spectrum> s =
      structnum::spectra(b.records, freqs, dampings, structnum::SubSteps::automatic, threads);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (s.size() != b.records.size()) std::abort();
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t components = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 1;
  std::vector<double> freqs;
  for (const double period : structnum::kStandardPeriods) freqs.push_back(1.0 / period);
  const std::vector<double> dampings = {0.005, 0.01, 0.02, 0.03, 0.05, 0.07,
                                        0.1,   0.15, 0.2,  0.25, 0.3};
  const unsigned threads = structnum::defaultJobs();
  std::vector<double> jobTimes, firstAll, firstOne;
  double samples = 0.0;
  for (int r = 0; r < rounds; ++r) {
    double job = 0.0;
    samples = 0.0;
    for (std::size_t first = 0; first < components; first += kBatch) {
      const Batch b = makeBatch(first, std::min(kBatch, components - first));
      samples += b.sampleCount;
      const double all = secondsOf(b, freqs, dampings, threads);
      job += all;
      if (first == 0) {
        firstAll.push_back(all);
        firstOne.push_back(secondsOf(b, freqs, dampings, 1));
      }
    }
    jobTimes.push_back(job);
  }
  const double firstCount = static_cast<double>(std::min(kBatch, components));
  const double job = median(jobTimes), one = median(firstOne), all = median(firstAll);
  std::printf(
      "{\"components\": %zu, \"mean_samples\": %.0f, \"threads\": %u, \"rounds\": %d, "
      "\"wall_s\": %.3f, \"records_per_s\": %.1f, \"first_batch\": %.0f, "
      "\"first_batch_one_thread_s\": %.3f, \"first_batch_all_threads_s\": %.3f, "
      "\"one_thread_records_per_s\": %.1f, \"efficiency\": %.3f}\n",
      components, samples / static_cast<double>(components), threads, rounds, job,
      static_cast<double>(components) / job, firstCount, one, all, firstCount / one,
      (firstCount / all) / (threads * (firstCount / one)));
  return 0;
}
