// `structnum index DIR... --db FILE`: the record index of one's own records in SQLite, built or
// brought up to date (docs/index-schema.md describes its tables).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"

#if defined(STRUCTNUM_SQLITE)
#include "structnum/record_index.hpp"
#endif

namespace structnum::cli {

namespace {

struct IndexArgs {
  std::vector<std::string> inputs;
  std::string db;
  std::string dampings;
  std::string jobs;
  std::size_t batch = 64;
  std::string units;
  bool quiet = false;
};

#if defined(STRUCTNUM_SQLITE)
unsigned jobsOf(const std::string& j) {
  if (j.empty() || j.size() > 4 || j.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(j) < 1) {
    throw InputError("--jobs: '" + j + "' is not a number of threads from 1 to 9999");
  }
  return static_cast<unsigned>(std::stoi(j));
}

void runIndex(const IndexArgs& a) {
  IndexOptions options;
  if (!a.dampings.empty()) options.dampings = parseList(a.dampings, "--dampings");
  if (!a.jobs.empty()) options.jobs = jobsOf(a.jobs);
  if (a.batch == 0) throw InputError("--batch: 0; give at least 1 recording a batch");
  options.batchSize = a.batch;
  if (!a.units.empty()) {
    options.unit = parseAccelerationUnit(a.units);
    if (!options.unit) throw InputError("--units: '" + a.units + "' is not g, cm/s2 or m/s2");
  }
  const bool progress = !a.quiet && stderrIsTerminal();
  if (progress) {
    options.progress = [](const IndexProgress& p) {
      std::fprintf(stderr, "\rstructnum: %zu of %zu recordings indexed", p.groupsDone,
                   p.groupsTotal);
    };
  }
  std::vector<std::filesystem::path> inputs(a.inputs.begin(), a.inputs.end());
  const IndexSummary s = buildRecordIndex(inputs, a.db, options);
  if (progress) std::fputs("\n", stderr);
  std::fprintf(stderr,
               "structnum: %s: %zu files found, %zu indexed (%zu failed, kept with their error), "
               "%zu unchanged, %zu removed; %zu records and %zu pairs in the index\n",
               a.db.c_str(), s.files, s.indexed, s.failed, s.unchanged, s.removed, s.records,
               s.pairs);
}
#endif

}  // namespace

void addIndexCommand(CLI::App& app) {
  auto a = std::make_shared<IndexArgs>();
  CLI::App* cmd = app.add_subcommand(
      "index",
      "Index every record under the folders in an SQLite database: header facts, content hash, "
      "measures, the spectra of every record and the RotD50 and RotD100 of every pair at the 111 "
      "standard periods (g, 5 % and --dampings). Files already indexed with the same content are "
      "skipped; each batch is committed in its own transaction, so an interrupted build resumes.");
  cmd->footer(
      "Pairs: files of one folder whose names differ only in the component (EW/NS, HNE/HNN, "
      "...180/...270) and whose headers agree; see docs/index-schema.md.\nExample:\n  "
      "structnum index records/ --db records.sqlite --dampings 0.02");
  cmd->add_option("DIR", a->inputs, "Folders (searched recursively) or record files")->required();
  cmd->add_option("--db", a->db, "The index database, created where missing")->required();
  cmd->add_option("--dampings", a->dampings, "Dampings stored beside 0.05 (e.g. 0.02,0.1)");
  cmd->add_option("--jobs,-j", a->jobs, "Threads that compute (default: the processors given)");
  cmd->add_option("--batch", a->batch, "Recordings committed in one transaction (default 64)");
  cmd->add_option("--units", a->units, "Unit of records whose file states none (g, cm/s2, m/s2)");
  cmd->add_flag("--quiet,-q", a->quiet, "No progress line");
  cmd->callback([a] {
#if defined(STRUCTNUM_SQLITE)
    runIndex(*a);
#else
    static_cast<void>(a);
    throw InputError("index: this structnum is built without SQLite (STRUCTNUM_SQLITE)");
#endif
  });
}

}  // namespace structnum::cli
