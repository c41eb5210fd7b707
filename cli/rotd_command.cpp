// `structnum rotd H1 H2`: the orientation-independent spectra of a pair of horizontal components,
// RotD00 ... RotD100 with the angles of RotD00 and RotD100 and, with --gmroti, GMRotI50, as CSV or
// JSON, with an optional SVG plot of the rotated spectra beside the two components' PSA. The
// options shared with `structnum spectrum` are parsed as it parses them; the records are read
// with its readers; the outputs appear together once all are complete.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "record_choices.hpp"
#include "spectrum_request.hpp"
#include "structnum/gmrot.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"
#include "structnum/version.hpp"
#include "svg_plot.hpp"
#include "text.hpp"
#include "writers.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The most sub-steps per record step that --substeps auto takes on, as for spectrum.
constexpr double kMaxStepsPerPeriod = 10000.0;

// The measures in one line each, for --help and the JSON output.
constexpr const char* kRotDText =
    "the nn-th percentile over the angles theta (0 to 180 deg by --angle-step) of PSA(theta), "
    "the PSA of the pair turned to theta, h1 cos(theta) + h2 sin(theta); linear between the "
    "sorted values at position nn/100 (n - 1)";
constexpr const char* kRotD50Text =
    "the median over the angles: the spectrum of NGA-West2 and of the hazard models and "
    "ground-motion models built on it";
constexpr const char* kRotD100Text =
    "the largest over the angles, the maximum direction that ASCE 7-16 and 7-22 ask for";
constexpr const char* kRotD00Text = "the smallest over the angles, the minimum direction";
constexpr const char* kAngleText =
    "the angle of RotD00 and of RotD100, measured from H1 towards H2 (the smallest of equal "
    "values)";
constexpr const char* kGMRotI50Text =
    "the geometric mean of PSA(theta) and PSA(theta + 90) at the one angle theta in [0, 90) "
    "whose mean squared deviation from GMRotD50 (the median over theta of that mean), over the "
    "periods up to --gmroti-max-period, is least (Boore, Watson-Lamprey and Abrahamson 2006), as "
    "the older ground-motion models use";

struct RotdOptions {
  SpectrumOptions base;  // the pair in base.records, and the options spectrum has too
  std::string percentiles = "0,50,100";
  double angleStep = 1.0;
  bool gmroti = false;
  double maxPeriod = 0.0;
  bool maxPeriodGiven = false;
};

struct RotdRequest {
  SpectrumRequest base;
  std::vector<double> percentiles;
  double angleStep = 1.0;
  bool gmroti = false;
  std::optional<double> maxPeriod;
};

// One component as read.
struct Component {
  std::string file;
  Record record;
};

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool equivalent = fs::equivalent(a, b, ec);
  if (!ec) return equivalent;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// "rotd00", "rotd50", "rotd100", "rotd05", "rotd84.1": the percentile with at least two digits
// before any point, as the shortest fixed decimal that reads back as it.
std::string percentileName(double p) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, p, std::chars_format::fixed);
  const std::string digits(buffer, result.ptr);
  return "rotd" + std::string(p < 10.0 ? "0" : "") + digits;
}

