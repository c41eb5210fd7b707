// `structnum rotd --pairs FILE`: the rotated spectra of many pairs in one run. The pairs are read
// from the file, each pair's components read and paired by the library's rule and its spectra
// computed as one job on the process's pool, and the results written as one CSV (leading h1 and
// h2 columns) or one JSON document listing the pairs. Every pair is read and computed; all that
// cannot be used are reported together, and then nothing is written. A line whose records the
// library's rule of recordings (structnum/pairs.hpp) says are no pair of horizontal components,
// a vertical among them or headers of two stations, events or sensors, is one of those.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common.hpp"
#include "output.hpp"
#include "printers.hpp"
#include "rotd_results.hpp"
#include "structnum/notes.hpp"
#include "structnum/pairs.hpp"
#include "structnum/parallel.hpp"
#include "structnum/version.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool equivalent = fs::equivalent(a, b, ec);
  if (!ec) return equivalent;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// One pair as read and computed; its samples released once its spectra are.
struct PairRun {
  Component c1, c2;
  std::size_t samples1 = 0, samples2 = 0;
  PairResult result;
  std::vector<double> longer;
  std::vector<RunNote> notes;
  std::string error;
};

// Throws: InputError where the records are no pair of horizontal components by the library's rule.
void checkHorizontal(const PairFiles& files, const Record& h1, const Record& h2) {
  const std::string at = "--pairs: " + files.h1 + "," + files.h2 + ": ";
  for (const auto& [given, r] : {std::pair{&files.h1, &h1}, std::pair{&files.h2, &h2}}) {
    if (isVertical(*r)) {
      throw InputError(at + *given + " is a vertical component" +
                       (r->component.empty() ? "" : " (" + r->component + ")") +
                       "; give the two horizontal components of one station");
    }
  }
  const std::string why = recordingConflict(h1, h2);
  if (!why.empty()) throw InputError(at + "not the components of one recording: " + why);
}

// Reads and computes one pair in `unit` (the first pair's H1 unit unless --output-units gave
// one; `unit` empty: the pair's own, for the first pair), keeping what the outputs need.
void computeOne(PairRun& run,
                const PairFiles& files,
                const RotdRequest& request,
                const std::vector<double>& frequencies,
                AccelerationUnit unit) {
  const RecordOptions& options = request.base.recordOptions;
  if (run.c1.file.empty()) run.c1 = readComponent(files.file1, options);
  if (run.c2.file.empty()) run.c2 = readComponent(files.file2, options);
  checkHorizontal(files, run.c1.record, run.c2.record);
  run.result = computePair(request, frequencies, run.c1, run.c2, unit);
  const ComponentPair& pair = run.result.pair;
  run.longer = periodsBeyondRecord(pair.first.size(), pair.timeStep, frequencies);
  run.notes = runNotes(run.result, files.h1 + " and " + files.h2, run.longer);
  run.samples1 = run.c1.record.samples.size();
  run.samples2 = run.c2.record.samples.size();
  std::vector<double>().swap(run.c1.record.samples);
  std::vector<double>().swap(run.c2.record.samples);
  std::vector<double>().swap(run.result.pair.first);
  std::vector<double>().swap(run.result.pair.second);
}

}  // namespace

std::vector<PairFiles> readPairsFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw InputError("--pairs: " + path + ": cannot be opened: " + std::strerror(errno));
  // A relative path is joined to the file's folder as written, with '/' (which Windows takes
  // too), so that a pair's files are named as they would be on the command line.
  const std::string folder = fs::path(path).parent_path().string();
  const auto opened = [&](const std::string& given) {
    return fs::path(given).is_absolute() || folder.empty() ? given : folder + "/" + given;
  };
  std::vector<PairFiles> pairs;
  std::string line;
  std::size_t lineNo = 0;
  bool first = true;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    const std::string at = "--pairs: " + path + ":" + std::to_string(lineNo) + ": ";
    const std::size_t comma = text.find(',');
    const std::string h1 = trimmed(text.substr(0, comma));
    const std::string h2 = comma == std::string::npos ? "" : trimmed(text.substr(comma + 1));
    const bool header = first && (h1 == "h1" || h1 == "H1") && (h2 == "h2" || h2 == "H2");
    first = false;
    if (header) continue;
    if (h1.empty() || h2.empty() || h2.find(',') != std::string::npos) {
      throw InputError(at + "'" + text + "' is not a pair H1,H2 of two files");
    }
    PairFiles p{h1, h2, opened(h1), opened(h2)};
    if (sameFile(p.file1, p.file2)) {
      throw InputError(at + h1 + (h1 == h2 ? " is given twice" : " and " + h2 + " are one file") +
                       "; give the two components of one station");
    }
    pairs.push_back(std::move(p));
  }
  if (pairs.empty()) throw InputError("--pairs: " + path + ": holds no pairs (lines H1,H2)");
  return pairs;
}

