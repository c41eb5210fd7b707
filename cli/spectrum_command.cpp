// `structnum spectrum`: response spectra of ground-acceleration records. The options are turned
// into a typed request, the records are read and their spectra computed on the C++ API's threads,
// and the writers form the outputs, which appear together once all are complete.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "record_choices.hpp"
#include "record_inputs.hpp"
#include "spectrum_request.hpp"
#include "structnum/parallel.hpp"
#include "structnum/structnum.hpp"
#include "structnum/units.hpp"
#include "text.hpp"
#include "writers.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;

// The demonstration record: the built-in synthetic acceleration at 0.01 s, in g.
constexpr const char* kDemoName = "synthetic record";
constexpr double kDemoStep = 0.01;
constexpr std::size_t kDemoSamples = 2001;

// The name of a record in messages: the file as given, and its channel of several.
std::string where(const RecordSpectra& r) {
  if (r.file.empty()) return kDemoName;
  return r.channel > 0 ? r.file + " chan " + std::to_string(r.channel) : r.file;
}

Record demoRecord() {
  const TimeFunction f = syntheticAcceleration();
  Record r;
  r.name = kDemoName;
  r.title = "20 s of 24 harmonics from 0.25 Hz to 12 Hz, about 0.3 g at its peak";
  r.timeStep = kDemoStep;
  r.samples = resample(f.times, f.values, kDemoStep, kDemoSamples);
  r.unit = AccelerationUnit::g;
  return r;
}

// A record read before its turn: every channel of a file of several is read at once (reading the
// file again for each would read it once a channel), and so is an input that cannot be read twice
// (a FIFO, a pipe). What reading it said, where it failed.
struct ReadEarly {
  std::optional<Record> record;
  std::string error;
};

// The records a request names, in order: the demonstration record, then each file, a file of
// several channels once for each (unless --channel chose one). A file that cannot be read is
// one record here; reading it says why. `early` gets the records read already, one entry each.
std::vector<RecordSpectra> recordsOf(const SpectrumRequest& request,
                                     std::vector<ReadEarly>& early) {
  std::vector<RecordSpectra> records;
  if (request.demo) records.push_back({"", 0, demoRecord(), {}, 0, std::nullopt, {}});
  early.resize(records.size());
  const RecordOptions& options = request.recordOptions;
  for (const std::string& file : request.files) {
    std::error_code ec;
    bool now = fs::exists(file, ec) && !fs::is_regular_file(file, ec);
    if (!now && !options.channel) {
      try {
        const RecordFormat format = options.format ? *options.format : detectRecordFormat(file);
        now = format == RecordFormat::cosmos || format == RecordFormat::dmg;
      } catch (const std::invalid_argument&) {
        // said when the record is read
      }
    }
    if (!now) {
      records.push_back({file, 0, {}, {}, 0, std::nullopt, {}});
      early.emplace_back();
      continue;
    }
    try {
      std::vector<Record> all = readRecordFile(file, options, false);
      const bool several = all.size() > 1;
      for (Record& r : all) {
        records.push_back({file, several ? r.channel : 0, {}, {}, 0, std::nullopt, {}});
        early.push_back({std::move(r), {}});
      }
    } catch (const InputError& e) {
      records.push_back({file, 0, {}, {}, 0, std::nullopt, {}});
      early.push_back({std::nullopt, e.what()});
    }
  }
  return records;
}

