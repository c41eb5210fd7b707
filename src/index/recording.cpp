// The index room (src/index): a recording's files read, paired and computed into rows.
#include "index/recording.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "structnum/measures.hpp"
#include "structnum/pairs.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"

namespace structnum::internal {

namespace {

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(" \t\r") - b + 1));
}

// The fields of a title "event, date, station, component", as the NGA databases write the second
// line of an AT2 file; empty unless it has four.
std::vector<std::string> titleFields(const std::string& title) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = title.find(',', begin);
    fields.push_back(trimmed(std::string_view(title).substr(
        begin, comma == std::string::npos ? std::string::npos : comma - begin)));
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  if (fields.size() != 4) fields.clear();
  return fields;
}

// The first number in a magnitude as a file writes it ("Mw7.0", "M 6.7", "6.1").
std::optional<double> magnitudeOf(const std::string& text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] >= '0' && text[k] <= '9') {
      double value = 0.0;
      const auto [end, ec] = std::from_chars(text.data() + k, text.data() + text.size(), value);
      if (ec == std::errc{} && end != text.data() + k) return value;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

RecordRow headerRow(const Record& r, std::size_t file, const ComponentName& byName) {
  RecordRow row;
  row.file = file;
  row.channel = r.channel;
  row.title = r.title;
  row.station = r.station;
  row.component = r.component.empty() ? byName.component : r.component;
  row.sensor = r.sensor;
  row.eventTime = r.eventTime;
  row.magnitudeText = r.magnitude;
  row.magnitude = magnitudeOf(r.magnitude);
  row.vertical = isVerticalComponent(row.component);
  const std::vector<std::string> fields = titleFields(r.title);
  if (row.station.empty() && !fields.empty()) row.station = fields[2];
  if (!r.eventTime.empty()) {
    row.event = r.eventTime;
  } else if (!fields.empty()) {
    row.event = fields[0] + ", " + fields[1];
  }
  row.fileUnit = r.unit ? std::string(name(*r.unit)) : "";
  row.timeStep = r.timeStep;
  row.samples = static_cast<std::int64_t>(r.samples.size());
  row.duration = r.samples.empty() ? 0.0 : r.timeStep * static_cast<double>(r.samples.size() - 1);
  return row;
}

// The record's samples in g.
void toG(Record& r) {
  if (*r.unit != AccelerationUnit::g) {
    const double factor = centimetresPerSecondSquared(*r.unit);
    for (double& a : r.samples) a = a * factor / centimetresPerSecondSquared(AccelerationUnit::g);
    r.unit = AccelerationUnit::g;
  }
}

std::vector<double> psaOf(const Spectrum& s, std::size_t damping) { return s.curves[damping].psa; }

}  // namespace

FoundFile hashFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be opened");
  std::uint64_t h = 0xcbf29ce484222325ULL;
  std::int64_t size = 0;
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::streamsize n = in.gcount();
    for (std::streamsize k = 0; k < n; ++k) {
      h ^= static_cast<unsigned char>(buffer[k]);
      h *= 0x100000001b3ULL;
    }
    size += n;
  }
  if (in.bad()) throw std::runtime_error(path.string() + ": cannot be read");
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return {path, hex, size};
}

