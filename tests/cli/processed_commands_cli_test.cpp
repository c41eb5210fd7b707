// The processing options on `measures`, `fourier`, `inelastic` and `history`: with --highpass each
// command's numbers differ from the record's as read and are the C++ API's of the record
// process() gives (pads kept), its JSON lists the steps, and its notes are told on stderr; and
// the periods of `spectrum` and `rotd` beyond the usable band, listed and, with --drop-unusable,
// left out; and the pre-event window the file states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/fourier.hpp"
#include "structnum/inelastic.hpp"
#include "structnum/measures.hpp"
#include "structnum/processing.hpp"
#include "structnum/records.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;
namespace sn = structnum;
using Json = nlohmann::json;

class ProcessedCommandsCli : public st::ToolTest {
 protected:
  ProcessedCommandsCli() : ToolTest("structnum_processed_commands_") {}

  // The small AT2 record (400 samples at 0.01 s, in g) written as r.AT2, processed by the API
  // with a high-pass corner of 1 Hz (the options' other defaults).
  sn::ProcessedRecord processed() {
    std::vector<double> samples;
    write("r.AT2", st::at2Text(&samples));
    sn::Record r;
    r.timeStep = 0.01;
    r.samples = samples;
    r.unit = sn::AccelerationUnit::g;
    sn::ProcessingSteps s;
    s.highpass = 1.0;
    return sn::process(r, s);
  }
};

// One command: its arguments after the record, and the numbers of its output to compare with
// the API's of an acceleration history.
struct CommandCase {
  const char* name;
  const char* arguments;
  bool json;
  std::function<std::vector<double>(const std::string& out)> fromOutput;
  std::function<std::vector<double>(const std::vector<double>& acceleration)> fromApi;
};

std::vector<CommandCase> commandCases() {
  return {
      {"measures", "--format json", true,
       [](const std::string& out) {
         const Json r = Json::parse(out)["records"][0];
         return std::vector<double>{r["pga_g"],     r["pgv_cm_s"], r["pgd_cm"],
                                    r["arias_m_s"], r["d5_95_s"],  r["cav_cm_s"]};
       },
       [](const std::vector<double>& a) {
         const sn::RecordMeasures m = sn::recordMeasures(a, 0.01, sn::AccelerationUnit::g);
         return std::vector<double>{m.peaks.pga, m.peaks.pgv, m.peaks.pgd, m.arias, m.d5_95, m.cav};
       }},
      {"fourier", "--format json --frequencies 2,5,10", true,
       [](const std::string& out) {
         return Json::parse(out)["records"][0]["raw"]["fas_g_s"].get<std::vector<double>>();
       },
       [](const std::vector<double>& a) { return sn::fourierSpectrum(a, 0.01).amplitudes; }},
      {"inelastic", "--format json --periods 0.2,0.5 --ductility 2", true,
       [](const std::string& out) {
         const Json j = Json::parse(out);
         std::vector<double> cy;
         for (const Json& p : j["records"][0]["points"]) cy.push_back(p["cy"]);
         return cy;
       },
       [](const std::vector<double>& a) {
         const std::vector<double> periods{0.2, 0.5}, dampings{0.05}, ductilities{2.0};
         std::vector<double> cy;
         for (const sn::InelasticPoint& p :
              sn::constantDuctilitySpectrum(a, 0.01, sn::AccelerationUnit::g, periods, dampings,
                                            ductilities)
                  .points) {
           cy.push_back(p.yieldCoefficient);
         }
         return cy;
       }},
      {"history", "", false,
       [](const std::string& out) {
         std::vector<double> acc;
         const auto rows = st::csvRows(out);
         for (std::size_t k = 1; k < rows.size(); ++k) acc.push_back(std::stod(rows[k][1]));
         return acc;
       },
       [](const std::vector<double>& a) { return a; }},
  };
}