// Throws: InputError naming the option at fault.
RotdRequest parseRotdRequest(const RotdOptions& a) {
  if (a.base.records.size() != 2) {
    throw InputError("rotd: give the two horizontal components H1 and H2 of one station");
  }
  const std::string& h1 = a.base.records[0];
  const std::string& h2 = a.base.records[1];
  if (sameFile(h1, h2)) {
    throw InputError(h1 == h2 ? "rotd: " + h1 + " is given twice; give the two components"
                              : "rotd: " + h1 + " and " + h2 +
                                    " are the same record; give the two components");
  }
  RotdRequest r;
  r.base = parseSpectrumRequest(a.base);
  if (a.percentiles.find_first_not_of(" \t") == std::string::npos) {
    throw InputError("--percentiles: no values are given");
  }
  std::size_t item = 1, begin = 0;
  for (std::size_t k = 0; k <= a.percentiles.size(); ++k) {
    if (k < a.percentiles.size() && a.percentiles[k] != ',') continue;
    if (a.percentiles.find_first_not_of(" \t", begin) >= k) {
      throw InputError("--percentiles: item " + std::to_string(item) + " of '" + a.percentiles +
                       "' is empty");
    }
    ++item;
    begin = k + 1;
  }
  r.percentiles = parseList(a.percentiles, "--percentiles");
  for (std::size_t k = 0; k < r.percentiles.size(); ++k) {
    const double p = r.percentiles[k];
    if (!(p >= 0.0 && p <= 100.0)) {
      throw InputError("--percentiles: " + shortest(p) + " is outside [0, 100]");
    }
    for (std::size_t i = 0; i < k; ++i) {
      if (percentileName(r.percentiles[i]) == percentileName(p)) {
        throw InputError("--percentiles: " + shortest(p) +
                         " is given twice; each percentile has its own columns");
      }
    }
  }
  if (!(a.angleStep >= 0.001 && a.angleStep <= 180.0)) {
    throw InputError("--angle-step: " + shortest(a.angleStep) + " degrees is outside [0.001, 180]");
  }
  r.angleStep = a.angleStep;
  r.gmroti = a.gmroti;
  if (a.gmroti) {
    const double turns = std::round(90.0 / a.angleStep);
    if (std::fabs(turns * a.angleStep - 90.0) > 1e-9) {
      throw InputError("--angle-step: " + shortest(a.angleStep) +
                       " degrees does not divide 90; --gmroti pairs each angle with the one 90 "
                       "degrees on");
    }
  }
  if (a.maxPeriodGiven) {
    if (!(a.maxPeriod > 0.0)) {
      throw InputError("--gmroti-max-period: " + shortest(a.maxPeriod) + " s must be positive");
    }
    double least = std::numeric_limits<double>::infinity();
    for (const double p : r.base.periods) least = std::min(least, p);
    if (a.maxPeriod < least) {
      throw InputError("--gmroti-max-period: " + shortest(a.maxPeriod) +
                       " s is below every period asked for (the shortest is " + shortest(least) +
                       " s)");
    }
    r.maxPeriod = a.maxPeriod;
  }
  return r;
}

// Reads one component as `structnum spectrum` reads a record.
// Throws: InputError naming the file.
Component readComponent(const std::string& file,
                        const RecordOptions& options,
                        const std::vector<double>& frequencies,
                        SubSteps rule) {
  Component c;
  c.file = file;
  try {
    const RecordFormat format = checkedRecordFormat(file, options);
    if (!options.channel && (format == RecordFormat::cosmos || format == RecordFormat::dmg)) {
      const std::vector<int> channels = recordChannels(file, options);
      if (channels.size() > 1) {
        throw InputError(file + ": holds " + std::to_string(channels.size()) +
                         " channels; choose the horizontal component with --channel");
      }
    }
    c.record = readRecord(file, options);
    if (options.channel && c.record.channel > 0) {
      c.record.name += " chan " + std::to_string(c.record.channel);
    }
  } catch (const RecordError& e) {
    std::string message = e.what();
    const std::string library = "the record options maxSamplesPerRow and maxSamples raise";
    const std::size_t at = message.find(library);
    if (at != std::string::npos) message.replace(at, library.size(), "--max-samples raises");
    throw InputError(message);
  } catch (const std::invalid_argument& e) {
    throw InputError(file + ": " + e.what());
  }
  if (!c.record.unit) {
    throw InputError(file +
                     ": the file does not state the unit of its values; give --units g, cm/s2 or "
                     "m/s2");
  }
  if (rule == SubSteps::automatic && !frequencies.empty() &&
      !(frequencies.back() * c.record.timeStep <= kMaxStepsPerPeriod / 10.0)) {
    throw InputError(file + ": period " + shortest(1.0 / frequencies.back()) + " s is below " +
                     shortest(c.record.timeStep * 10.0 / kMaxStepsPerPeriod) +
                     " s, a thousandth of the record's time step, too short for --substeps auto");
  }
  return c;
}

