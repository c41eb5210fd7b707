// `structnum rotd H1 H2`: the orientation-independent spectra of a pair of horizontal components,
// RotD00 ... RotD100 with the angles of RotD00 and RotD100 and, with --gmroti, GMRotI50, as CSV or
// JSON, with an optional SVG plot of the rotated spectra beside the two components' PSA. The
// options shared with `structnum spectrum` are parsed as it parses them; the records are read
// with its readers; the outputs, formed by the printers of rotd_printers.cpp, appear together
// once all are complete.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "processing_options.hpp"
#include "record_choices.hpp"
#include "rotd_results.hpp"
#include "spectrum_request.hpp"
#include "structnum/gmrot.hpp"
#include "structnum/notes.hpp"
#include "structnum/pairs.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

Component readComponent(const std::string& file, const RecordOptions& options) {
  Component c;
  c.file = file;
  try {
    std::vector<Record> records = readRecordFile(file, options, false);
    if (records.size() > 1) {
      throw InputError(file + ": holds " + std::to_string(records.size()) +
                       " channels; choose the horizontal component with --channel");
    }
    c.record = std::move(records.front());
    if (options.channel && c.record.channel > 0) {
      c.record.name += " chan " + std::to_string(c.record.channel);
    }
  } catch (const std::invalid_argument& e) {
    throw InputError(file + ": " + e.what());
  }
  try {
    statedUnit(c.record);
  } catch (const std::invalid_argument& e) {
    throw InputError(file + ": " + e.what() + "; give --units g, cm/s2 or m/s2");
  }
  return c;
}

namespace {

std::vector<double> scaled(const std::vector<double>& v, double factor) {
  std::vector<double> out(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) out[k] = v[k] * factor;
  return out;
}

}  // namespace

