// The batch form of the spectrum: its numbers are those of one record at a time whatever the
// number of threads, in the order of the inputs, and its checks name the record at fault before
// any oscillator starts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"

namespace {

using structnum::RecordView;
using structnum::Spectrum;
using structnum::SubSteps;
using V = std::vector<double>;

V randomRecord(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> dist(0.0, 1.0);
  V a(n);
  for (double& x : a) x = dist(gen);
  return a;
}

// Bit patterns, so that a NaN or a signed zero would show as a difference too.
std::vector<std::uint64_t> bits(const Spectrum& s) {
  std::vector<std::uint64_t> b;
  for (const double f : s.frequencies) b.push_back(std::bit_cast<std::uint64_t>(f));
  for (const auto& c : s.curves) {
    b.push_back(std::bit_cast<std::uint64_t>(c.damping));
    for (const auto q : structnum::kQuantities) {
      for (const double v : c[q]) b.push_back(std::bit_cast<std::uint64_t>(v));
    }
  }
  return b;
}

// Records of awkward lengths and of different steps, so that the automatic rule gives each its
// own sub-step counts; 0.0045 Hz to 90 Hz (the longest period within 1e5 steps of the finest
// record) with near-duplicates and an unsorted tail.
struct Batch {
  std::vector<V> samples;
  std::vector<RecordView> views;
  V frequencies;
};

Batch makeBatch() {
  Batch b;
  const std::size_t lengths[] = {2, 3, 301, 1000, 17, 640, 2, 999, 450, 81, 1200};
  const double steps[] = {0.01, 0.005, 0.02, 0.01, 0.04, 0.0025, 0.01, 0.02, 0.005, 0.01, 0.015};
  for (std::size_t k = 0; k < std::size(lengths); ++k) {
    b.samples.push_back(randomRecord(lengths[k], static_cast<unsigned>(k + 1)));
  }
  for (std::size_t k = 0; k < b.samples.size(); ++k) b.views.push_back({b.samples[k], steps[k]});
  for (int j = 0; j < 37; ++j) b.frequencies.push_back(0.0045 * std::pow(2e4, j / 36.0));
  b.frequencies.insert(b.frequencies.end(), {7.0, 7.0, 0.5, 33.0, 4.5e-3});
  return b;
}

class BatchSpectra : public ::testing::TestWithParam<SubSteps> {};

TEST_P(BatchSpectra, EveryThreadCountGivesTheOneRecordSpectraInInputOrder) {
  const Batch b = makeBatch();
  const V dampings = {0.0, 0.05, 0.2, 0.02, 0.9};
  const SubSteps rule = GetParam();
  const std::vector<Spectrum> one = structnum::spectra(b.views, b.frequencies, dampings, rule, 1);
  ASSERT_EQ(one.size(), b.views.size());
  for (std::size_t k = 0; k < b.views.size(); ++k) {
    const Spectrum alone =
        structnum::spectrum(b.views[k].samples, b.views[k].timeStep, b.frequencies, dampings, rule);
    EXPECT_EQ(bits(one[k]), bits(alone)) << "record " << k;
  }
  for (const unsigned jobs : {2u, 3u, 8u}) {
    const std::vector<Spectrum> many =
        structnum::spectra(b.views, b.frequencies, dampings, rule, jobs);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t k = 0; k < one.size(); ++k) {
      EXPECT_EQ(bits(many[k]), bits(one[k])) << jobs << " jobs, record " << k;
    }
  }
  // One record with many dampings: its oscillators are split over the threads.
  const std::vector<RecordView> single = {b.views[3]};
  const V manyDampings = {0.0, 0.01, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5};
  const Spectrum alone =
      structnum::spectrum(single[0].samples, single[0].timeStep, b.frequencies, manyDampings, rule);
  for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
    const auto s = structnum::spectra(single, b.frequencies, manyDampings, rule, jobs);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(bits(s[0]), bits(alone)) << jobs << " jobs";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Api, BatchSpectra, ::testing::Values(SubSteps::one, SubSteps::automatic), [](const auto& p) {
      return std::string(p.param == SubSteps::one ? "OneSubStep" : "AutomaticSubSteps");
    });