// Everything the outputs show of one damping, by ascending frequency as the API gives it.
struct DampingResult {
  double damping = 0.0;
  std::vector<std::vector<double>> rotd;  // per percentile
  std::vector<double> rotd00Angle, rotd100Angle, psa1, psa2;
  std::vector<double> gmrotd50, gmroti50;  // with --gmroti
  double gmroti50Angle = 0.0, penalty = 0.0;
};

struct PairResult {
  std::vector<double> frequencies;  // ascending
  std::vector<DampingResult> curves;
  std::size_t angles = 0;
  std::size_t penaltyPeriods = 0;
  double penaltyMaxPeriod = 0.0;
};

std::vector<double> scaled(const std::vector<double>& v, double factor) {
  std::vector<double> out(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) out[k] = v[k] * factor;
  return out;
}

// The values by ascending period.
std::vector<double> byPeriod(const std::vector<double>& v) { return {v.rbegin(), v.rend()}; }

// The rotated spectra of the pair, the accelerations in `unit`.
// Throws: InputError naming both files for a pair the API refuses.
PairResult computePair(const RotdRequest& request,
                       const std::vector<double>& frequencies,
                       const Component& c1,
                       const Component& c2,
                       AccelerationUnit unit) {
  const std::string both = c1.file + " and " + c2.file;
  if (c1.record.timeStep != c2.record.timeStep) {
    throw InputError(c1.file + " has the time step " + shortest(c1.record.timeStep) + " s and " +
                     c2.file + " " + shortest(c2.record.timeStep) +
                     " s; the components of a pair need one time step");
  }
  // The second component in the first's unit.
  std::vector<double> second = c2.record.samples;
  const double toFirst = accelerationFactor(*c2.record.unit, *c1.record.unit);
  if (toFirst != 1.0) {
    for (double& v : second) v *= toFirst;
  }
  const SpectrumRequest& b = request.base;
  RotatedSpectrum rotated;
  std::optional<GMRotSpectrum> gm;
  try {
    rotated = rotatedSpectrum(c1.record.samples, second, c1.record.timeStep, frequencies,
                              b.dampings, b.subSteps, request.percentiles, request.angleStep);
    if (request.gmroti) {
      gm = gmrotSpectrum(rotated,
                         request.maxPeriod.value_or(std::numeric_limits<double>::infinity()));
    }
  } catch (const std::invalid_argument& e) {
    throw InputError(both + ": " + e.what());
  }
  // The components' PSA: at 0 and 90 degrees the rotated spectrum's bit for bit, else (90 not
  // among the angles) the spectrum of H2.
  std::size_t at90 = 0;
  for (std::size_t k = 0; k < rotated.angles.size(); ++k) {
    if (rotated.angles[k] == 90.0) at90 = k;
  }
  std::optional<Spectrum> s2;
  if (at90 == 0) s2 = spectrum(second, c1.record.timeStep, frequencies, b.dampings, b.subSteps);

  const double factor = accelerationFactor(*c1.record.unit, unit);
  PairResult result;
  result.frequencies = frequencies;
  result.angles = rotated.angles.size();
  if (gm) {
    result.penaltyPeriods = gm->penaltyPeriods;
    result.penaltyMaxPeriod = gm->penaltyMaxPeriod;
  }
  for (std::size_t d = 0; d < rotated.curves.size(); ++d) {
    const RotatedCurve& c = rotated.curves[d];
    DampingResult r;
    r.damping = c.damping;
    for (const std::vector<double>& v : c.rotd) r.rotd.push_back(scaled(v, factor));
    r.rotd00Angle = c.rotd00Angle;
    r.rotd100Angle = c.rotd100Angle;
    for (std::size_t j = 0; j < frequencies.size(); ++j) {
      r.psa1.push_back(c.psaByAngle[j][0] * factor);
      r.psa2.push_back((at90 > 0 ? c.psaByAngle[j][at90] : s2->curves[d].psa[j]) * factor);
    }
    if (gm) {
      r.gmrotd50 = scaled(gm->curves[d].gmrotd50, factor);
      r.gmroti50 = scaled(gm->curves[d].gmroti50, factor);
      r.gmroti50Angle = gm->curves[d].gmroti50Angle;
      r.penalty = gm->curves[d].penalty;
    }
    result.curves.push_back(std::move(r));
  }
  return result;
}

