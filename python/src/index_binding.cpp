// The record index and the selection from it (structnum/record_index.hpp), where the library is
// built with SQLite; without it both functions raise RuntimeError saying so.
#include <pybind11/stl.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"

#if defined(STRUCTNUM_SQLITE)
#include "structnum/record_index.hpp"
#include "structnum/targets.hpp"
#endif

namespace structnum::python {

namespace py = pybind11;

namespace {

#if !defined(STRUCTNUM_SQLITE)
[[noreturn]] void withoutSqlite() {
  throw std::runtime_error("structnum is built without SQLite (STRUCTNUM_SQLITE): no record index");
}
#endif

py::dict buildIndex(const std::vector<std::string>& inputs,
                    const std::string& database,
                    const std::vector<double>& dampings,
                    unsigned jobs,
                    std::size_t batchSize,
                    const std::optional<std::string>& units) {
#if defined(STRUCTNUM_SQLITE)
  IndexOptions options;
  options.dampings = dampings;
  if (jobs > 0) options.jobs = jobs;
  options.batchSize = batchSize;
  if (units) {
    options.unit = parseAccelerationUnit(*units);
    if (!options.unit)
      throw std::invalid_argument("units: '" + *units + "' is not g, cm/s2 or m/s2");
  }
  const std::vector<std::filesystem::path> paths(inputs.begin(), inputs.end());
  IndexSummary s;
  {
    py::gil_scoped_release release;
    s = buildRecordIndex(paths, database, options);
  }
  py::dict d;
  d["files"] = s.files;
  d["unchanged"] = s.unchanged;
  d["indexed"] = s.indexed;
  d["failed"] = s.failed;
  d["removed"] = s.removed;
  d["records"] = s.records;
  d["pairs"] = s.pairs;
  return d;
#else
  static_cast<void>(inputs), static_cast<void>(database), static_cast<void>(dampings);
  static_cast<void>(jobs), static_cast<void>(batchSize), static_cast<void>(units);
  withoutSqlite();
#endif
}

py::dict select(const std::string& database,
                const std::optional<std::string>& targetFile,
                const std::vector<double>& targetPeriods,
                const std::vector<double>& targetValues,
                std::size_t count,
                double periodFrom,
                double periodTo,
                double scaleMin,
                double scaleMax,
                std::size_t maxPerEvent,
                std::optional<double> magnitudeMin,
                std::optional<double> magnitudeMax,
                const std::string& measure,
                double damping) {
#if defined(STRUCTNUM_SQLITE)
  SelectionRequest request;
  if (targetFile) {
    request.target = readTargetFile(*targetFile);
  } else {
    request.target.periods = targetPeriods;
    request.target.values = targetValues;
    request.target.description = "the target given";
  }
  request.count = count;
  request.periodFrom = periodFrom;
  request.periodTo = periodTo;
  request.scaleMin = scaleMin;
  request.scaleMax = scaleMax;
  request.maxPerEvent = maxPerEvent;
  request.magnitudeMin = magnitudeMin;
  request.magnitudeMax = magnitudeMax;
  request.measure = parsePairMeasure(measure);
  request.damping = damping;
  Selection s;
  {
    py::gil_scoped_release release;
    s = selectRecords(database, request);
  }
  py::dict d;
  d["periods"] = toArray(std::move(s.periods));
  d["target"] = toArray(std::move(s.target));
  d["first_compared"] = s.firstCompared;
  d["last_compared"] = s.lastCompared;
  d["candidates"] = s.candidates;
  py::list suite;
  for (ScaledPair& p : s.suite) {
    py::dict one;
    one["pair_id"] = p.pairId;
    one["file_1"] = p.file1;
    one["file_2"] = p.file2;
    one["channel_1"] = p.channel1;
    one["channel_2"] = p.channel2;
    one["station"] = p.station;
    one["event"] = p.event;
    one["magnitude"] = p.magnitude ? py::object(py::float_(*p.magnitude)) : py::object(py::none());
    one["scale_factor"] = p.scaleFactor;
    one["clamped"] = p.clamped;
    one["misfit"] = p.misfit;
    one["spectrum"] = toArray(std::move(p.spectrum));
    suite.append(one);
  }
  d["suite"] = suite;
  return d;
#else
  static_cast<void>(database), static_cast<void>(targetFile), static_cast<void>(targetPeriods);
  static_cast<void>(targetValues), static_cast<void>(count), static_cast<void>(periodFrom);
  static_cast<void>(periodTo), static_cast<void>(scaleMin), static_cast<void>(scaleMax);
  static_cast<void>(maxPerEvent), static_cast<void>(magnitudeMin);
  static_cast<void>(magnitudeMax), static_cast<void>(measure), static_cast<void>(damping);
  withoutSqlite();
#endif
}

}  // namespace

void bindIndex(py::module_& m) {
#if defined(STRUCTNUM_SQLITE)
  m.attr("RECORD_INDEX") = true;
#else
  m.attr("RECORD_INDEX") = false;
#endif
  m.def("build_record_index", &buildIndex, py::arg("inputs"), py::arg("database"),
        py::arg("dampings"), py::arg("jobs"), py::arg("batch_size"), py::arg("units"));
  m.def("select_records", &select, py::arg("database"), py::arg("target_file"),
        py::arg("target_periods"), py::arg("target_values"), py::arg("count"),
        py::arg("period_from"), py::arg("period_to"), py::arg("scale_min"), py::arg("scale_max"),
        py::arg("max_per_event"), py::arg("magnitude_min"), py::arg("magnitude_max"),
        py::arg("measure"), py::arg("damping"));
}

}  // namespace structnum::python
