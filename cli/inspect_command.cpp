// `structnum inspect`: what the headers of record files tell (format, unit, step, samples,
// station, component, event, times, notes), every channel of a file of several, and the pairs of
// horizontal components the records form, as JSON: what a front end shows of the records before
// any computation, and which pairs it offers for the rotated spectra. The vertical and the pairs
// are the library's rule (isVertical, horizontalPairs in structnum/pairs.hpp), the record index's.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "printers.hpp"
#include "record_choices.hpp"
#include "record_inputs.hpp"
#include "structnum/pairs.hpp"
#include "structnum/records.hpp"

namespace structnum::cli {

namespace {

struct InspectOptions {
  std::vector<std::string> records;
  std::string filesFrom;
  std::string units;
  double dt = 0.0;
  RecordChoices choices;
  std::string out;
  bool force = false;
};

Json recordJson(const Record& r, const std::string& file) {
  Json j;
  j["name"] = r.name;
  j["file"] = file;
  j["channel"] = r.channel;
  j["title"] = r.title;
  j["format"] = std::string(name(r.format));
  j["record_unit"] = r.unit ? Json(std::string(name(*r.unit))) : Json(nullptr);
  j["time_step_s"] = r.timeStep;
  j["start_time_s"] = r.startTime;
  j["samples"] = r.samples.size();
  j["duration_s"] =
      r.samples.empty() ? 0.0 : r.timeStep * static_cast<double>(r.samples.size() - 1);
  j["station"] = r.station;
  j["component"] = r.component;
  j["sensor"] = r.sensor;
  j["event_time"] = r.eventTime;
  j["magnitude"] = r.magnitude;
  j["first_sample_time"] = r.firstSampleTime;
  j["filter"] = r.filter;
  j["vertical"] = isVertical(r);
  j["notes"] = r.notes;
  return j;
}

void runInspect(const InspectOptions& o) {
  const std::vector<std::string> files = expandRecordInputs(o.records, o.filesFrom);
  if (files.empty()) throw InputError("inspect: give one or more record files");
  RecordOptions options;
  options.unit = unitOption(o.units, "--units");
  if (o.dt > 0.0) options.timeStep = o.dt;
  applyRecordChoices(o.choices, options);
  Json root;
  root["records"] = Json::array();
  // The headers of every record, kept without their samples for the pairs.
  std::vector<Record> headers;
  std::vector<std::filesystem::path> paths;
  for (const std::string& file : files) {
    for (Record& r : readRecordFile(file, options, false)) {
      root["records"].push_back(recordJson(r, file));
      std::vector<double>().swap(r.samples);
      headers.push_back(std::move(r));
      paths.emplace_back(file);
    }
  }
  root["pairs"] = Json::array();
  for (const RecordPairing& pairing : horizontalPairs(headers, paths)) {
    Json p;
    p["first"] = pairing.first;
    p["second"] = pairing.second;
    p["by"] = pairing.by == PairedBy::headers ? "station and event time" : "file names";
    root["pairs"].push_back(p);
  }
  OutputFiles outputs(o.force);
  outputs.set(outputs.reserveOut(o.out), jsonDocument(root));
  outputs.commit();
}

}  // namespace

void addInspectCommand(CLI::App& app) {
  auto o = std::make_shared<InspectOptions>();
  CLI::App* cmd = app.add_subcommand(
      "inspect",
      "What the headers of record files tell, every channel of each, and the pairs of horizontal "
      "components they form (same station and event, or one folder and the same name but for the "
      "component), as JSON");
  cmd->add_option("records", o->records, "Record files or directories of them")
      ->type_name("FILE...");
  addFilesFromOption(*cmd, o->filesFrom);
  cmd->add_option("--units", o->units,
                  "Unit of the record values (g, cm/s2 or m/s2), for files that state none");
  cmd->add_option("--dt", o->dt, "Time step [s] of one-column text records");
  addRecordChoices(*cmd, o->choices, "every channel of a file of several");
  cmd->add_option("-o,--out", o->out, "Output file (default standard output)");
  cmd->add_flag("--force", o->force, "Replace an output file that is read-only");
  cmd->callback([o] { runInspect(*o); });
}

}  // namespace structnum::cli