TEST_F(ProcessedCommandsCli, HighpassGivesTheApisNumbersOfTheProcessedRecord) {
  const sn::ProcessedRecord p = processed();
  for (const CommandCase& c : commandCases()) {
    SCOPED_TRACE(c.name);
    const std::string base = std::string(c.name) + " r.AT2 " + c.arguments;
    const st::Outcome read = run(base);
    const st::Outcome highpass = run(base + " --highpass 1");
    ASSERT_EQ(read.code, 0) << read.err;
    ASSERT_EQ(highpass.code, 0) << highpass.err;
    EXPECT_NE(read.out, highpass.out);
    EXPECT_TRUE(st::contains(highpass.err, "note: r.AT2: the zero pads (")) << highpass.err;
    EXPECT_FALSE(st::contains(read.err, "zero pads")) << read.err;
    const std::vector<double> got = c.fromOutput(highpass.out);
    const std::vector<double> want = c.fromApi(p.acceleration);
    const std::vector<double> asRead = c.fromOutput(read.out);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      if (c.json) {
        EXPECT_EQ(got[k], want[k]) << k;  // JSON keeps every bit of a double
      } else {
        EXPECT_NEAR(got[k], want[k], 1e-9 * std::fabs(want[k]) + 1e-18) << k;  // 10 digits
      }
    }
    EXPECT_NE(asRead, got);
    if (c.json) {
      const Json j = Json::parse(highpass.out);
      EXPECT_EQ(j["records"][0]["processing_steps"].get<std::vector<std::string>>(), p.steps);
      EXPECT_FALSE(Json::parse(read.out)["records"][0].contains("processing_steps"));
    }
  }
}

TEST_F(ProcessedCommandsCli, HistoryStartsBeforeTheRecordByThePadAndIntegratesTheProcessedOne) {
  const sn::ProcessedRecord p = processed();
  const st::Outcome o = run("history r.AT2 --highpass 1");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 1 + p.acceleration.size());
  ASSERT_GT(p.padBefore, 0u);
  EXPECT_LT(p.startTime, 0.0);
  double peakVelocity = 0.0, peakDisplacement = 0.0;
  for (std::size_t k = 0; k < p.velocity.size(); ++k) {
    peakVelocity = std::max(peakVelocity, std::fabs(p.velocity[k]));
    peakDisplacement = std::max(peakDisplacement, std::fabs(p.displacement[k]));
  }
  for (std::size_t k = 0; k < p.acceleration.size(); ++k) {
    const auto& row = rows[1 + k];
    ASSERT_EQ(row.size(), 4u);
    EXPECT_NEAR(std::stod(row[0]), p.startTime + static_cast<double>(k) * 0.01, 1e-9) << k;
    EXPECT_NEAR(std::stod(row[2]), p.velocity[k], 1e-9 * peakVelocity) << k;
    EXPECT_NEAR(std::stod(row[3]), p.displacement[k], 1e-9 * peakDisplacement) << k;
  }
}

TEST_F(ProcessedCommandsCli, StepsTheRecordDoesNotAdmitAreRefusedNamingIt) {
  processed();
  for (const char* command : {"measures", "fourier", "inelastic --periods 1", "history"}) {
    SCOPED_TRACE(command);
    const st::Outcome o = run(std::string(command) + " r.AT2 --highpass 80");
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(st::contains(o.err, "r.AT2")) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
  }
}