// Reads and checks one record (or takes the one read early); `notes` gets what the API's
// checks of its periods tell.
// Throws: the reason the record cannot be used, naming it.
void readOne(RecordSpectra& r,
             ReadEarly& early,
             const SpectrumRequest& request,
             const std::vector<double>& frequencies,
             std::vector<Note>& notes) {
  const RecordOptions& options = request.recordOptions;
  if (!r.file.empty()) {
    if (!early.error.empty()) throw InputError(early.error);
    if (early.record) {
      r.record = std::move(*early.record);
      early.record.reset();
    } else {
      RecordOptions own = options;
      if (r.channel > 0) own.channel = r.channel;
      r.record = std::move(readRecordFile(r.file, own, true).front());
    }
    if (r.channel > 0 || options.channel) {
      r.channel = r.record.channel;
      if (r.channel > 0) r.record.name += " chan " + std::to_string(r.channel);
    }
    try {
      statedUnit(r.record);
    } catch (const std::invalid_argument& e) {
      throw InputError(r.file + ": " + e.what() + "; give --units g, cm/s2 or m/s2");
    }
  }
  std::vector<Note> processingNotes;
  std::optional<double> highpass;
  if (request.processing) {
    r.record = processedRecord(r.record, *request.processing, where(r), processingNotes, &highpass);
  }
  r.sampleCount = r.record.samples.size();
  try {
    notes = checkPeriods(r.sampleCount, r.record.timeStep, frequencies, request.subSteps);
  } catch (const std::invalid_argument& e) {
    throw InputError(where(r) + ": " + e.what());
  }
  if (request.processing) {
    if (auto band = usableBandNote(*request.processing, frequencies, highpass)) {
      if (request.dropUnusable) band->message += "; left out (--drop-unusable)";
      processingNotes.push_back(std::move(*band));
    }
    if (highpass) {
      r.longestUsablePeriod = longestUsablePeriod(*highpass);
      r.beyondUsableBand = periodsBeyond(frequencies, *r.longestUsablePeriod);
      if (request.dropUnusable && r.beyondUsableBand.size() == frequencies.size()) {
        throw InputError(where(r) +
                         ": --drop-unusable: every period is longer than the longest "
                         "usable one, " +
                         readable(*r.longestUsablePeriod) + " s; give shorter --periods");
      }
    }
  }
  notes.insert(notes.begin(), processingNotes.begin(), processingNotes.end());
}

