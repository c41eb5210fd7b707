// Records: the Record class (its samples a numpy view of the record's own storage, which the view
// keeps alive), read_record, read_records, record_channels and detect_record_format.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/pairs.hpp"
#include "structnum/records.hpp"

namespace structnum::python {

namespace {

RecordFormat formatArg(const std::string& text) {
  if (const auto format = parseRecordFormat(text)) return *format;
  throw py::value_error("format '" + text + "' is not one of " + recordFormatChoices(", "));
}

RecordOptions options(std::optional<double> dt,
                      const std::optional<std::string>& units,
                      const std::optional<std::string>& format,
                      std::optional<int> channel,
                      bool keepMean,
                      std::optional<std::size_t> maxSamples,
                      std::optional<std::size_t> maxSamplesPerRow,
                      bool unitsOverride) {
  RecordOptions o;
  o.timeStep = dt;
  if (units) o.unit = unitArg(*units);
  if (format) o.format = formatArg(*format);
  o.channel = channel;
  o.keepMean = keepMean;
  if (maxSamples) o.maxSamples = *maxSamples;
  if (maxSamplesPerRow) o.maxSamplesPerRow = *maxSamplesPerRow;
  if (unitsOverride && !o.unit) {
    throw py::value_error("units_override takes the unit of units=; give units g, cm/s2 or m/s2");
  }
  o.unitOverride = unitsOverride;
  return o;
}

std::optional<std::string> unitText(const Record& r) {
  if (!r.unit) return std::nullopt;
  return std::string(name(*r.unit));
}

// Binds `read` (a path and the options to a record or records) as a function of the path and the
// record options as keyword arguments; the file is read without the GIL.
template <typename Read>
void defReader(py::module_& m, const char* functionName, Read read) {
  m.def(
      functionName,
      [read](const std::filesystem::path& path, std::optional<double> dt,
             std::optional<std::string> units, std::optional<std::string> format,
             std::optional<int> channel, bool keepMean, std::optional<std::size_t> maxSamples,
             std::optional<std::size_t> maxSamplesPerRow, bool unitsOverride) {
        const RecordOptions o = options(dt, units, format, channel, keepMean, maxSamples,
                                        maxSamplesPerRow, unitsOverride);
        py::gil_scoped_release release;
        return read(path, o);
      },
      py::arg("path"), py::arg("dt") = py::none(), py::arg("units") = py::none(),
      py::arg("format") = py::none(), py::arg("channel") = py::none(), py::arg("keep_mean") = false,
      py::arg("max_samples") = py::none(), py::arg("max_samples_per_row") = py::none(),
      py::arg("units_override") = false);
}

}  // namespace

void bindRecords(py::module_& m) {
  py::class_<Record>(m, "Record", R"(A ground-acceleration record at a constant time step.

``samples`` is a numpy view of the record's own storage (no copy; the view keeps the record
alive), in ``unit``; ``dt`` in s. The header facts are strings, empty where the file does not
state them.)")
      .def(py::init([](py::handle samples, double dt, std::optional<std::string> unit,
                       std::string recordName, double startTime) {
             const DoubleArray a = vectorArg(samples, "samples");
             Record r;
             r.samples.assign(a.data(), a.data() + a.size());
             r.timeStep = dt;
             r.startTime = startTime;
             if (unit) r.unit = unitArg(*unit);
             r.name = std::move(recordName);
             return r;
           }),
           py::arg("samples"), py::arg("dt"), py::arg("unit") = py::none(), py::arg("name") = "",
           py::arg("start_time") = 0.0,
           "A record of the given samples (copied) at time step dt [s], in unit (g, cm/s2, m/s2).")
      .def_property_readonly(
          "samples",
          [](py::object self) {
            Record& r = self.cast<Record&>();
            return py::array_t<double>(static_cast<py::ssize_t>(r.samples.size()), r.samples.data(),
                                       self);
          },
          "The acceleration samples in `unit`: a view of the record's own storage.")
      .def_readonly("dt", &Record::timeStep, "The time step [s].")
      .def_readonly("name", &Record::name, "The file name without its folder.")
      .def_readonly("title", &Record::title, "The event and station line, where the file has one.")
      .def_property_readonly(
          "format", [](const Record& r) { return std::string(optionName(r.format)); },
          "The format's short name: at2, smc, two-column, one-column, knet, kiknet, cosmos, dmg, "
          "esm.")
      .def_property_readonly(
          "format_name", [](const Record& r) { return std::string(name(r.format)); },
          "The format's full name: 'PEER AT2', 'K-NET ASCII', ...")
      .def_readonly("start_time", &Record::startTime,
                    "The time of the first sample [s] (0 but for two-column text).")
      .def_property_readonly("unit", &unitText,
                             "The acceleration unit (g, cm/s2, m/s2), None where unknown.")
      .def_readonly("station", &Record::station)
      .def_readonly("component", &Record::component)
      .def_readonly("sensor", &Record::sensor)
      .def_readonly("event_time", &Record::eventTime)
      .def_readonly("magnitude", &Record::magnitude)
      .def_readonly("first_sample_time", &Record::firstSampleTime)
      .def_readonly("filter", &Record::filter)
      .def_readonly("channel", &Record::channel,
                    "The channel within a file of several, from 1; 0 in others.")
      .def_readonly("notes", &Record::notes, "What the reader did to the values, and how.")
      .def_property_readonly(
          "header",
          [](const Record& r) {
            py::dict out;
            const std::pair<const char*, const std::string*> facts[] = {
                {"title", &r.title},
                {"station", &r.station},
                {"component", &r.component},
                {"sensor", &r.sensor},
                {"event_time", &r.eventTime},
                {"magnitude", &r.magnitude},
                {"first_sample_time", &r.firstSampleTime},
                {"filter", &r.filter}};
            for (const auto& [key, value] : facts) {
              if (!value->empty()) out[key] = *value;
            }
            return out;
          },
          "What the file's header states (title, station, component, sensor, event_time,\n"
          "magnitude, first_sample_time, filter), the facts it does not state left out.")
      .def(
          "to_dict",
          [](py::object self) {
            const Record& r = self.cast<const Record&>();
            py::dict out;
            out["name"] = r.name;
            out["format"] = std::string(optionName(r.format));
            out["dt"] = r.timeStep;
            out["start_time"] = r.startTime;
            out["unit"] = unitText(r);
            out["channel"] = r.channel;
            out["header"] = self.attr("header");
            out["notes"] = r.notes;
            out["samples"] = self.attr("samples");
            return out;
          },
          "The record's fields by name (samples as the view).")
      .def("__len__", [](const Record& r) { return r.samples.size(); })
      .def("__repr__", [](const Record& r) {
        return "<structnum.Record " + (r.name.empty() ? std::string("(unnamed)") : r.name) + ": " +
               std::to_string(r.samples.size()) + " samples, dt " +
               py::repr(py::float_(r.timeStep)).cast<std::string>() + " s" +
               (r.unit ? ", " + std::string(name(*r.unit)) : std::string()) + ">";
      });