std::string csvText(const RotdRequest& request, const PairResult& p, AccelerationUnit unit) {
  const std::string u(unitToken(Quantity::pseudoAcceleration, unit));
  std::string out = "period_s,frequency_hz";
  std::vector<std::vector<double>> columns;
  for (const DampingResult& c : p.curves) {
    const std::string d = dampingToken(c.damping);
    for (std::size_t i = 0; i < request.percentiles.size(); ++i) {
      out += "," + percentileName(request.percentiles[i]) + "_psa_" + u + "_" + d;
      columns.push_back(byPeriod(c.rotd[i]));
    }
    out += ",rotd00_angle_deg_" + d + ",rotd100_angle_deg_" + d;
    columns.push_back(byPeriod(c.rotd00Angle));
    columns.push_back(byPeriod(c.rotd100Angle));
    if (request.gmroti) {
      out += ",gmroti50_psa_" + u + "_" + d;
      columns.push_back(byPeriod(c.gmroti50));
    }
  }
  out += "\n";
  const std::vector<double> f = byPeriod(p.frequencies);
  for (std::size_t k = 0; k < f.size(); ++k) {
    out += number(1.0 / f[k]) + "," + number(f[k]);
    for (const std::vector<double>& column : columns) out += "," + number(column[k]);
    out += "\n";
  }
  return out;
}

Json componentJson(const Component& c, std::size_t samples) {
  Json j;
  j["name"] = c.record.name;
  j["file"] = c.file;
  j["title"] = c.record.title;
  j["format"] = std::string(name(c.record.format));
  if (!c.record.component.empty()) j["component"] = c.record.component;
  if (c.record.channel > 0) j["channel"] = c.record.channel;
  j["record_unit"] = std::string(name(*c.record.unit));
  j["time_step_s"] = c.record.timeStep;
  j["samples"] = samples;
  if (!c.record.notes.empty()) j["notes"] = c.record.notes;
  return j;
}