// The request's records, the demonstration record first, read on the request's threads and their
// spectra computed on as many, with a progress line while it runs. Memory stays bounded however
// many records there are: records are read a group at a time (fewer at once when they are large),
// and once the records read but not computed hold request.batchSamples samples, their spectra
// are computed as one batch and their samples released. Each record's spectrum is the same in any
// batch, so the waves change no number. Every record is read, and all the errors are reported
// together; after the first, no more spectra are computed.
std::vector<RecordSpectra> compute(const SpectrumRequest& request,
                                   const std::vector<double>& frequencies,
                                   std::vector<RecordSpectra> records,
                                   std::vector<ReadEarly> early) {
  std::vector<std::string> errors(records.size());
  std::vector<std::vector<Note>> notes(records.size());
  const bool progress = request.progress;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::size_t> held;  // read and checked; their spectra are still to come
  std::size_t heldSamples = 0, computed = 0;
  bool failed = false;
  const auto release = [](RecordSpectra& r) { std::vector<double>().swap(r.record.samples); };
  const auto computeHeld = [&] {
    if (!failed && !held.empty()) {
      std::vector<RecordView> views;
      for (const std::size_t k : held) {
        views.push_back({records[k].record.samples, records[k].record.timeStep});
      }
      const auto report = [&](std::size_t done, std::size_t) {
        if (!progress) return;
        const std::size_t finished = computed + done;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double rate = seconds > 0.0 ? static_cast<double>(finished) / seconds : 0.0;
        const std::string left =
            rate > 0.0 ? readable(static_cast<double>(records.size() - finished) / rate) + " s"
                       : "?";
        std::fprintf(stderr,
                     "\rstructnum spectrum: %zu of %zu records done, %s records/s, %s left\033[K",
                     finished, records.size(), readable(rate).c_str(), left.c_str());
        std::fflush(stderr);
      };
      try {
        std::vector<Spectrum> spectra = structnum::spectra(views, frequencies, request.dampings,
                                                           request.subSteps, request.jobs, report);
        for (std::size_t i = 0; i < held.size(); ++i) {
          RecordSpectra& r = records[held[i]];
          r.spectrum = std::move(spectra[i]);
          if (request.dropUnusable && r.longestUsablePeriod) {
            dropPeriodsBeyond(r.spectrum, *r.longestUsablePeriod);
          }
        }
      } catch (const BatchError& e) {
        const std::size_t k = held[e.index()];
        errors[k] = where(records[k]) + ": " + e.reason();
        failed = true;
      }
      computed += held.size();
    }
    for (const std::size_t k : held) release(records[k]);
    held.clear();
    heldSamples = 0;
  };

  std::size_t next = 0;
  while (next < records.size()) {
    // A group of at most `jobs` records whose samples, as far as can be told before reading them
    // (a file of B bytes holds at most B / 2 numbers), fit the budget beside those held; at
    // least one record.
    const std::size_t first = next;
    std::size_t end = first, estimate = heldSamples;
    while (end < records.size() && end - first < request.jobs) {
      std::error_code ec;
      const std::uintmax_t bytes =
          records[end].file.empty() ? 0 : fs::file_size(records[end].file, ec);
      // A record read already holds what it holds.
      const std::size_t samples =
          early[end].record ? early[end].record->samples.size()
          : ec              ? 0
               : static_cast<std::size_t>(std::min<std::uintmax_t>(bytes / 2, SIZE_MAX));
      if (end > first && estimate + samples > request.batchSamples) break;
      estimate += samples;
      ++end;
    }
    parallelFor(end - first, request.jobs, [&](std::size_t i) {
      const std::size_t k = first + i;
      try {
        readOne(records[k], early[k], request, frequencies, notes[k]);
      } catch (const std::bad_alloc&) {
        throw;  // no fault of the record's: reported as out of memory
      } catch (const std::exception& e) {
        errors[k] = e.what();
      }
    });
    for (std::size_t k = first; k < end; ++k) {
      if (!errors[k].empty()) {
        failed = true;
        continue;
      }
      if (failed) {
        release(records[k]);
        continue;
      }
      held.push_back(k);
      heldSamples += records[k].sampleCount;
    }
    next = end;
    if (heldSamples >= request.batchSamples) computeHeld();
  }
  computeHeld();
  if (progress && computed > 0) std::fprintf(stderr, "\r\033[K");
  std::string message;
  for (const std::string& e : errors) {
    if (!e.empty()) message += (message.empty() ? "" : "\nstructnum: ") + e;
  }
  if (!message.empty()) throw InputError(message);
  // A time/value record is sampled from its own first time, which the output does not show.
  for (const RecordSpectra& r : records) {
    if (r.record.startTime != 0.0) {
      std::fprintf(stderr,
                   "structnum: note: %s starts at t = %s s; its samples are taken from there "
                   "(start_time_s in JSON)\n",
                   where(r).c_str(), shortest(r.record.startTime).c_str());
    }
  }
  // What the checks of the periods tell (periods longer than the record are computed, but said
  // to be), those of one kind over several records gathered into one line.
  std::vector<RunNote> told;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const RecordSpectra& r = records[k];
    const double duration =
        static_cast<double>(r.sampleCount > 0 ? r.sampleCount - 1 : 0) * r.record.timeStep;
    const std::vector<double> longer =
        periodsBeyondRecord(r.sampleCount, r.record.timeStep, frequencies);
    for (const Note& note : notes[k]) {
      told.push_back({where(r), note, "", longer.empty() ? 0.0 : longer.back(), duration});
    }
  }
  std::fputs(noteLines(told, "record").c_str(), stderr);
  return records;
}

// The request's quantity of every damping of the record, in the reported units, broadened.
std::vector<BroadenedCurve> broadened(const RecordSpectra& r,
                                      Quantity q,
                                      double percent,
                                      BroadeningRule rule,
                                      AccelerationUnit unit) {
  std::vector<BroadenedCurve> out;
  const double factor = reportFactor(q, *r.record.unit, unit);
  for (const SpectrumCurve& c : r.spectrum.curves) {
    SpectrumTable t{r.spectrum.frequencies, {c[q]}};
    for (double& v : t.curves[0]) v *= factor;
    const SpectrumTable b = broaden(t, 0, percent, rule);
    out.push_back({c.damping, b.abscissae, b.curves[0]});
  }
  return out;
}

