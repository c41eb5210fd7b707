// `structnum inspect`: what the headers of record files tell (format, unit, step, samples,
// station, component, event, times, notes), every channel of a file of several, and the pairs of
// horizontal components the records form, as JSON: what a front end shows of the records before
// any computation, and which pairs it offers for the rotated spectra.
//
// Two records form a pair when they are the only two horizontal ones of a group: records with
// the same station and event time where both headers state them, else records whose names are
// the same once the component is taken away (the last word, "090", "NS", "HNE", or the digits
// that end the name). A record is vertical when its component reads as up or vertical (UP, UD,
// U-D, V, Z, a channel code ending in Z such as HNZ, "Vertical"), or, where the header states no
// component, when its name's last word does. Channels of one file pair only within the file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "printers.hpp"
#include "record_choices.hpp"
#include "record_inputs.hpp"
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

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool allDigits(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool vertical(const Record& r) {
  const std::string c = upper(r.component);
  if (c.empty()) {
    // Names such as "..._UP.AT2" or "...-UD.AT2" carry it where the header does not.
    const std::string n = upper(r.name.substr(0, r.name.find('.')));
    const std::size_t cut = n.find_last_of("_-");
    const std::string w = cut == std::string::npos ? n : n.substr(cut + 1);
    return w == "UP" || w == "UD" || w == "V" || w == "Z" || w == "DWN" ||
           (w.size() == 3 && w.back() == 'Z');
  }
  // A channel code of three (BNZ, HNZ, HHZ) ends in Z when it is the vertical one.
  const bool channelCode = c.size() == 3 && std::all_of(c.begin(), c.end(), [](char x) {
                             return std::isalnum(static_cast<unsigned char>(x)) != 0;
                           });
  return c == "UP" || c == "UD" || c == "U-D" || c == "V" || c == "Z" || c == "DOWN" ||
         (channelCode && c.back() == 'Z') || c.starts_with("VERT");
}

// The name less its extensions and its last word, the component: the word after the last '_' or
// '-' where it is a number (an azimuth, "090") or a short code ("NS", "E", "H1", "HNE"), else the
// digits that end the name ("Rinaldi228").
std::string nameStem(const Record& r) {
  // The extensions: the last ones of at most four characters (".AT2", ".AT2.smc", ".V2").
  std::string base = r.name;
  for (std::size_t dot = base.rfind('.');
       dot != std::string::npos && dot > 0 && base.size() - dot - 1 <= 4; dot = base.rfind('.')) {
    base.erase(dot);
  }
  const std::size_t cut = base.find_last_of("_-");
  if (cut != std::string::npos && cut > 0) {
    const std::string w = base.substr(cut + 1);
    const bool code = !w.empty() && w.size() <= 3 && std::all_of(w.begin(), w.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
    if (allDigits(w) || code) return base.substr(0, cut);
  }
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
  return base;
}

std::string groupKey(const Record& r) {
  if (!r.station.empty() && !r.eventTime.empty()) return "station " + r.station + " " + r.eventTime;
  return "name " + nameStem(r);
}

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
  j["vertical"] = vertical(r);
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
  std::map<std::string, std::vector<std::size_t>> groups;
  std::vector<std::string> keys;
  std::size_t index = 0;
  for (const std::string& file : files) {
    for (const Record& r : readRecordFile(file, options, false)) {
      root["records"].push_back(recordJson(r, file));
      if (!vertical(r)) {
        const std::string key = groupKey(r) + (r.channel > 0 ? " in " + file : "");
        if (!groups.count(key)) keys.push_back(key);
        groups[key].push_back(index);
      }
      ++index;
    }
  }
  root["pairs"] = Json::array();
  for (const std::string& key : keys) {
    const std::vector<std::size_t>& g = groups[key];
    if (g.size() != 2) continue;
    Json p;
    p["first"] = g[0];
    p["second"] = g[1];
    p["by"] = key.starts_with("station ") ? "station and event time" : "file names";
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
      "components they form (same station and event, else the same name but for the last word), "
      "as JSON");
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