TEST(BatchSpectra, LanesAcrossDampingsAndSubStepsEqualOneOscillatorAtATime) {
  // A spectrum of one frequency and one damping runs the oscillator by itself; the full spectrum
  // shares lanes across frequencies, dampings and sub-step counts (1 to 15 here) and must agree.
  const V record = randomRecord(700, 11);
  V freqs;
  for (int j = 0; j < 23; ++j) freqs.push_back(0.2 * std::pow(400.0, j / 22.0));
  const V dampings = {0.05, 0.0, 0.3};
  const Spectrum all = structnum::spectrum(record, 0.02, freqs, dampings, SubSteps::automatic);
  EXPECT_EQ(structnum::subStepsFor(SubSteps::automatic, freqs.back(), 0.02), 16);
  for (std::size_t c = 0; c < dampings.size(); ++c) {
    for (std::size_t j = 0; j < freqs.size(); ++j) {
      const Spectrum one =
          structnum::spectrum(record, 0.02, V{freqs[j]}, V{dampings[c]}, SubSteps::automatic);
      for (const auto q : structnum::kQuantities) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(all.curves[c][q][j]),
                  std::bit_cast<std::uint64_t>(one.curves[0][q][0]))
            << structnum::name(q) << " at " << freqs[j] << " Hz, damping " << dampings[c];
      }
    }
  }
}

TEST(BatchSpectra, ChecksNameTheRecordBeforeAnyWork) {
  const V good = randomRecord(50, 1), oneSample = {0.5}, withNaN = {0.0, std::nan(""), 1.0};
  const V freqs = {1.0, 5.0}, damp = {0.05};
  int calls = 0;
  const structnum::BatchProgress count = [&](std::size_t, std::size_t) { ++calls; };
  const std::vector<RecordView> records = {
      {good, 0.01}, {good, 0.01}, {oneSample, 0.01}, {good, 0.01}, {withNaN, 0.01}};
  try {
    structnum::spectra(records, freqs, damp, SubSteps::one, 4, count);
    FAIL() << "no exception";
  } catch (const structnum::BatchError& e) {
    EXPECT_EQ(e.index(), 2u);
    EXPECT_EQ(e.reason(), "the record has 1 sample; at least 2 are needed");
    EXPECT_EQ(std::string(e.what()), "record 3: the record has 1 sample; at least 2 are needed");
  }
  EXPECT_EQ(calls, 0);
  const auto message = [&](const std::vector<RecordView>& r, const V& f, const V& d, SubSteps rule,
                           unsigned jobs) -> std::string {
    try {
      structnum::spectra(r, f, d, rule, jobs);
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "no exception";
  };
  EXPECT_EQ(message({records[0], records[4]}, freqs, damp, SubSteps::one, 2),
            "record 2: record sample nan at position 2 is not finite");
  EXPECT_EQ(message({records[0], {good, -0.01}}, freqs, damp, SubSteps::one, 2),
            "record 2: time step -0.01 must be positive");
  // The sub-step count depends on the record's step.
  EXPECT_EQ(message({records[0], {good, 1e9}}, freqs, damp, SubSteps::automatic, 2),
            "record 2: frequency 1 at a time step of 1e+09 s needs 1e+10 sub-steps per step, "
            "more than 2147483647");
  // What all records share is not any one record's fault.
  EXPECT_EQ(message(records, freqs, V{0.05, 1.0}, SubSteps::one, 2), "damping 1 is outside [0, 1)");
  EXPECT_EQ(message(records, V{1.0, 0.0}, damp, SubSteps::one, 2),
            "frequency 0 at position 2 must be positive");
  EXPECT_EQ(message({records[0]}, freqs, damp, SubSteps::one, 0), "jobs 0 must be at least 1");
  EXPECT_TRUE(structnum::spectra({}, freqs, damp).empty());
}

TEST(BatchSpectra, ProgressCountsRecordsAndItsExceptionStopsTheBatch) {
  std::vector<V> samples;
  std::vector<RecordView> records;
  for (unsigned k = 0; k < 12; ++k) samples.push_back(randomRecord(200 + 10 * k, k));
  for (const V& s : samples) records.push_back({s, 0.01});
  const V freqs = {0.5, 1.0, 2.0, 4.0, 8.0}, damp = {0.02, 0.05};
  std::vector<std::size_t> seen;
  structnum::spectra(records, freqs, damp, SubSteps::automatic, 5,
                     [&](std::size_t done, std::size_t total) {
                       EXPECT_EQ(total, 12u);
                       seen.push_back(done);
                     });
  std::vector<std::size_t> expected;
  for (std::size_t k = 1; k <= 12; ++k) expected.push_back(k);
  EXPECT_EQ(seen, expected);

  struct Cancelled {};
  for (const unsigned jobs : {1u, 3u}) {
    int calls = 0;
    EXPECT_THROW(structnum::spectra(records, freqs, damp, SubSteps::one, jobs,
                                    [&](std::size_t done, std::size_t) {
                                      ++calls;
                                      if (done == 2) throw Cancelled{};
                                    }),
                 Cancelled);
    EXPECT_EQ(calls, 2) << jobs << " jobs: no report after the one that threw";
  }
}

}  // namespace