std::string jsonText(const RotdRequest& request,
                     const PairResult& p,
                     const Component& c1,
                     const Component& c2,
                     AccelerationUnit unit,
                     const std::vector<double>& longer) {
  Json root;
  root["generator"] = "structnum " + std::string(structnum::version());
  root["sub_steps"] = std::string(optionName(request.base.subSteps));
  root["angle_step_deg"] = request.angleStep;
  root["angles"] = p.angles;
  root["percentiles"] = request.percentiles;
  root["acceleration_unit"] = std::string(name(unit));
  Json definitions;
  definitions["rotdNN"] = kRotDText;
  definitions["rotd50"] = kRotD50Text;
  definitions["rotd100"] = kRotD100Text;
  definitions["rotd00"] = kRotD00Text;
  definitions["rotd00_angle_deg, rotd100_angle_deg"] = kAngleText;
  definitions["psa_h1, psa_h2"] = "the PSA of each component as recorded";
  if (request.gmroti) {
    definitions["gmrotd50"] =
        "the median over theta in [0, 90) of the geometric mean of PSA(theta) and PSA(theta + "
        "90), at each period its own angle";
    definitions["gmroti50"] = kGMRotI50Text;
  }
  root["definitions"] = definitions;
  root["components"] = {componentJson(c1, c1.record.samples.size()),
                        componentJson(c2, c2.record.samples.size())};
  std::vector<double> periods = byPeriod(p.frequencies);
  for (double& t : periods) t = 1.0 / t;
  root["periods"] = periods;
  root["frequencies"] = byPeriod(p.frequencies);
  root["long_periods"] = longer;
  if (request.gmroti) {
    // null: every period, as --gmroti-max-period was not given.
    root["gmroti_max_period_s"] = request.maxPeriod ? Json(*request.maxPeriod) : Json(nullptr);
    root["gmroti_penalty_periods"] = p.penaltyPeriods;
    root["gmroti_penalty_longest_period_s"] = p.penaltyMaxPeriod;
  }
  root["spectra"] = Json::array();
  for (const DampingResult& c : p.curves) {
    Json curve;
    curve["damping"] = c.damping;
    for (std::size_t i = 0; i < request.percentiles.size(); ++i) {
      curve[percentileName(request.percentiles[i])] = byPeriod(c.rotd[i]);
    }
    curve["rotd00_angle_deg"] = byPeriod(c.rotd00Angle);
    curve["rotd100_angle_deg"] = byPeriod(c.rotd100Angle);
    curve["psa_h1"] = byPeriod(c.psa1);
    curve["psa_h2"] = byPeriod(c.psa2);
    if (request.gmroti) {
      curve["gmrotd50"] = byPeriod(c.gmrotd50);
      curve["gmroti50"] = byPeriod(c.gmroti50);
      curve["gmroti50_angle_deg"] = c.gmroti50Angle;
      curve["gmroti50_penalty"] = c.penalty;
    }
    root["spectra"].push_back(curve);
  }
  return root.dump(2) + "\n";
}

std::string plotText(const RotdRequest& request,
                     const PairResult& p,
                     const Component& c1,
                     const Component& c2,
                     AccelerationUnit unit) {
  PlotSpec plot;
  plot.title = c1.record.name + " and " + c2.record.name;
  plot.subtitle = "rotated spectra of PSA over " + std::to_string(p.angles) + " angles (step " +
                  shortest(request.angleStep) + " deg), sub-steps " +
                  std::string(optionName(request.base.subSteps)) + ", dt " +
                  shortest(c1.record.timeStep) + " s, " + std::to_string(c1.record.samples.size()) +
                  " samples";
  plot.xLabel = "Period T [s]";
  plot.yLabel = "PSA [" + std::string(unitName(Quantity::pseudoAcceleration, unit)) + "]";
  plot.xAxis = request.base.xAxis;
  plot.yAxis = request.base.yAxis;
  std::vector<double> periods = byPeriod(p.frequencies);
  for (double& t : periods) t = 1.0 / t;
  const bool several = p.curves.size() > 1;
  std::size_t colour = 0;
  for (const DampingResult& c : p.curves) {
    const std::string damping = several ? ", damping " + shortest(c.damping * 100.0) + " %" : "";
    for (std::size_t i = 0; i < request.percentiles.size(); ++i) {
      std::string label = percentileName(request.percentiles[i]);
      label = "RotD" + label.substr(4);
      plot.curves.push_back({label + damping, periods, byPeriod(c.rotd[i]), colour++, false});
    }
    if (request.gmroti) {
      plot.curves.push_back({"GMRotI50" + damping, periods, byPeriod(c.gmroti50), colour++, false});
    }
    plot.curves.push_back(
        {"H1 " + c1.record.name + damping, periods, byPeriod(c.psa1), colour++, true});
    plot.curves.push_back(
        {"H2 " + c2.record.name + damping, periods, byPeriod(c.psa2), colour++, true});
  }
  return renderSvg(plot);
}