// The periods beyond 1 / (1.25 fc) = 0.8 s of a 1 Hz corner are listed in the JSON, and left
// out with --drop-unusable, the others' values unchanged; for a spectrum and a pair alike.
TEST_F(ProcessedCommandsCli, PeriodsBeyondTheUsableBandAreListedAndDroppedOnRequest) {
  processed();
  write("b.AT2", st::at2Header() + "NPTS=    400, DT=   .0100 SEC,\n" + st::at2Values(400, 0.02));
  const std::vector<double> all{0.1, 0.5, 1.0, 2.0}, usable{0.1, 0.5}, beyond{1.0, 2.0};
  for (const char* command : {"spectrum r.AT2", "rotd r.AT2 b.AT2"}) {
    SCOPED_TRACE(command);
    const std::string base =
        std::string(command) + " --highpass 1 --periods 0.1,0.5,1,2 --format json";
    const st::Outcome kept = run(base), dropped = run(base + " --drop-unusable");
    ASSERT_EQ(kept.code, 0) << kept.err;
    ASSERT_EQ(dropped.code, 0) << dropped.err;
    const bool pair = st::contains(command, "rotd");
    const Json k = pair ? Json::parse(kept.out) : Json::parse(kept.out)["records"][0];
    const Json d = pair ? Json::parse(dropped.out) : Json::parse(dropped.out)["records"][0];
    EXPECT_DOUBLE_EQ(k["longest_usable_period_s"].get<double>(), 0.8);
    EXPECT_EQ(k["beyond_usable_band"].get<std::vector<double>>(), beyond);
    EXPECT_EQ(d["beyond_usable_band"].get<std::vector<double>>(), beyond);
    EXPECT_FALSE(k["beyond_usable_band_dropped"].get<bool>());
    EXPECT_TRUE(d["beyond_usable_band_dropped"].get<bool>());
    EXPECT_EQ(k["periods"].get<std::vector<double>>(), all);
    EXPECT_EQ(d["periods"].get<std::vector<double>>(), usable);
    EXPECT_TRUE(st::contains(dropped.err,
                             "2 periods (1 to 2 s) beyond the longest usable period "
                             "0.8 s"))
        << dropped.err;
    EXPECT_TRUE(st::contains(dropped.err, "left out (--drop-unusable)")) << dropped.err;
    // The values kept are those computed with every period (the shortest periods come first).
    const Json& keptCurve = k["spectra"][0];
    const Json& droppedCurve = d["spectra"][0];
    const char* quantity = pair ? "rotd50" : "psa";
    ASSERT_TRUE(droppedCurve.contains(quantity)) << droppedCurve.dump().substr(0, 300);
    const auto keptValues = keptCurve[quantity].get<std::vector<double>>();
    const auto droppedValues = droppedCurve[quantity].get<std::vector<double>>();
    ASSERT_EQ(droppedValues.size(), usable.size());
    for (std::size_t i = 0; i < usable.size(); ++i) EXPECT_EQ(droppedValues[i], keptValues[i]);
  }
  // As read there is no usable band to drop beyond; nor a spectrum where every period is beyond.
  const st::Outcome unprocessed = run("spectrum r.AT2 --drop-unusable");
  EXPECT_EQ(unprocessed.code, 2);
  EXPECT_TRUE(st::contains(unprocessed.err, "--drop-unusable")) << unprocessed.err;
  for (const char* command : {"spectrum r.AT2", "rotd r.AT2 b.AT2"}) {
    const st::Outcome none =
        run(std::string(command) + " --highpass 1 --periods 1,2 --drop-unusable");
    EXPECT_EQ(none.code, 2) << command;
    EXPECT_TRUE(st::contains(none.err, "every period")) << none.err;
  }
}

// --pre-event file: a K-NET record's 15 s before its trigger, the numbers of --pre-event 15;
// refused, naming the file, for an AT2 record, which states none.
TEST_F(ProcessedCommandsCli, PreEventFileTakesTheWindowTheFileStates) {
  processed();
  const st::Outcome refused = run("measures r.AT2 --pre-event file");
  EXPECT_EQ(refused.code, 2);
  EXPECT_TRUE(st::contains(refused.err,
                           "r.AT2: process: the pre-event window from the file: a "
                           "record read as PEER AT2 states no time before its "
                           "trigger"))
      << refused.err;
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  const std::string knet = (st::dataDir() / "records/formats/knet/AOM0051801241951.EW").string();
  const st::Outcome file =
      run("measures " + knet + " --pre-event file --highpass 0.1 --format json");
  const st::Outcome given =
      run("measures " + knet + " --pre-event 15 --highpass 0.1 --format json");
  ASSERT_EQ(file.code, 0) << file.err;
  ASSERT_EQ(given.code, 0) << given.err;
  EXPECT_EQ(file.out, given.out);
  const auto steps =
      Json::parse(file.out)["records"][0]["processing_steps"].get<std::vector<std::string>>();
  ASSERT_FALSE(steps.empty());
  EXPECT_TRUE(st::contains(steps.front(), "the mean of the first 15 s (1501 samples)"))
      << steps.front();
}

}  // namespace