  defReader(m, "read_record", [](const std::filesystem::path& path, const RecordOptions& o) {
    return readRecord(path, o);
  });
  defReader(m, "read_records", [](const std::filesystem::path& path, const RecordOptions& o) {
    return readRecords(path, o);
  });
  m.def(
      "record_channels",
      [](const std::filesystem::path& path, std::optional<std::string> format) {
        RecordOptions o;
        if (format) o.format = formatArg(*format);
        py::gil_scoped_release release;
        return recordChannels(path, o);
      },
      py::arg("path"), py::arg("format") = py::none());
  m.def(
      "detect_record_format",
      [](const std::filesystem::path& path) {
        RecordFormat f;
        {
          py::gil_scoped_release release;
          f = detectRecordFormat(path);
        }
        return std::string(optionName(f));
      },
      py::arg("path"));
  m.def(
      "record_formats",
      [] {
        py::list formats;
        for (const RecordFormatInfo& f : recordFormats()) {
          formats.append(py::make_tuple(std::string(f.optionName), std::string(f.name),
                                        std::string(f.description), std::string(f.usualNames)));
        }
        return formats;
      },
      "The formats read, as the readers' table lists them: (short name, full name, description, "
      "usual file names) each.");
  m.def(
      "component_of_name",
      [](const std::string& fileName) {
        const ComponentName c = componentOfName(fileName);
        return py::make_tuple(c.stem, c.component);
      },
      py::arg("file_name"));
  m.def(
      "horizontal_pairs",
      [](const std::vector<Record>& records, const std::vector<std::filesystem::path>& files) {
        py::list pairs;
        for (const RecordPairing& p : horizontalPairs(records, files)) {
          pairs.append(
              py::make_tuple(p.first, p.second, p.by == PairedBy::headers ? "headers" : "names"));
        }
        return pairs;
      },
      py::arg("records"), py::arg("files"));
  m.attr("MAX_RECORD_SAMPLES") = kMaxRecordSamples;
  m.attr("MAX_SAMPLES_PER_ROW") = kMaxSamplesPerRow;
}

}  // namespace structnum::python