PairResult computePair(const RotdRequest& request,
                       const std::vector<double>& frequencies,
                       const Component& c1,
                       const Component& c2,
                       AccelerationUnit unit) {
  const std::string both = c1.file + " and " + c2.file;
  const SpectrumRequest& b = request.base;
  PairOptions options;
  options.padShorter = request.padShorter;
  PairResult result;
  RotatedSpectrum rotated;
  std::optional<GMRotSpectrum> gm;
  try {
    Paired<RotatedSpectrum> paired =
        rotatedSpectrum(c1.record, c2.record, frequencies, b.dampings, b.subSteps,
                        request.percentiles, request.angleStep, options);
    rotated = std::move(paired.result);
    result.pair = std::move(paired.pair);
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
  const ComponentPair& pair = result.pair;
  std::optional<Spectrum> s2;
  if (at90 == 0) s2 = spectrum(pair.second, pair.timeStep, frequencies, b.dampings, b.subSteps);

  const double factor = accelerationFactor(*pair.unit, unit);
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

std::vector<RunNote> runNotes(const PairResult& p,
                              const std::string& where,
                              const std::vector<double>& longer) {
  const double duration =
      static_cast<double>(p.pair.first.empty() ? 0 : p.pair.first.size() - 1) * p.pair.timeStep;
  std::vector<RunNote> notes;
  for (const Note& note : p.pair.notes) {
    notes.push_back({where, note,
                     note.kind == NoteKind::samplesDropped ? " (--pad-shorter keeps them)" : "",
                     longer.empty() ? 0.0 : longer.back(), duration});
  }
  return notes;
}

namespace {

namespace fs = std::filesystem;

struct RotdOptions {
  SpectrumOptions base;  // the pair in base.records, and the options spectrum has too
  std::string percentiles = "0,50,100";
  double angleStep = 1.0;
  bool gmroti = false;
  double maxPeriod = 0.0;
  bool maxPeriodGiven = false;
  std::string h1, h2;  // the pair, put into base.records
  std::string pairs;   // a file of pairs instead
  std::string jobs;    // with --pairs only: see addRotdCommand
  bool padShorter = false;
};

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool equivalent = fs::equivalent(a, b, ec);
  if (!ec) return equivalent;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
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
  r.padShorter = a.padShorter;
  if (a.gmroti) {
    const double turns = std::round(90.0 / a.angleStep);
    if (std::fabs(turns * a.angleStep - 90.0) > 1e-9) {
      throw InputError("--angle-step: " + shortest(a.angleStep) +
                       " degrees does not divide 90; --gmroti pairs each angle with the one 90 "
                       "degrees on");
    }
  }
  if (a.maxPeriodGiven && !a.gmroti) {
    throw InputError("--gmroti-max-period: bounds the periods of GMRotI50; give --gmroti as well");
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

// The usage line as `rotd [OPTIONS] H1 H2`: the pair is needed unless --pairs names the pairs,
// which the callback checks, so CLI11 takes the positionals as optional and would bracket them.
class RotdFormatter : public CLI::Formatter {
 public:
  std::string make_option_usage(const CLI::Option* opt) const override {
    return opt->get_positional() ? opt->get_name() : CLI::Formatter::make_option_usage(opt);
  }
};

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
  Component c1 = readComponent(b.files[0], b.recordOptions);
  Component c2 = readComponent(b.files[1], b.recordOptions);
  // The higher of the components' high-pass corners (each its own where they are chosen).
  std::optional<double> highpass;
  if (b.processing) {
    // Each component processed first, as structnum process does, its pads kept.
    for (Component* c : {&c1, &c2}) {
      std::vector<Note> notes;
      std::optional<double> used;
      c->record = processedRecord(c->record, *b.processing, c->file, notes, &used);
      if (used && (!highpass || *used > *highpass)) highpass = used;
      for (const Note& note : notes) {
        std::fprintf(stderr, "structnum: %s: %s: %s\n", std::string(name(note.level)).c_str(),
                     c->file.c_str(), note.message.c_str());
      }
    }
  }
  std::vector<double> computed = frequencies;
  std::optional<double> longest;
  if (b.processing) {
    if (const auto band = usableBandNote(*b.processing, frequencies, highpass)) {
      std::fprintf(stderr, "structnum: warning: %s%s\n", band->message.c_str(),
                   b.dropUnusable ? "; left out (--drop-unusable)" : "");
    }
    if (highpass) {
      longest = longestUsablePeriod(*highpass);
      if (b.dropUnusable) computed = usableFrequencies(frequencies, *longest);
      if (computed.empty()) {
        throw InputError("--drop-unusable: every period is longer than the longest usable one, " +
                         readable(*longest) + " s; give shorter --periods");
      }
    }
  }
  const AccelerationUnit unit = b.outputUnit ? *b.outputUnit : *c1.record.unit;
  PairResult p = computePair(request, computed, c1, c2, unit);
  if (longest) {
    p.longestUsablePeriod = longest;
    p.beyondUsableBand = periodsBeyond(frequencies, *longest);
    p.beyondUsableBandDropped = b.dropUnusable;
  }
  // What pairing did (units, lengths, starts) and the periods longer than the pair.
  const std::vector<double> longer =
      periodsBeyondRecord(p.pair.first.size(), p.pair.timeStep, computed);
  std::fputs(noteLines(runNotes(p, "", longer), "pair").c_str(), stderr);
  const bool json = b.format == OutputFormat::json;
  const std::string text =
      json ? rotdJson(request, p, c1, c2, unit, longer) : rotdCsv(request, p, unit);
  if (plotted) {
    files.set(plotOutput, plotBytes(rotdPlot(request, p, c1, c2, unit), b.plot, "--plot"));
  }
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
  // Two positionals of one value each (the usage line reads "H1 H2"); a third word, or an option
  // rotd does not have, is told by name in the callback rather than as a count CLI11 expected.
  cmd->add_option("H1", a->h1,
                  "The first horizontal component of one station (" + recordFormatsHelp() +
                      "); the angles run from H1 towards H2. The pair is aligned by its stated "
                      "start times and taken over the time both cover (see --pad-shorter)");
  cmd->add_option("H2", a->h2, "The second, at right angles to H1, with the same time step");
  cmd->add_option("--pairs", a->pairs,
                  "Instead of H1 H2: a file of pairs, a line 'H1,H2' each (paths relative to the "
                  "file's folder), computed on --jobs threads into one CSV with leading h1,h2 "
                  "columns or one JSON document listing them");
  cmd->allow_extras();
  cmd->formatter(std::make_shared<RotdFormatter>());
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
  cmd->add_flag("--pad-shorter", a->padShorter,
                "Components of different lengths: pad the shorter with zeros to the longer's end "
                "(by default the pair is taken over the samples both have, the longer's others "
                "dropped, with a note of how many)");
  const CLI::Option* maxPeriod =
      cmd->add_option("--gmroti-max-period", a->maxPeriod,
                      "With --gmroti, the longest period [s] whose deviation GMRotI50's angle "
                      "minimises, such as the record's longest usable period (default: every "
                      "period)");
  cmd->add_option(
      "--units", s.units,
      "Unit of the record values (g, cm/s2 or m/s2), for files that state none; a file that "
      "states another is refused (--output-units converts the results, "
      "--units-override relabels a file whose stated unit is wrong)");
  addRecordChoices(*cmd, s.choices, "a file of several is refused: choose one");
  addProcessingOptions(*cmd, s.processing);
  addDropUnusableOption(*cmd, s.dropUnusable);
  cmd->add_option("--output-units", s.outputUnits,
                  "Unit of the output's accelerations (g, cm/s2 or m/s2; default: that of H1)");
  const CLI::Option* dt = cmd->add_option("--dt", s.dt,
                                          "Time step [s] of one-column text records; for "
                                          "time/value text the step to resample at");
  const CLI::Option* maxSamples =
      cmd->add_option("--max-samples", s.maxSamples,
                      "The most samples a time/value record may be resampled to (default " +
                          std::to_string(kSamplesPerRow) + " per row of the file and at most " +
                          std::to_string(kDefaultMaxSamples) + ")")
          ->check(sampleCount());
  cmd->add_option("--format", s.format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", s.out, "Output file (default standard output)");
  cmd->add_flag("--force", s.force, "Replace output files that are read-only");
  cmd->add_option(
      "--plot", s.plot,
      "Write a plot against period to FILE.svg (or FILE.png): the rotated spectra, and the two "
      "components' PSA dashed beneath them");
  cmd->add_option("--axes", s.axes, "Plot axes, x then y: log-log, log-lin, lin-log or lin-lin")
      ->check(CLI::IsMember({"log-log", "log-lin", "lin-log", "lin-lin"}))
      ->capture_default_str();
  std::string measures = "Measures, PSA(theta) being the PSA of h1 cos(theta) + h2 sin(theta):";
  for (const auto& [name, text] : {std::pair{"RotDnn", kRotDDefinition},
                                   {"RotD50", kRotD50Definition},
                                   {"RotD100", kRotD100Definition},
                                   {"RotD00", kRotD00Definition},
                                   {"RotD00 angle", kRotD00AngleDefinition},
                                   {"RotD100 angle", kRotD100AngleDefinition},
                                   {"GMRotI50", kGMRotI50Definition}}) {
    measures += "\n  " + std::string(name) + std::string(15 - std::string_view(name).size(), ' ') +
                std::string(text);
  }
  cmd->footer(
      measures +
      "\nColumns: period_s, frequency_hz, then for each damping (5pct, 2pct, 0.5pct) "
      "rotd00_psa_<unit>_<damping>, rotd50_..., rotd100_... (one per percentile), "
      "rotd00_angle_deg_<damping>, rotd100_angle_deg_<damping>, and with --gmroti "
      "gmroti50_psa_<unit>_<damping>; <unit> g, cm_s2 or m_s2.\nExample:\n  structnum "
      "rotd RSN8883_14383980_13849360.AT2 RSN8883_14383980_13849090.AT2 --damping "
      "0.05,0.02 --gmroti --plot rsn8883.svg\n  structnum rotd --pairs pairs.csv --jobs 8 --out "
      "all.csv");
  // Not an option of rotd, but one of spectrum's that a user may carry over: without it, CLI11
  // would take its value for a third component.
  const CLI::Option* jobs = cmd->add_option(
      "--jobs,-j", a->jobs,
      "With --pairs: the threads the pairs are computed on (default: the processors the process "
      "may run on)");
  cmd->callback([a, cmd, dt, periods, maxSamples, maxPeriod, jobs] {
    for (const std::string& extra : cmd->remaining()) {
      if (extra.starts_with("-")) {
        throw InputError("rotd: " + extra +
                         " is not an option of rotd; see 'structnum rotd --help'");
      }
      throw InputError("rotd: " + extra +
                       " is a third file; give the two horizontal components H1 and H2 of one "
                       "station");
    }
    a->base.records.clear();
    const bool batch = !a->pairs.empty();
    if (batch && (!a->h1.empty() || !a->h2.empty())) {
      throw InputError("rotd: --pairs names the pairs; give no H1 H2 beside it");
    }
    if (!batch && a->h1.empty()) throw CLI::RequiredError("H1");
    if (!batch && a->h2.empty()) throw CLI::RequiredError("H2");
    for (const std::string* file : {&a->h1, &a->h2}) {
      if (!file->empty()) a->base.records.push_back(*file);
    }
    if (jobs->count() > 0 && !batch) {
      throw InputError(
          "rotd: --jobs: rotd takes no --jobs; the rotated spectra of one pair are computed on "
          "one thread (--pairs computes many pairs on several)");
    }
    if (batch && !a->base.plot.empty()) {
      throw InputError("rotd: --plot draws one pair; give H1 H2 rather than --pairs to plot it");
    }
    std::vector<PairFiles> pairs;
    if (batch) {
      if (jobs->count() > 0) {
        const std::string& j = a->jobs;
        if (j.empty() || j.size() > 4 || j.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(j) < 1) {
          throw InputError("--jobs: '" + j + "' is not a number of threads from 1 to 9999");
        }
        a->base.jobs = static_cast<unsigned>(std::stoi(j));
      }
      refuseOutputsOverInputs({{"--out", a->base.out}}, {a->pairs});
      pairs = readPairsFile(a->pairs);
      std::vector<std::string> inputs{a->pairs};
      for (const PairFiles& p : pairs) {
        inputs.push_back(p.file1);
        inputs.push_back(p.file2);
      }
      refuseOutputsOverInputs({{"--out", a->base.out}}, inputs);
      // The options are checked as for the first pair; every pair is checked when it is read.
      a->base.records = {pairs.front().file1, pairs.front().file2};
    }
    a->base.dtGiven = dt->count() > 0;
    a->base.periodsGiven = periods->count() > 0;
    a->base.maxSamplesGiven = maxSamples->count() > 0;
    a->maxPeriodGiven = maxPeriod->count() > 0;
    refuseOutputsOverInputs({{"--out", a->base.out}, {"--plot", a->base.plot}},
                            inputFiles(a->base));
    if (batch) {
      runPairs(parseRotdRequest(*a), pairs);
    } else {
      run(parseRotdRequest(*a));
    }
  });
}

}  // namespace structnum::cli
