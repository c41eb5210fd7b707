// Oscillators advanced together in SIMD lanes against scalarPeaks, one oscillator at a time: the
// peaks must agree bit for bit on every lane path, for lane counts that leave partial blocks and
// partly filled vectors, for mixed dampings and sub-step counts, and for records with NaN and Inf.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/constants.hpp"
#include "spectra/lanes.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace sn = structnum::detail;

namespace {

const double kPi = std::atan(1.0) * 4.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The oscillator SPECFR builds for frequency f (cycles per time unit) and damping xi.
sn::Oscillator oscillator(double f, double xi) {
  const double omega = (2.0 * kPi) * f;
  const double omega2 = omega * omega;
  return {omega, omega2, omega2 * omega, omega * std::sqrt(1.0 - xi * xi), xi};
}

sn::Peaks reference(const std::vector<double>& record,
                    const sn::Oscillator& o,
                    double dt,
                    int32_t subSteps) {
  return sn::scalarPeaks(record.data(), static_cast<int32_t>(record.size()) - 1, o.omega, o.omega2,
                         o.omega3, o.omegaD, o.damping, dt, subSteps);
}

// Bit patterns, so that a NaN or a signed zero would show as a difference too.
void expectSameBits(const sn::Peaks& got, const sn::Peaks& want, std::size_t lane) {
  EXPECT_EQ(std::bit_cast<uint64_t>(got.maxDisplacement),
            std::bit_cast<uint64_t>(want.maxDisplacement))
      << "lane " << lane << ": " << got.maxDisplacement << " vs " << want.maxDisplacement;
  EXPECT_EQ(std::bit_cast<uint64_t>(got.maxVelocity), std::bit_cast<uint64_t>(want.maxVelocity))
      << "lane " << lane << ": " << got.maxVelocity << " vs " << want.maxVelocity;
  EXPECT_EQ(std::bit_cast<uint64_t>(got.maxAcceleration),
            std::bit_cast<uint64_t>(want.maxAcceleration))
      << "lane " << lane << ": " << got.maxAcceleration << " vs " << want.maxAcceleration;
}

enum class Record { kRandom, kWithNaN, kWithInf, kHuge, kTiny };
// kMixed: 1 to 4 at random. kSpread: two thirds 1, the others 2 to 12 in turn, a few of each
// (one damping's standard periods look so). kPerCount: one oscillator of each count from 2 to 12,
// one without sub-steps and the rest 1, so that a vector of one count is mostly padding on every
// path of two lanes or more. kLogPeriods: ceil(10 dt / T) at dt = 0.01 for periods T log-spaced
// from 0.01 to 20 (10 down to 1).
enum class SubSteps { kOne, kThree, kMixed, kSpread, kPerCount, kLogPeriods };

struct LaneCase {
  const char* name;
  int frequencies;
  int samples;
  Record record;
  SubSteps subSteps;
};

std::vector<double> makeRecord(const LaneCase& c, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> dist(0.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(c.samples));
  for (double& x : a) x = dist(gen);
  const std::size_t n = a.size();
  switch (c.record) {
    case Record::kRandom:
      break;
    case Record::kWithNaN:
      a[n / 3] = kNaN;
      break;  // every lane turns NaN from there on
    case Record::kWithInf:
      a[n / 2] = kInf;
      a[n / 2 + 1] = -kInf;
      break;
    case Record::kHuge:  // the response overflows to Inf and then to NaN part-way
      for (std::size_t i = n / 2; i < n; ++i) a[i] *= 1e300;
      break;
    case Record::kTiny:  // subnormal ground motion and response
      for (double& x : a) x *= 1e-310;
      break;
  }
  return a;
}

// Log-uniform frequencies from 0.05 to 100 cycles per unit and dampings from a mixed list
// (0 and 0.9 included), shuffled per lane.
std::vector<sn::Oscillator> makeOscillators(int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> logF(std::log(0.05), std::log(100.0));
  const double dampings[] = {0.0, 0.02, 0.05, 0.1, 0.3, 0.9};
  std::uniform_int_distribution<int> pick(0, 5);
  std::vector<sn::Oscillator> o;
  for (int j = 0; j < count; ++j) o.push_back(oscillator(std::exp(logF(gen)), dampings[pick(gen)]));
  return o;
}

std::vector<int32_t> makeSubSteps(const LaneCase& c, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int32_t> m(1, 4);
  std::vector<int32_t> s(static_cast<std::size_t>(c.frequencies));
  for (std::size_t j = 0; j < s.size(); ++j) {
    const auto k = static_cast<int32_t>(j);
    switch (c.subSteps) {
      case SubSteps::kOne:
        s[j] = 1;
        break;
      case SubSteps::kThree:
        s[j] = 3;
        break;
      case SubSteps::kMixed:
        s[j] = m(gen);
        break;
      case SubSteps::kSpread:
        s[j] = k % 3 != 0 ? 1 : 2 + (k / 3) % 11;
        break;
      case SubSteps::kPerCount:
        s[j] = k < 11 ? 2 + k : k == 11 ? 0 : 1;
        break;
      case SubSteps::kLogPeriods: {
        const double period =
            0.01 * std::pow(2000.0, static_cast<double>(j) / static_cast<double>(s.size() - 1));
        s[j] = static_cast<int32_t>(std::ceil(0.1 / period));
        break;
      }
    }
  }
  return s;
}

const LaneCase kCases[] = {
    {"OneFrequency", 1, 3000, Record::kRandom, SubSteps::kOne},
    {"ThreeFrequencies", 3, 3000, Record::kRandom, SubSteps::kOne},
    {"FiveFrequencies", 5, 3000, Record::kRandom, SubSteps::kOne},
    {"SeventeenFrequencies", 17, 3000, Record::kRandom, SubSteps::kOne},
    {"HundredFrequencies", 100, 3000, Record::kRandom, SubSteps::kOne},
    {"OneSample", 17, 1, Record::kRandom, SubSteps::kOne},
    {"TwoSamples", 17, 2, Record::kRandom, SubSteps::kOne},
    {"TwoSamplesSubSteps", 5, 2, Record::kRandom, SubSteps::kThree},
    {"ThreeSubSteps", 17, 700, Record::kRandom, SubSteps::kThree},
    {"MixedSubSteps", 100, 700, Record::kRandom, SubSteps::kMixed},
    {"MixedSubStepsFewLanes", 5, 300, Record::kRandom, SubSteps::kMixed},
    {"MixedSubStepsTwoSamples", 37, 2, Record::kRandom, SubSteps::kMixed},
    {"MixedSubStepsOneSample", 37, 1, Record::kRandom, SubSteps::kMixed},
    {"NaNInRecord", 17, 500, Record::kWithNaN, SubSteps::kOne},
    {"InfInRecord", 17, 500, Record::kWithInf, SubSteps::kMixed},
    {"SpreadSubSteps", 111, 997, Record::kRandom, SubSteps::kSpread},
    {"SpreadSubStepsNaN", 40, 500, Record::kWithNaN, SubSteps::kSpread},
    {"OneOscillatorPerCount", 13, 401, Record::kRandom, SubSteps::kPerCount},
    {"LogSpacedPeriods", 100, 4000, Record::kRandom, SubSteps::kLogPeriods},
    {"OneOscillatorPerCountInf", 13, 300, Record::kWithInf, SubSteps::kPerCount},
    {"OneOscillatorPerCountSubnormal", 13, 200, Record::kTiny, SubSteps::kPerCount},
    {"OneOscillatorPerCountThreeSamples", 13, 3, Record::kRandom, SubSteps::kPerCount},
    {"OverflowingResponse", 17, 500, Record::kHuge, SubSteps::kOne},
    {"SubnormalRecord", 17, 500, Record::kTiny, SubSteps::kThree},
};

const sn::LanePath kPaths[] = {sn::LanePath::kBest, sn::LanePath::kAvx512, sn::LanePath::kAvx2,
                               sn::LanePath::kTwoLanes, sn::LanePath::kPortable};

std::string pathName(sn::LanePath p) {
  switch (p) {
    case sn::LanePath::kAvx512:
      return "Avx512";
    case sn::LanePath::kAvx2:
      return "Avx2";
    case sn::LanePath::kTwoLanes:
      return "TwoLanes";
    case sn::LanePath::kPortable:
      return "Portable";
    default:
      return "Best";
  }
}

// Why `path` does not run here, for the message of a skipped test.
std::string absence(sn::LanePath p) {
  if (p == sn::LanePath::kAvx512 && STRUCTNUM_AVX512_LANES == 0) {
    return "Avx512 is not built for this target (64-bit x86 outside Windows only)";
  }
  return pathName(p) + " is not available here (the processor or its operating system lacks it)";
}

void PrintTo(const LaneCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

namespace structnum::detail {
void PrintTo(LanePath p, std::ostream* os) { *os << pathName(p); }
}  // namespace structnum::detail

namespace {

class Lanes : public ::testing::TestWithParam<std::tuple<sn::LanePath, LaneCase>> {
 protected:
  void SetUp() override {
    if (!sn::lanePathAvailable(std::get<0>(GetParam()))) {
      GTEST_SKIP() << absence(std::get<0>(GetParam()));
    }
  }
};

}  // namespace

TEST_P(Lanes, PeaksEqualTheScalarReferenceBitForBit) {
  const auto& [path, c] = GetParam();
  const sn::ScopedLanePath forced(path);
  ASSERT_TRUE(path == sn::LanePath::kBest || sn::activeLanePath() == path);
  const std::vector<double> record = makeRecord(c, 17);
  const std::vector<sn::Oscillator> osc = makeOscillators(c.frequencies, 29);
  const std::vector<int32_t> subSteps = makeSubSteps(c, 31);
  const double dt = 0.01;
  const int32_t n = static_cast<int32_t>(record.size()) - 1;
  // Entries nobody should write stay NaN; the kernel must overwrite every peak it owns.
  std::vector<sn::Peaks> peaks(osc.size(), sn::Peaks{kNaN, kNaN, kNaN});
  const bool mixed = c.subSteps != SubSteps::kOne && c.subSteps != SubSteps::kThree;
  if (mixed) {
    std::vector<int32_t> order(osc.size());
    sn::groupBySubSteps(subSteps.data(), c.frequencies, order.data());
    sn::oscillatorPeaksBySubSteps(record.data(), n, dt, subSteps.data(), osc.data(), order.data(),
                                  c.frequencies, peaks.data());
  } else {
    sn::oscillatorPeaks(record.data(), n, dt, subSteps[0], osc.data(), nullptr, c.frequencies,
                        peaks.data());
  }
  for (std::size_t k = 0; k < osc.size(); ++k) {
    expectSameBits(peaks[k], reference(record, osc[k], dt, subSteps[k]), k);
  }
  if (mixed) return;
  // Tracking the displacement peak alone leaves it as it was.
  std::vector<sn::Peaks> displacement(osc.size(), sn::Peaks{kNaN, kNaN, kNaN});
  sn::oscillatorPeaks(record.data(), n, dt, subSteps[0], osc.data(), nullptr, c.frequencies,
                      displacement.data(), sn::PeakSet::kDisplacement);
  for (std::size_t k = 0; k < osc.size(); ++k) {
    EXPECT_EQ(std::bit_cast<uint64_t>(displacement[k].maxDisplacement),
              std::bit_cast<uint64_t>(peaks[k].maxDisplacement))
        << "lane " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Oscillator,
                         Lanes,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& p) {
                           return pathName(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

TEST(Lanes, PickedLanesGoToTheirOwnPeaks) {
  // Lanes name oscillators by index; the others' peaks stay untouched.
  std::mt19937 gen(5);
  std::normal_distribution<double> dist(0.0, 1.0);
  std::vector<double> record(400);
  for (double& x : record) x = dist(gen);
  const std::vector<sn::Oscillator> osc = makeOscillators(12, 3);
  const int32_t lanes[] = {11, 0, 7, 3, 5, 9, 1};
  std::vector<sn::Peaks> peaks(osc.size(), sn::Peaks{kNaN, kNaN, kNaN});
  sn::oscillatorPeaks(record.data(), 399, 0.02, 2, osc.data(), lanes, 7, peaks.data());
  for (std::size_t k = 0; k < osc.size(); ++k) {
    const bool picked =
        std::find(std::begin(lanes), std::end(lanes), static_cast<int32_t>(k)) != std::end(lanes);
    if (picked) {
      expectSameBits(peaks[k], reference(record, osc[k], 0.02, 2), k);
    } else {
      EXPECT_TRUE(std::isnan(peaks[k].maxDisplacement)) << k;
    }
  }
}

TEST(Lanes, NoSubStepsGiveZeroPeaksWithoutReadingTheRecord) {
  const std::vector<sn::Oscillator> osc = makeOscillators(9, 4);
  std::vector<sn::Peaks> peaks(osc.size(), sn::Peaks{kNaN, kNaN, kNaN});
  sn::oscillatorPeaks(nullptr, 100, 0.01, 0, osc.data(), nullptr, 9, peaks.data());
  for (const sn::Peaks& p : peaks)
    EXPECT_EQ(p.maxDisplacement + p.maxVelocity + p.maxAcceleration, 0.0);
}

TEST(Lanes, GroupingBySubStepsIsStable) {
  const int32_t subSteps[] = {3, 1, 2, 1, 3, 2, 1};
  int32_t order[7];
  sn::groupBySubSteps(subSteps, 7, order);
  EXPECT_EQ(std::vector<int32_t>(order, order + 7), (std::vector<int32_t>{1, 3, 6, 2, 5, 0, 4}));
}

TEST(Lanes, SlicesOfAPassAreRunsOfWholeBlocks) {
  // On AVX2, 100 oscillators are 25 vectors of 4 in blocks of 7, 6, 6 and 6 vectors.
  if (sn::lanePathAvailable(sn::LanePath::kAvx2)) {
    const sn::ScopedLanePath forced(sn::LanePath::kAvx2);
    EXPECT_EQ(sn::laneBlockCount(100), 4);
    std::vector<int32_t> starts;
    for (int32_t s = 0; s <= 4; ++s) starts.push_back(sn::laneSliceStart(100, 4, s));
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 28, 52, 76, 100}));
    EXPECT_EQ(sn::laneSliceStart(100, 2, 1), 52);
  }
  // On every path, a slice boundary falls only on a block boundary of the path's blocks, and each
  // slice run alone gives the whole pass's peaks.
  std::mt19937 gen(8);
  std::normal_distribution<double> dist(0.0, 1.0);
  std::vector<double> record(300);
  for (double& x : record) x = dist(gen);
  const std::vector<sn::Oscillator> osc = makeOscillators(83, 6);
  for (const sn::LanePath path : kPaths) {
    if (!sn::lanePathAvailable(path)) continue;
    const sn::ScopedLanePath forced(path);
    const sn::lanes::LanePathEntry& e = sn::lanes::activeLanePath();
    for (const int32_t count : {1, 3, 4, 31, 32, 33, 64, 65, 129, 250}) {
      const int32_t blocks = sn::laneBlockCount(count);
      const int32_t vectors = (count + e.width - 1) / e.width;
      EXPECT_EQ(blocks, std::max(1, (vectors + e.vectors - 1) / e.vectors))
          << pathName(path) << " " << count;
      for (int32_t slices = 1; slices <= blocks; ++slices) {
        EXPECT_EQ(sn::laneSliceStart(count, slices, 0), 0);
        EXPECT_EQ(sn::laneSliceStart(count, slices, slices), count);
        for (int32_t s = 1; s < slices; ++s) {
          const int32_t start = sn::laneSliceStart(count, slices, s);
          EXPECT_GT(start, sn::laneSliceStart(count, slices, s - 1))
              << pathName(path) << " " << count << " " << slices;
          EXPECT_EQ(start % e.width, 0) << pathName(path) << " " << count << " " << slices;
        }
      }
    }
    std::vector<sn::Peaks> whole(osc.size()), sliced(osc.size());
    sn::oscillatorPeaks(record.data(), 299, 0.01, 1, osc.data(), nullptr, 83, whole.data());
    const int32_t slices = std::min(3, sn::laneBlockCount(83));
    for (int32_t s = 0; s < slices; ++s) {
      const int32_t begin = sn::laneSliceStart(83, slices, s);
      const int32_t end = sn::laneSliceStart(83, slices, s + 1);
      sn::oscillatorPeaks(record.data(), 299, 0.01, 1, osc.data() + begin, nullptr, end - begin,
                          sliced.data() + begin);
    }
    for (std::size_t k = 0; k < osc.size(); ++k) expectSameBits(sliced[k], whole[k], k);
    for (std::size_t k = 0; k < osc.size(); ++k) {
      expectSameBits(whole[k], reference(record, osc[k], 0.01, 1), k);
    }
  }
}

// The path chosen for the processor is cached: a scope puts another in its place and gives it
// back when it ends, scopes nest, and a path this processor lacks gives the widest it has.
TEST(Lanes, AScopedPathOverridesTheChosenOneAndGivesItBack) {
  const sn::LanePath chosen = sn::activeLanePath();
  EXPECT_NE(chosen, sn::LanePath::kBest);
  EXPECT_EQ(chosen, sn::lanes::lanePathEntry(sn::LanePath::kBest).path);
  {
    const sn::ScopedLanePath outer(sn::LanePath::kPortable);
    EXPECT_EQ(sn::activeLanePath(), sn::LanePath::kPortable);
    {
      const sn::ScopedLanePath inner(sn::LanePath::kTwoLanes);
      EXPECT_EQ(sn::activeLanePath(),
                sn::lanePathAvailable(sn::LanePath::kTwoLanes) ? sn::LanePath::kTwoLanes : chosen);
    }
    EXPECT_EQ(sn::activeLanePath(), sn::LanePath::kPortable);
    const sn::ScopedLanePath best(sn::LanePath::kBest);
    EXPECT_EQ(sn::activeLanePath(), chosen);
  }
  EXPECT_EQ(sn::activeLanePath(), chosen);
  for (const sn::LanePath path : kPaths) {
    const sn::ScopedLanePath forced(path);
    EXPECT_EQ(sn::activeLanePath(),
              sn::lanePathAvailable(path) && path != sn::LanePath::kBest ? path : chosen)
        << pathName(path);
  }
}

TEST(Lanes, EachForcedPathRunsItsOwnFunctions) {
  // Every path gives the same bits, so only the table shows which one ran: a forced path that
  // runs here is that path's entry (also after the best path has been chosen), one that does
  // not falls back to the best, and each entry holds a function for every block size it makes
  // and for no other.
  const sn::lanes::LanePathEntry& best = sn::lanes::lanePathEntry(sn::LanePath::kBest);
  EXPECT_NE(best.path, sn::LanePath::kBest);
  EXPECT_TRUE(sn::lanePathAvailable(best.path));
  struct Shape {
    sn::LanePath path;
    int width;
  };
  const Shape shapes[] = {{sn::LanePath::kAvx512, 8},
                          {sn::LanePath::kAvx2, 4},
                          {sn::LanePath::kTwoLanes, 2},
                          {sn::LanePath::kPortable, 1}};
  std::vector<sn::lanes::BlockFunction> seen;
  bool wider = false;  // a wider path than this one runs here
  for (const Shape& shape : shapes) {
    const sn::lanes::LanePathEntry& e = sn::lanes::lanePathEntry(shape.path);
    if (!sn::lanePathAvailable(shape.path)) {
      EXPECT_EQ(&e, &best) << pathName(shape.path);
      continue;
    }
    EXPECT_EQ(e.path, shape.path);
    EXPECT_EQ(e.width, shape.width) << pathName(shape.path);
    if (!wider) {
      EXPECT_EQ(&e, &best) << pathName(shape.path) << " is the widest here";
    }
    wider = true;
    ASSERT_GE(e.vectors, 1);
    ASSERT_LE(e.vectors, sn::lanes::kMaxVectors);
    for (int v = 0; v < sn::lanes::kMaxVectors; ++v) {
      const bool made = v < e.vectors;
      EXPECT_EQ(e.slots->byVectors[v] != nullptr, made) << pathName(shape.path) << " " << v;
      for (int one = 0; one < 2; ++one) {
        for (int all = 0; all < 2; ++all) {
          const sn::lanes::BlockFunction f = e.blocks->byVectors[v][one][all];
          EXPECT_EQ(f != nullptr, made) << pathName(shape.path) << " " << v << one << all;
          if (f == nullptr) continue;
          // Several sub-steps always track all three peaks; otherwise each function is its own.
          if (one == 0 && all == 0) {
            EXPECT_EQ(f, e.blocks->byVectors[v][0][1]);
            continue;
          }
          EXPECT_EQ(std::count(seen.begin(), seen.end(), f), 0) << pathName(shape.path) << " " << v;
          seen.push_back(f);
        }
      }
    }
  }
  EXPECT_EQ(sn::lanes::lanePathEntry(sn::LanePath::kBest).path, best.path);
}

class LaneSpectrum : public ::testing::TestWithParam<sn::LanePath> {};

TEST_P(LaneSpectrum, EveryQuantityEqualsTheOneFrequencyAtATimeCurve) {
  // 300 frequencies cross the chunks SPECFR works in; ld > nFreq leaves NaN-prefilled padding
  // that the column clear must reach.
  const sn::LanePath path = GetParam();
  if (!sn::lanePathAvailable(path)) GTEST_SKIP() << absence(path);
  const sn::ScopedLanePath forced(path);
  std::mt19937 gen(9);
  std::normal_distribution<double> dist(0.0, 1.0);
  std::vector<double> record(1200);
  for (double& x : record) x = dist(gen);
  std::vector<double> freqs(300);
  for (std::size_t j = 0; j < freqs.size(); ++j)
    freqs[j] = 0.05 * std::pow(2000.0, static_cast<double>(j) / 299.0);
  const double dampings[] = {0.3, 0.05};
  const int32_t nFreq = 300, ld = 303, n = 1200;
  for (int32_t kind = 1; kind <= 5; ++kind) {
    const auto quantity = static_cast<sn::SpectralQuantity>(kind - 1);
    std::vector<double> values(2 * ld, kNaN);
    sn::SPECFR(quantity, record.data(), freqs.data(), dampings, sn::MatrixView{values.data(), ld},
               n, nFreq, 2, 0.01);
    for (int32_t j = 0; j < ld; ++j) EXPECT_TRUE(std::isnan(values[static_cast<std::size_t>(j)]));
    for (int32_t j = 0; j < nFreq; ++j) {
      const sn::Oscillator o = oscillator(freqs[static_cast<std::size_t>(j)], 0.05);
      const double omega = (2.0 * sn::pi()) * freqs[static_cast<std::size_t>(j)];
      ASSERT_EQ(o.omega, omega);
      const sn::Peaks p = reference(record, o, 0.01, 1);
      const double want[] = {p.maxDisplacement, p.maxVelocity, omega * p.maxDisplacement,
                             p.maxAcceleration, p.maxDisplacement * (omega * omega)};
      EXPECT_EQ(std::bit_cast<uint64_t>(values[static_cast<std::size_t>(ld + j)]),
                std::bit_cast<uint64_t>(want[kind - 1]))
          << "kind " << kind << " row " << j;
    }
    for (int32_t j = nFreq; j < ld; ++j) EXPECT_EQ(values[static_cast<std::size_t>(ld + j)], 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Spectrum, LaneSpectrum, ::testing::ValuesIn(kPaths), [](const auto& p) {
  return pathName(p.param);
});