// Each record's plot and what it is called in messages, in the order compute() returns the
// records: known before any record is read, since a plot is named after the record's file. A
// record whose plot would share its name with another's keeps its file's extension in the name
// (the components of a station, AOM0051801241951.EW and .NS, are told apart by it).
std::vector<std::pair<std::string, std::string>> plotNames(
    const SpectrumRequest& request, const std::vector<RecordSpectra>& records) {
  std::vector<RecordSpectra> named;
  for (const RecordSpectra& record : records) {
    RecordSpectra n{record.file, record.channel, {}, {}, 0, std::nullopt, {}};
    n.record.name = record.record.name;
    if (!n.file.empty()) {
      n.record.name = fs::path(n.file).filename().string();
      if (n.channel > 0) n.record.name += " chan " + std::to_string(n.channel);
    }
    named.push_back(std::move(n));
  }
  const bool several = records.size() > 1;
  std::vector<std::string> paths;
  for (const RecordSpectra& n : named) paths.push_back(plotPath(request.plot, n, several));
  std::vector<std::string> whole;
  for (const RecordSpectra& n : named) whole.push_back(plotPath(request.plot, n, several, true));
  std::vector<std::pair<std::string, std::string>> names;
  for (std::size_t k = 0; k < named.size(); ++k) {
    // Files of one name in two folders stay one plot: refused when reserved, both named.
    const bool apart = std::count(paths.begin(), paths.end(), paths[k]) > 1 &&
                       std::count(whole.begin(), whole.end(), whole[k]) == 1;
    names.emplace_back(apart ? whole[k] : paths[k],
                       several ? "the plot of " + where(named[k]) : "--plot");
  }
  return names;
}

void run(const SpectrumRequest& request) {
  // Every output is named and checked before any record is read (two of them naming one file
  // is an input error); all are formed in memory and appear together once all are written.
  OutputFiles files(request.force);
  std::vector<ReadEarly> early;
  std::vector<RecordSpectra> inputs = recordsOf(request, early);
  std::vector<std::string> plots;
  std::vector<std::size_t> plotOutputs;
  if (!request.plot.empty()) {
    for (const auto& [path, what] : plotNames(request, inputs)) {
      refuseOutputsOverInputs({{what, path}}, request.files);
      plots.push_back(path);
      plotOutputs.push_back(files.reserve(path, what));
    }
  }
  const bool toStdout = !isFile(request.out);
  const std::size_t textOutput = files.reserveOut(request.out);
  for (const std::string& note : request.notes)
    std::fprintf(stderr, "structnum: note: %s\n", note.c_str());

  const std::vector<double> frequencies = frequencyList({}, request.periods);
  const std::vector<RecordSpectra> records =
      compute(request, frequencies, std::move(inputs), std::move(early));

  const AccelerationUnit unit = reportedUnit(records, request.outputUnit);
  if (unitsDiffer(records) && !request.outputUnit) {
    std::string units;
    for (const RecordSpectra& r : records) {
      const std::string u(name(*r.record.unit));
      if (units.find(u) == std::string::npos) units += (units.empty() ? "" : ", ") + u;
    }
    std::fprintf(stderr,
                 "structnum: note: the records' units differ (%s); accelerations are given in %s, "
                 "the unit of the first record, %s\n",
                 units.c_str(), std::string(name(unit)).c_str(), where(records.front()).c_str());
  }
  const bool json = request.format == OutputFormat::json;
  const bool long_ = request.layout == CsvLayout::long_;
  std::vector<std::vector<BroadenedCurve>> curves;
  std::string text;
  if (request.broadenPercent) {
    for (const RecordSpectra& r : records) {
      curves.push_back(
          broadened(r, request.quantity, *request.broadenPercent, request.broadenRule, unit));
    }
    text = json    ? broadenedJson(records, curves, request.quantity, unit, request)
           : long_ ? broadenedLongCsv(records, curves, request.quantity, unit)
                   : broadenedCsv(records, curves, request.quantity, unit);
  } else {
    text = json    ? spectraJson(records, unit, request)
           : long_ ? spectraLongCsv(records, unit)
                   : spectraCsv(records, request.dampings, unit);
  }
  for (std::size_t r = 0; r < plots.size(); ++r) {
    files.set(plotOutputs[r], plotBytes(spectrumPlot(records[r], request, unit,
                                                     request.broadenPercent ? &curves[r] : nullptr),
                                        plots[r], "--plot"));
  }
  files.set(textOutput, text);
  files.commit();
  // The demonstration's files are named by the tool, not the user: told with their whole path.
  const auto shown = [&](const std::string& path) {
    return request.demo ? fs::absolute(path).string() : path;
  };
  if (!toStdout) {
    sayWritten(shown(request.out), json ? count(records.size(), "record") : rowCount(text, 1));
  }
  for (std::size_t r = 0; r < plots.size(); ++r) {
    sayWritten(shown(plots[r]), "plot of " + where(records[r]));
  }
}

}  // namespace

