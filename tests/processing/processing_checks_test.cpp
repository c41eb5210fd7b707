// The checks of process() and filterGain(): each bad value refused, the message naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/processing.hpp"
#include "structnum/records.hpp"

namespace {

namespace sn = structnum;

// Builds the valid record that the tests below start from: 1001 samples 0.01 s apart span 1000
// intervals, or 10 s, and put the Nyquist frequency at 0.5 / 0.01 = 50 Hz. The expected messages
// quote both numbers, so a change to the step or the count here changes them too.
sn::Record tenSeconds() {
  sn::Record r;
  r.name = "synthetic";
  r.timeStep = 0.01;
  r.samples.assign(1001, 0.0);  // 10 s
  // A repeating ramp 0 to 6 keeps the samples finite and not constant.
  for (std::size_t j = 0; j < r.samples.size(); ++j) r.samples[j] = static_cast<double>(j % 7);
  r.unit = sn::AccelerationUnit::g;
  return r;
}

TEST(ProcessChecks, RefuseEachBadValueNamingIt) {
  struct Case {
    const char* what;
    // Changes the fresh record, the default steps or both, in place, just before the call to
    // process().
    std::function<void(sn::Record&, sn::ProcessingSteps&)> change;
    // A part of the expected message, not the whole of it, so the text around it may change
    // freely.
    const char* named;
  };
  const std::vector<Case> cases{
      {"high-pass at Nyquist", [](auto&, auto& s) { s.highpass = 50.0; },
       "high-pass corner 50 Hz is at or above the Nyquist frequency 50 Hz"},
      {"low-pass above Nyquist", [](auto&, auto& s) { s.lowpass = 60.0; },
       "low-pass corner 60 Hz is at or above the Nyquist frequency 50 Hz"},
      {"corner negative", [](auto&, auto& s) { s.highpass = -1.0; },
       "high-pass corner -1 Hz must be positive"},
      {"high-pass above low-pass",
       [](auto&, auto& s) {
         // Both corners lie below 50 Hz, so only their order relative to each other is wrong.
         s.highpass = 5.0;
         s.lowpass = 2.0;
       },
       "high-pass corner 5 Hz is at or above the low-pass corner 2 Hz"},
      {"order 0", [](auto&, auto& s) { s.order = 0; }, "filter order 0 is outside 1..12"},
      {"order 13", [](auto&, auto& s) { s.order = 13; }, "filter order 13 is outside 1..12"},
      {"taper negative", [](auto&, auto& s) { s.taperFraction = -0.1; },
       "taper fraction -0.1 is outside [0, 0.5]"},
      {"taper above half", [](auto&, auto& s) { s.taperFraction = 0.6; },
       "taper fraction 0.6 is outside [0, 0.5]"},
      {"pre-event beyond the record",
       [](auto&, auto& s) {
         s.mean = sn::MeanRemoval::preEvent;
         s.preEventSeconds = 12.0;
       },
       "pre-event window 12 s is outside (0, 10]"},
      {"pre-event empty",
       [](auto&, auto& s) {
         s.mean = sn::MeanRemoval::preEvent;
         // The lower bound is excluded and the upper one included: 0 s is refused here, while a
         // window as long as the record, 10 s, lies within (0, 10].
         s.preEventSeconds = 0.0;
       },
       "pre-event window 0 s is outside (0, 10]"},
      {"detrend degree 7", [](auto&, auto& s) { s.detrendDegree = 7; },
       "detrend degree 7 is outside 1..6"},
      {"detrend degree 0", [](auto&, auto& s) { s.detrendDegree = 0; },
       "detrend degree 0 is outside 1..6"},
      {"record shorter than the high-pass period", [](auto&, auto& s) { s.highpass = 0.05; },
       "duration 10 s is shorter than one period of the high-pass corner 0.05 Hz (20 s)"},
      {"pad negative",
       [](auto&, auto& s) {
         s.pad = sn::PadRule::seconds;
         s.padSeconds = -1.0;
       },
       "pad -1 s must be finite"},
      {"no unit", [](auto& r, auto&) { r.unit.reset(); }, "unit"},
      {"one sample", [](auto& r, auto&) { r.samples.resize(1); }, "1 samples; at least 2"},
      {"a sample not finite", [](auto& r, auto&) { r.samples[4] = std::nan(""); },
       "sample 5 is nan"},
      {"time step zero", [](auto& r, auto&) { r.timeStep = 0.0; }, "time step 0 must be positive"},
      {"NGA baseline of 4 samples",
       [](auto& r, auto& s) {
         // One sample fewer than the 5 terms need, yet enough to satisfy the separate minimum of
         // 2, so the refusal has to come from the baseline.
         r.samples.resize(4);
         s.baseline = sn::Baseline::nga;
       },
       "NGA-West2 baseline fits a polynomial of 5 terms and needs at least 5 samples"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that one case's bad value can't cause the refusal in the next.
    sn::Record r = tenSeconds();
    sn::ProcessingSteps s;
    c.change(r, s);
    try {
      sn::process(r, s);
      // Reached only when process() returns. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

TEST(ProcessChecks, FilterGainRefusesAFrequencyAboveNyquist) {
  sn::ProcessingSteps s;
  s.highpass = 1.0;
  const std::vector<double> f{60.0};
  EXPECT_THROW(sn::filterGain(s, 0.01, f), std::invalid_argument);
  // Both ends of the range are accepted: 50 Hz may be asked for as a frequency although it is
  // refused as a corner. At 0 Hz the high-pass gain is exactly 0, hence the comparison without a
  // tolerance.
  const std::vector<double> ok{0.0, 50.0};
  EXPECT_EQ(sn::filterGain(s, 0.01, ok)[0], 0.0);
}

TEST(ProcessChecks, ConventionNamesReadBack) {
  for (const auto c : {sn::FilterConvention::acausal, sn::FilterConvention::causal,
                       sn::FilterConvention::frequency}) {
    EXPECT_EQ(sn::parseFilterConvention(sn::name(c)), c);
  }
  // A name that belongs to no convention gives an empty result, not an exception.
  EXPECT_FALSE(sn::parseFilterConvention("zero-phase"));
}

}  // namespace

namespace {

// The pre-event window a file states: 15 s for K-NET and KiK-net, the same numbers as that
// window given in seconds; refused, naming the format, for a file that states none.
TEST(ProcessChecks, PreEventWindowFromTheFileIsTheOneItStates) {
  struct Case {
    sn::RecordFormat format;
    // Empty for a format that states no window, which also selects the refusal branch below.
    std::optional<double> stated;
  };
  const std::vector<Case> cases{
      {sn::RecordFormat::knet, 15.0},           {sn::RecordFormat::kiknet, 15.0},
      {sn::RecordFormat::at2, std::nullopt},    {sn::RecordFormat::esm, std::nullopt},
      {sn::RecordFormat::cosmos, std::nullopt}, {sn::RecordFormat::oneColumn, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(sn::name(c.format)));
    sn::Record r = tenSeconds();
    // 30 s: 2 g over the first 15 s (1501 samples), 5 g after.
    r.samples.assign(3001, 5.0);
    // Samples 0 to 1500 cover 0 to 15 s with both ends included, hence 15 / 0.01 + 1 = 1501. One
    // sample too many would move the mean from 2 to 3007 / 1502, about 2.002.
    std::fill(r.samples.begin(), r.samples.begin() + 1501, 2.0);
    r.format = c.format;
    EXPECT_EQ(sn::statedPreEventSeconds(r), c.stated);
    sn::ProcessingSteps fromFile;
    fromFile.preEventFromFile = true;
    fromFile.highpass = 0.5;
    if (!c.stated) {
      try {
        sn::process(r, fromFile);
        ADD_FAILURE() << "not refused";
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(
            std::string(e.what()).find(std::string("read as ") + std::string(sn::name(c.format)) +
                                       " states no time before its trigger"),
            std::string::npos)
            << e.what();
      }
      // Without a stated window there is no result to compare, so the rest of the body is skipped.
      continue;
    }
    // Copied so that the high-pass corner stays the same and the two runs differ only in where the
    // window comes from.
    sn::ProcessingSteps given = fromFile;
    given.preEventFromFile = false;
    given.mean = sn::MeanRemoval::preEvent;
    given.preEventSeconds = 15.0;
    const sn::ProcessedRecord a = sn::process(r, fromFile), b = sn::process(r, given);
    // Compared exactly, since both routes should average the same samples and then do the same
    // arithmetic.
    EXPECT_EQ(a.acceleration, b.acceleration);
    EXPECT_EQ(a.steps, b.steps);
    // Stops the test here if no step was reported, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(a.steps.empty());
    EXPECT_NE(a.steps.front().find("the mean of the first 15 s (1501 samples), 2 g"),
              std::string::npos)
        << a.steps.front();
  }
}

}  // namespace
