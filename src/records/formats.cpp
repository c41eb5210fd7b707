// The table of the formats read here: for each, its names, what it is, the file names it usually
// has, how its content tells it apart and its reader. The detection, the names of the formats and
// every list of them (the tool's --format-in, its help, the Python docstrings, the README's table
// by a test) come from this one table.
#include <algorithm>
#include <array>

#include "records/record_reading.hpp"

namespace structnum::records {

namespace {

bool hasSmcExtension(const std::filesystem::path& path) {
  return upper(path.extension().string()) == ".SMC";
}

bool looksLikeAt2(const TextFile& file) {
  if (upper(file.path.extension().string()) == ".AT2") return true;
  if (file.lines.size() < 4) return false;
  const std::string u = upper(file.lines[3]);
  return u.find("NPTS") != std::string::npos && u.find("DT") != std::string::npos;
}

std::optional<RecordFormat> detectKnet(TextFile& file) { return knetFormat(file); }

template <bool (*looks)(const TextFile&), RecordFormat format>
std::optional<RecordFormat> detectBy(TextFile& file) {
  if (looks(file)) return format;
  return std::nullopt;
}

std::optional<RecordFormat> detectSmc(TextFile& file) {
  if (hasSmcExtension(file.path)) return RecordFormat::smc;
  return std::nullopt;
}

// Any file that is none of the others: one- or two-column text by the values on its lines.
std::optional<RecordFormat> detectText(TextFile& file) {
  file.holdAll();
  return textWidth(file) == 1 ? RecordFormat::oneColumn : RecordFormat::twoColumn;
}

template <Record (*readOne)(TextFile&, const RecordOptions&)>
std::vector<Record> readAsOne(TextFile& file, const RecordOptions& options) {
  std::vector<Record> records;
  records.push_back(readOne(file, options));
  return records;
}

Record readAt2Of(TextFile& file, const RecordOptions& options) { return readAt2(file, options); }
Record readTextOf(TextFile& file, const RecordOptions& options) {
  file.holdAll();
  return readText(file, options);
}

template <std::vector<Record> (*readMany)(const TextFile&, const RecordOptions&)>
std::vector<Record> readHeld(TextFile& file, const RecordOptions& options) {
  file.holdAll();
  return readMany(file, options);
}

// In the order the formats are listed. A format without a detector is told apart by the detector
// of the format beside it (KiK-net by K-NET's, one-column text by two-column text's).
const std::array<FormatEntry, 9> kFormats = {{
    {{RecordFormat::at2, "at2", "PEER AT2",
      "PEER NGA acceleration in g: a 4-line header with NPTS= and DT= on its fourth line (both "
      "header variants), told by that line or the .AT2 extension",
      ".AT2"},
     6,
     &detectBy<looksLikeAt2, RecordFormat::at2>,
     &readAsOne<readAt2Of>},
    {{RecordFormat::smc, "smc", "USGS SMC",
      "USGS strong-motion acceleration in cm/s2, the step from its sampling rate, told by the .smc "
      "extension; velocity, displacement and spectra files are refused",
      ".smc"},
     5,
     &detectSmc,
     &readAsOne<readSmc>},
    {{RecordFormat::twoColumn, "two-column", "time/value text",
      "two columns of time and acceleration, resampled from the first time at their own constant "
      "step or the one given",
      ".txt .csv"},
     7,
     &detectText,
     &readAsOne<readTextOf>},
    {{RecordFormat::oneColumn, "one-column", "one-column text",
      "one column of acceleration at the time step given", ".txt"},
     7,
     nullptr,
     &readAsOne<readTextOf>},
    {{RecordFormat::knet, "knet", "K-NET ASCII",
      "NIED K-NET: a 17-line labelled header, counts times its scale factor in gal, the mean "
      "removed",
      ".EW .NS .UD"},
     1,
     &detectKnet,
     &readHeld<readKnet>},
    {{RecordFormat::kiknet, "kiknet", "KiK-net ASCII",
      "NIED KiK-net: K-NET's layout, channels 1 to 3 the borehole sensor and 4 to 6 the surface",
      ".EW1 .NS1 .UD1 .EW2 .NS2 .UD2"},
     1,
     nullptr,
     &readHeld<readKnet>},
    {{RecordFormat::cosmos, "cosmos", "COSMOS V2",
      "COSMOS Volume 2 acceleration by its declared Fortran formats, every channel block a record",
      ".V2 .V2c"},
     2,
     &detectBy<looksLikeCosmos, RecordFormat::cosmos>,
     &readHeld<readCosmos>},
    {{RecordFormat::dmg, "dmg", "CSMIP/DMG V2",
      "CSMIP/DMG Volume 2: the acceleration block of each channel, a record each", ".V2"},
     3,
     &detectBy<looksLikeDmg, RecordFormat::dmg>,
     &readHeld<readDmg>},
    {{RecordFormat::esm, "esm", "ESM ASCII",
      "Engineering Strong-Motion database and AFAD acceleration: a KEY: value header, one value a "
      "line",
      ".ASC .asc"},
     4,
     &detectBy<looksLikeEsm, RecordFormat::esm>,
     &readHeld<readEsm>},
}};

const std::array<RecordFormatInfo, kFormats.size()> kInfos = [] {
  std::array<RecordFormatInfo, kFormats.size()> infos{};
  for (std::size_t k = 0; k < kFormats.size(); ++k) infos[k] = kFormats[k].info;
  return infos;
}();

// The entries with a detector, in the order the detectors are tried.
const std::vector<const FormatEntry*> kDetectionOrder = [] {
  std::vector<const FormatEntry*> order;
  for (const FormatEntry& e : kFormats) {
    if (e.detect != nullptr) order.push_back(&e);
  }
  std::stable_sort(order.begin(), order.end(), [](const FormatEntry* a, const FormatEntry* b) {
    return a->detectionRank < b->detectionRank;
  });
  return order;
}();

}  // namespace

std::span<const FormatEntry> formatTable() noexcept { return kFormats; }

const FormatEntry& entryOf(RecordFormat format) noexcept {
  for (const FormatEntry& e : kFormats) {
    if (e.info.format == format) return e;
  }
  return kFormats.front();  // every RecordFormat is in the table
}

RecordFormat detect(TextFile& file) {
  for (const FormatEntry* e : kDetectionOrder) {
    if (const auto format = e->detect(file)) return *format;
  }
  return RecordFormat::twoColumn;  // not reached: the text detector answers for any file
}

}  // namespace structnum::records

namespace structnum {

std::span<const RecordFormatInfo> recordFormats() noexcept { return records::kInfos; }

std::string_view name(RecordFormat format) noexcept { return records::entryOf(format).info.name; }

std::string_view optionName(RecordFormat format) noexcept {
  return records::entryOf(format).info.optionName;
}

std::optional<RecordFormat> parseRecordFormat(std::string_view text) {
  const std::string u = records::upper(records::trim(text));
  for (const RecordFormatInfo& f : recordFormats()) {
    if (records::upper(f.optionName) == u) return f.format;
  }
  return std::nullopt;
}

std::string recordFormatChoices(std::string_view lastSeparator) {
  std::string text;
  const auto formats = recordFormats();
  for (std::size_t k = 0; k < formats.size(); ++k) {
    if (k > 0) text += k + 1 == formats.size() ? lastSeparator : std::string_view(", ");
    text += formats[k].optionName;
  }
  return text;
}

}  // namespace structnum