void addSpectrumCommand(CLI::App& app) {
  auto a = std::make_shared<SpectrumOptions>();
  CLI::App* cmd = app.add_subcommand(
      "spectrum",
      "Response spectra of ground-acceleration records: Sd, Sv, PSV, Sa and PSA per damping, "
      "as CSV or JSON.");
  cmd->add_option(
      "RECORD", a->records,
      "Record files, " + recordFormatsHelp() + "; several are read and computed in parallel");
  cmd->add_flag("--demo", a->demo,
                "Use the built-in synthetic record; the output goes to structnum-demo.csv unless "
                "--out says otherwise");
  const CLI::Option* periods = addOscillatorOptions(
      *cmd, *a,
      "Periods [s]: a comma-separated list, or a file whose first column holds them; default the "
      "111 standard periods from 0.01 s to 20 s. A period must lie within 1e-6 to 1e5 time steps "
      "(sub-steps), where the oscillator keeps its accuracy; one longer than the record is "
      "computed with a warning (and listed under long_periods in JSON)",
      "Sub-steps per record step: 'auto' divides each step into ceil(10 dt / T) so short periods "
      "are resolved (this matches the NGA-West2 database's spectra); 'one' follows the samples "
      "(this matches programs that step at the record's own sample, such as smc2psa, and the C "
      "routine SPECFR)");
  cmd->add_option(
      "--units", a->units,
      "Unit of the record values (g, cm/s2 or m/s2), for files that state none; a file that "
      "states another is refused (--output-units converts the results, "
      "--units-override relabels a file whose stated unit is wrong)");
  addRecordChoices(*cmd, a->choices, "every channel, each a record of its own");
  addProcessingOptions(*cmd, a->processing);
  addDropUnusableOption(*cmd, a->dropUnusable);
  cmd->add_option("--output-units", a->outputUnits,
                  "Unit of the output's accelerations (g, cm/s2 or m/s2), every record's converted "
                  "to it (default: the unit of the first record)");
  const CLI::Option* dt = cmd->add_option("--dt", a->dt,
                                          "Time step [s] of one-column text records; for "
                                          "time/value text the step to resample at (default the "
                                          "file's own); refused for .AT2 and .smc records, which "
                                          "state their own");
  const CLI::Option* maxSamples =
      cmd->add_option("--max-samples", a->maxSamples,
                      "The most samples a time/value record may be resampled to (default " +
                          std::to_string(kSamplesPerRow) + " per row of the file and at most " +
                          std::to_string(kDefaultMaxSamples) + "; up to " +
                          std::to_string(kRoutineMaxSamples) + ")")
          ->check(sampleCount());
  cmd->add_option("--format", a->format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--layout", a->layout,
                  "CSV layout: 'wide', a column per quantity and damping named "
                  "<quantity>_<unit>_<damping> (psa_g_5pct, sv_cm_s_2pct), or 'long', one value "
                  "a row: record,damping,period_s,quantity,unit,value")
      ->check(CLI::IsMember({"wide", "long"}))
      ->capture_default_str();
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->add_option("--jobs,-j", a->jobs,
                  "Threads that read the records and compute their spectra (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  cmd->add_option("--batch-samples", a->batchSamples,
                  "Memory bound of many records: once the records read hold this many samples "
                  "(8 bytes each), their spectra are computed and their samples released before "
                  "more are read; the numbers do not depend on it")
      ->check(sampleCount())
      ->capture_default_str();
  cmd->add_option(
      "--plot", a->plot,
      "Write a plot against period to FILE.svg (or FILE.png), one curve per damping (with "
      "several records, one file each, named after the record); a file, not '-'");
  const CLI::Option* quantity =
      cmd->add_option("--quantity", a->quantity,
                      "Quantity to plot and to broaden: sd, sv, psv, sa or psa")
          ->check(CLI::IsMember({"sd", "sv", "psv", "sa", "psa"}))
          ->capture_default_str();
  cmd->add_option("--axes", a->axes, "Plot axes, x then y: log-log, log-lin, lin-log or lin-lin")
      ->check(CLI::IsMember({"log-log", "log-lin", "lin-log", "lin-lin"}))
      ->capture_default_str();
  cmd->add_flag("--tripartite", a->tripartite,
                "Plot PSV on four-way log axes with lines of constant Sd and PSA (with --plot; "
                "not with other --axes or --quantity)");
  const CLI::Option* broaden = cmd->add_option(
      "--broaden", a->broaden,
      "Broaden the peaks of --quantity by +-PCT % of their frequency; the output then holds that "
      "quantity, a column per damping (empty where a band edge of another damping's curve "
      "adds a row)");
  const CLI::Option* broadenRule =
      cmd->add_option(
             "--broaden-rule", a->broadenRule,
             "With --broaden, how it treats the raw curve between its periods: 'envelope' raises "
             "the "
             "plateaus to at least the raw curve interpolated log-log between its periods, "
             "so no broadened value is below it; 'plateau' is the exported routine SPREAD's "
             "rule, bit for bit, whose band edges can fall below the raw curve")
          ->check(CLI::IsMember({"plateau", "envelope"}))
          ->capture_default_str();
  auto filesFrom = std::make_shared<std::string>();
  addFilesFromOption(*cmd, *filesFrom);
  auto progress = std::make_shared<std::pair<bool, bool>>();
  CLI::Option* progressOn =
      cmd->add_flag("--progress", progress->first,
                    "Show the progress line (records done, their rate and the time left) on "
                    "standard error even where it is no terminal (by default: on a terminal)");
  cmd->add_flag("--no-progress", progress->second, "Never show the progress line")
      ->excludes(progressOn);
  cmd->footer(
      "Units: Sd in cm, Sv and PSV in cm/s, Sa and PSA in the unit of the first record for "
      "every record (--output-units chooses it; --units names the unit of files that state "
      "none).\nWith any of the processing options each record is processed first, as structnum "
      "process does, its zero pads kept; the spectra are of the processed acceleration.\n"
      "Examples:\n  "
      "structnum spectrum "
      "--demo\n  structnum spectrum "
      "RSN6_IMPVALL.I_I-ELC180.AT2 --plot elc180.svg --tripartite\n  structnum spectrum "
      "RSN6_IMPVALL.I_I-ELC180.AT2 --damping 0.02,0.05 --out elc180.csv");
  cmd->callback([a, dt, broaden, broadenRule, quantity, periods, maxSamples, filesFrom, progress] {
    a->records = expandRecordInputs(a->records, *filesFrom);
    a->broadenRuleGiven = broadenRule->count() > 0;
    a->dtGiven = dt->count() > 0;
    a->periodsGiven = periods->count() > 0;
    a->maxSamplesGiven = maxSamples->count() > 0;
    a->broadenGiven = broaden->count() > 0;
    a->quantityGiven = quantity->count() > 0;
    refuseOutputsOverInputs({{"--out", a->out}, {"--plot", a->plot}}, inputFiles(*a));
    SpectrumRequest request = parseSpectrumRequest(*a);
    request.progress = progress->first || (!progress->second && stderrIsTerminal());
    run(request);
  });
}

}  // namespace structnum::cli