void run(const RotdRequest& request) {
  const SpectrumRequest& b = request.base;
  OutputFiles files(b.force);  // every output named and checked before a record is read
  const bool plotted = !b.plot.empty();
  const std::size_t plotOutput = plotted ? files.reserve(b.plot, "--plot") : 0;
  const std::size_t textOutput = files.reserveOut(b.out);
  for (const std::string& note : b.notes) {
    std::fprintf(stderr, "structnum: note: %s\n", note.c_str());
  }
  const std::vector<double> frequencies = frequencyList({}, b.periods);
  const Component c1 = readComponent(b.files[0], b.recordOptions, frequencies, b.subSteps);
  const Component c2 = readComponent(b.files[1], b.recordOptions, frequencies, b.subSteps);
  const AccelerationUnit unit = b.outputUnit ? *b.outputUnit : *c1.record.unit;
  if (!b.outputUnit && *c2.record.unit != *c1.record.unit) {
    std::fprintf(stderr,
                 "structnum: note: the components' units differ (%s, %s); accelerations are given "
                 "in %s, the unit of %s\n",
                 std::string(name(*c1.record.unit)).c_str(),
                 std::string(name(*c2.record.unit)).c_str(), std::string(name(unit)).c_str(),
                 c1.file.c_str());
  }
  const PairResult p = computePair(request, frequencies, c1, c2, unit);
  // Periods longer than the record are computed, but said to be.
  const double duration = static_cast<double>(c1.record.samples.size() - 1) * c1.record.timeStep;
  std::vector<double> longer;
  for (const double t : b.periods) {
    if (t > duration && (longer.empty() || longer.back() < t)) longer.push_back(t);
  }
  std::sort(longer.begin(), longer.end());
  longer.erase(std::unique(longer.begin(), longer.end()), longer.end());
  if (!longer.empty()) {
    std::fprintf(stderr,
                 "structnum: warning: %zu period%s from %s s to %s s %s longer than the records "
                 "(%s s); their oscillators do not complete a cycle within them\n",
                 longer.size(), longer.size() == 1 ? "" : "s", shortest(longer.front()).c_str(),
                 shortest(longer.back()).c_str(), longer.size() == 1 ? "is" : "are",
                 shortest(duration).c_str());
  }
  const bool json = b.format == OutputFormat::json;
  const std::string text =
      json ? jsonText(request, p, c1, c2, unit, longer) : csvText(request, p, unit);
  if (plotted) files.set(plotOutput, plotText(request, p, c1, c2, unit));
  files.set(textOutput, text);
  files.commit();
  if (isFile(b.out)) sayWritten(b.out, json ? "1 pair" : rowCount(text, 1));
  if (plotted) sayWritten(b.plot, "plot of " + c1.file + " and " + c2.file);
}

}  // namespace