RecordingRows computeRecording(const RecordFileGroup& group,
                               std::span<const FoundFile> files,
                               std::span<const double> periods,
                               std::span<const double> dampings,
                               const std::optional<AccelerationUnit>& unit) {
  RecordingRows out;
  out.recording = group.stem;
  std::vector<double> frequencies(periods.size());
  for (std::size_t j = 0; j < periods.size(); ++j) frequencies[j] = 1.0 / periods[j];
  std::vector<Record> records;
  for (std::size_t f = 0; f < files.size(); ++f) {
    FileRow file{files[f].path.generic_string(), files[f].hash, "", "", "", files[f].size};
    const std::size_t before = records.size();
    try {
      if (files[f].hash.empty()) throw std::runtime_error("cannot be read");
      RecordOptions options;
      options.unit = unit;
      std::vector<Record> read = readRecords(files[f].path, options);
      const ComponentName byName = componentOfName(files[f].path.filename().string());
      std::vector<RecordRow> rows;
      for (Record& r : read) {
        file.format = std::string(optionName(r.format));
        if (!r.unit) {
          throw std::invalid_argument("states no unit of acceleration (give one for such files)");
        }
        RecordRow row = headerRow(r, out.files.size(), byName);
        toG(r);
        row.measures = recordMeasures(r.samples, r.timeStep, AccelerationUnit::g);
        rows.push_back(std::move(row));
      }
      for (std::size_t k = 0; k < read.size(); ++k) {
        out.records.push_back(std::move(rows[k]));
        records.push_back(std::move(read[k]));
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      records.resize(before);
      out.records.resize(before);
      file.error = e.what();
    }
    out.files.push_back(std::move(file));
  }
  // The pairs, by the library's rule, the station of an NGA title standing for the header's.
  std::vector<std::filesystem::path> paths;
  std::vector<std::size_t> horizontal;
  for (std::size_t k = 0; k < out.records.size(); ++k) {
    paths.push_back(files[out.records[k].file].path);
    if (records[k].station.empty()) records[k].station = out.records[k].station;
    if (!out.records[k].vertical) horizontal.push_back(k);
  }
  const std::vector<RecordPairing> pairings = horizontalPairs(records, paths);
  if (pairings.empty() && horizontal.size() == 2) {
    const std::string why = recordingConflict(records[horizontal[0]], records[horizontal[1]]);
    if (!why.empty()) {
      out.files[out.records[horizontal[0]].file].note = "not paired: " + why;
      out.files[out.records[horizontal[1]].file].note = "not paired: " + why;
    }
  }
  std::vector<bool> paired(out.records.size(), false);
  for (const RecordPairing& pairing : pairings) {
    RecordRow& a = out.records[pairing.first];
    RecordRow& b = out.records[pairing.second];
    try {
      PairOptions options;
      options.unit = AccelerationUnit::g;
      const ComponentPair pair =
          pairComponents(records[pairing.first], records[pairing.second], options);
      const RotatedSpectrum rotated =
          rotatedSpectrum(pair.first, pair.second, pair.timeStep, frequencies, dampings);
      PairRow p;
      p.record1 = pairing.first;
      p.record2 = pairing.second;
      p.station = a.station.empty() ? b.station : a.station;
      p.event = a.event.empty() ? b.event : a.event;
      p.magnitude = a.magnitude ? a.magnitude : b.magnitude;
      p.timeStep = pair.timeStep;
      p.samples = static_cast<std::int64_t>(pair.first.size());
      p.duration = pair.timeStep * static_cast<double>(pair.first.size() - 1);
      p.peaks = rotDPeakMotions(pair.first, pair.second, pair.timeStep);
      for (std::size_t d = 0; d < dampings.size(); ++d) {
        const RotatedCurve& c = rotated.curves[d];
        p.rotd50.push_back(c.rotd[1]);
        p.rotd100.push_back(c.rotd[2]);
        std::vector<double> first(periods.size()), second(periods.size());
        for (std::size_t j = 0; j < periods.size(); ++j) {
          first[j] = c.psaByAngle[j][0];
          second[j] = c.psaByAngle[j][90];
        }
        a.psa.push_back(std::move(first));
        b.psa.push_back(std::move(second));
      }
      out.pairs.push_back(std::move(p));
      paired[pairing.first] = paired[pairing.second] = true;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      out.files[a.file].note = std::string("not paired: ") + e.what();
      out.files[b.file].note = std::string("not paired: ") + e.what();
    }
  }
  // The spectra of every record not in the pair, alone; a record whose spectra fail fails its file.
  for (std::size_t k = 0; k < out.records.size(); ++k) {
    if (paired[k]) continue;
    try {
      const Spectrum s = spectrum(records[k].samples, records[k].timeStep, frequencies, dampings);
      for (std::size_t d = 0; d < dampings.size(); ++d) out.records[k].psa.push_back(psaOf(s, d));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      out.files[out.records[k].file].error = e.what();
    }
  }
  // A file with an error keeps no records (and so no pair).
  std::vector<RecordRow> kept;
  std::vector<std::size_t> newIndex(out.records.size(), SIZE_MAX);
  for (std::size_t k = 0; k < out.records.size(); ++k) {
    if (!out.files[out.records[k].file].error.empty()) continue;
    newIndex[k] = kept.size();
    kept.push_back(std::move(out.records[k]));
  }
  std::vector<PairRow> pairs;
  for (PairRow& p : out.pairs) {
    if (newIndex[p.record1] == SIZE_MAX || newIndex[p.record2] == SIZE_MAX) continue;
    p.record1 = newIndex[p.record1];
    p.record2 = newIndex[p.record2];
    pairs.push_back(std::move(p));
  }
  out.records = std::move(kept);
  out.pairs = std::move(pairs);
  return out;
}

}  // namespace structnum::internal