void runPairs(const RotdRequest& request, const std::vector<PairFiles>& pairs) {
  const SpectrumRequest& b = request.base;
  OutputFiles files(b.force);  // named and checked before a record is read
  const std::size_t textOutput = files.reserveOut(b.out);
  for (const std::string& note : b.notes) {
    std::fprintf(stderr, "structnum: note: %s\n", note.c_str());
  }
  const std::vector<double> frequencies = frequencyList({}, b.periods);
  std::vector<PairRun> runs(pairs.size());
  // The accelerations of every pair in one unit: --output-units, else the first pair's H1's,
  // which is read first to know it.
  std::optional<AccelerationUnit> unit = b.outputUnit;
  if (!unit) {
    try {
      runs[0].c1 = readComponent(pairs[0].file1, b.recordOptions);
      unit = *runs[0].c1.record.unit;
    } catch (const InputError& e) {
      runs[0].error = e.what();
    }
  }
  parallelFor(pairs.size(), b.jobs, [&](std::size_t k) {
    PairRun& run = runs[k];
    if (!run.error.empty() || !unit) return;
    try {
      computeOne(run, pairs[k], request, frequencies, *unit);
    } catch (const std::bad_alloc&) {
      throw;  // no fault of the pair's: reported as out of memory
    } catch (const std::exception& e) {
      run.error = e.what();
    }
  });
  std::string message;
  for (const PairRun& run : runs) {
    if (!run.error.empty()) message += (message.empty() ? "" : "\nstructnum: ") + run.error;
  }
  if (!message.empty()) throw InputError(message);
  std::vector<RunNote> notes;
  for (const PairRun& run : runs) notes.insert(notes.end(), run.notes.begin(), run.notes.end());
  std::fputs(noteLines(notes, "pair").c_str(), stderr);

  const bool json = b.format == OutputFormat::json;
  std::string text;
  if (json) {
    Json root;
    root["generator"] = "structnum " + std::string(structnum::version());
    root["pairs"] = Json::array();
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const PairRun& run = runs[k];
      Json one;
      one["h1"] = pairs[k].h1;
      one["h2"] = pairs[k].h2;
      const Json all = rotdJsonObject(request, run.result, run.c1, run.c2, *unit, run.longer,
                                      run.samples1, run.samples2);
      for (const auto& [key, value] : all.items()) {
        if (key != "generator") one[key] = value;
      }
      root["pairs"].push_back(std::move(one));
    }
    text = jsonDocument(root);
  } else {
    // Each pair's rows as `rotd H1 H2` writes them, after the pair's two files.
    for (std::size_t k = 0; k < runs.size(); ++k) {
      std::istringstream rows(rotdCsv(request, runs[k].result, *unit));
      std::string row;
      std::getline(rows, row);
      if (k == 0) text += "h1,h2," + row + "\n";
      const std::string lead = csvField(pairs[k].h1) + "," + csvField(pairs[k].h2) + ",";
      while (std::getline(rows, row)) text += lead + row + "\n";
    }
  }
  files.set(textOutput, text);
  files.commit();
  if (isFile(b.out)) {
    sayWritten(b.out, json ? count(runs.size(), "pair") : rowCount(text, 1));
  }
}

}  // namespace structnum::cli