void addRotdCommand(CLI::App& app) {
  auto a = std::make_shared<RotdOptions>();
  SpectrumOptions& s = a->base;
  CLI::App* cmd = app.add_subcommand(
      "rotd",
      "Orientation-independent spectra of a pair of horizontal components: RotD00, RotD50, "
      "RotD100 (any percentile over the angles) with the angles of RotD00 and RotD100, and "
      "GMRotI50, as CSV or JSON.");
  cmd->add_option("H1 H2", s.records,
                  "The two horizontal components of one station, at right angles, with the same "
                  "time step and number of samples (PEER .AT2, USGS .smc, K-NET, KiK-net, "
                  "COSMOS, CSMIP/DMG, ESM, or one- or two-column text); the angles run from H1 "
                  "towards H2")
      ->expected(2)
      ->required();
  const CLI::Option* periods = addOscillatorOptions(
      *cmd, s,
      "Periods [s]: a comma-separated list, or a file whose first column holds them; default the "
      "111 standard periods from 0.01 s to 20 s",
      "Sub-steps per record step: 'auto' divides each step into ceil(10 dt / T) so short periods "
      "are resolved (this matches the NGA-West2 database's RotD50); 'one' follows the samples (as "
      "smc2psa does)");
  cmd->add_option("--percentiles", a->percentiles,
                  "Percentiles over the angles, comma-separated, each a column rotdNN "
                  "(rotd00, rotd50, rotd100, rotd84.1)")
      ->capture_default_str();
  cmd->add_option("--angle-step", a->angleStep,
                  "Step of the angles [degrees], 0.001 to 180: the angles 0, step, ... below 180")
      ->capture_default_str();
  cmd->add_flag("--gmroti", a->gmroti,
                "Add GMRotI50 (the angle step must divide 90 degrees); JSON also gives GMRotD50, "
                "the angle of GMRotI50 and its penalty");
  const CLI::Option* maxPeriod =
      cmd->add_option("--gmroti-max-period", a->maxPeriod,
                      "The longest period [s] whose deviation GMRotI50's angle minimises, such as "
                      "the record's longest usable period (default: every period)")
          ->needs("--gmroti");
  cmd->add_option("--units", s.units,
                  "Unit of the record values (g, cm/s2 or m/s2); overrides what the files state");
  addRecordChoices(*cmd, s.choices, "a file of several is refused: choose one");
  cmd->add_option("--output-units", s.outputUnits,
                  "Unit of the output's accelerations (g, cm/s2 or m/s2; default: that of H1)");
  const CLI::Option* dt = cmd->add_option("--dt", s.dt,
                                          "Time step [s] of one-column text records; for "
                                          "time/value text the step to resample at");
  const CLI::Option* maxSamples =
      cmd->add_option("--max-samples", s.maxSamples,
                      "The most samples a time/value record may be resampled to (default " +
                          std::to_string(kSamplesPerRow) + " per row of the file and at most " +
                          std::to_string(kDefaultMaxSamples) + ")");
  cmd->add_option("--format", s.format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", s.out, "Output file (default standard output)");
  cmd->add_flag("--force", s.force, "Replace output files that are read-only");
  cmd->add_option("--plot", s.plot,
                  "Write an SVG plot against period to FILE.svg: the rotated spectra, and the two "
                  "components' PSA dashed beneath them");
  cmd->add_option("--axes", s.axes, "Plot axes, x then y: log-log, log-lin, lin-log or lin-lin")
      ->check(CLI::IsMember({"log-log", "log-lin", "lin-log", "lin-lin"}))
      ->capture_default_str();
  cmd->footer(std::string("Measures, PSA(theta) being the PSA of h1 cos(theta) + h2 sin(theta):\n"
                          "  RotDnn    ") +
              kRotDText + "\n  RotD50    " + kRotD50Text + "\n  RotD100   " + kRotD100Text +
              "\n  RotD00    " + kRotD00Text + "\n  angles    " + kAngleText + "\n  GMRotI50  " +
              kGMRotI50Text +
              "\nColumns: period_s, frequency_hz, then for each damping (5pct, 2pct, 0.5pct) "
              "rotd00_psa_<unit>_<damping>, rotd50_..., rotd100_... (one per percentile), "
              "rotd00_angle_deg_<damping>, rotd100_angle_deg_<damping>, and with --gmroti "
              "gmroti50_psa_<unit>_<damping>; <unit> g, cm_s2 or m_s2.\nExample:\n  structnum "
              "rotd RSN8883_14383980_13849360.AT2 RSN8883_14383980_13849090.AT2 --damping "
              "0.05,0.02 --gmroti --plot rsn8883.svg");
  cmd->callback([a, dt, periods, maxSamples, maxPeriod] {
    a->base.dtGiven = dt->count() > 0;
    a->base.periodsGiven = periods->count() > 0;
    a->base.maxSamplesGiven = maxSamples->count() > 0;
    a->maxPeriodGiven = maxPeriod->count() > 0;
    run(parseRotdRequest(*a));
  });
}

}  // namespace structnum::cli
