// The printers every command shares.
#include "printers.hpp"

#include <algorithm>

#include "text.hpp"

namespace structnum::cli {

OutputFormat outputFormat(const std::string& format,
                          const std::string& out,
                          OutputFormat fallback) {
  if (format == "json") return OutputFormat::json;
  if (format == "csv") return OutputFormat::csv;
  if (format == "table") return OutputFormat::table;
  const bool jsonOut = out.size() >= 5 && out.compare(out.size() - 5, 5, ".json") == 0;
  return jsonOut ? OutputFormat::json : fallback;
}

CsvTable::CsvTable(const std::vector<std::string>& columns) {
  for (std::size_t k = 0; k < columns.size(); ++k) text_ += (k > 0 ? "," : "") + columns[k];
  text_ += "\n";
}

CsvTable& CsvTable::cell(const std::string& text) {
  if (rowStarted_) text_ += ",";
  text_ += text;
  rowStarted_ = true;
  return *this;
}

CsvTable& CsvTable::text(const std::string& cell) { return this->cell(csvField(cell)); }
CsvTable& CsvTable::number(double v) { return cell(cli::number(v)); }
CsvTable& CsvTable::given(double v) { return cell(shortest(v)); }
CsvTable& CsvTable::blank() { return cell(""); }

void CsvTable::endRow() {
  text_ += "\n";
  rowStarted_ = false;
  ++rows_;
}

std::string jsonDocument(const Json& document) { return document.dump(2) + "\n"; }

std::string svgDocument(const Figure& figure) { return renderSvg(figure); }

std::string eventAndStation(const Record& record, bool component) {
  if (!record.title.empty()) return record.title;
  std::vector<std::string> parts;
  if (!record.magnitude.empty() || !record.eventTime.empty()) {
    std::string event = record.magnitude.empty() ? "event" : record.magnitude + " event";
    if (!record.eventTime.empty()) event += " of " + record.eventTime;
    parts.push_back(event);
  }
  if (!record.station.empty()) parts.push_back("station " + record.station);
  if (component && !record.component.empty()) parts.push_back(record.component);
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
  return text;
}

namespace {

// The records (or pairs) named in a summary before "and N more".
constexpr std::size_t kNamedInSummary = 5;

// What the notes of one kind say of `n` records or pairs, before their names.
std::string summaryOf(const std::vector<const RunNote*>& group, std::string_view noun) {
  const std::size_t n = group.size();
  const std::string many = std::to_string(n) + " " + std::string(noun) + "s";
  switch (group.front()->note.kind) {
    case NoteKind::periodsBeyondRecord: {
      double longest = 0.0, shortest = group.front()->duration;
      for (const RunNote* r : group) {
        longest = std::max(longest, r->longestPeriod);
        shortest = std::min(shortest, r->duration);
      }
      return many + " are shorter than some of their periods (the longest " + readable(longest) +
             " s, the shortest " + std::string(noun) + " " + readable(shortest) + " s)";
    }
    case NoteKind::unitConverted:
      return many + " have a component converted to the pair's unit";
    case NoteKind::timeStepRounded:
      return many + " have time steps that differ by rounding only, each taken as the first's";
    case NoteKind::samplesDropped:
      return many + " have samples of a component outside the part both share, left out";
    case NoteKind::samplesPadded:
      return many + " have a component padded with zeros to the length of the other";
    case NoteKind::startsAligned:
      return many + " have components that start at different stated times, aligned by time";
    case NoteKind::startUnknown:
      return many + " have a component whose start is not stated, taken as the other's";
    case NoteKind::padsKept:
      return many + " keep the zero pads of their processing";
    case NoteKind::noHighPass:
      return many + " are processed without a high-pass filter";
    case NoteKind::residualDrift:
      return many + " end with a displacement large against its peak after processing";
    case NoteKind::periodsBeyondUsableBand:
      return many + " have periods beyond the usable band of their processing";
    case NoteKind::cornersChosen:
      return many + " have their corners chosen from the signal-to-noise ratio";
    case NoteKind::highpassRaised:
      return many + " have their high-pass corner raised against drift";
    case NoteKind::matchNotMet:
      return many + " stopped short of the misfit limits of their match";
  }
  return many + " have notes";
}

}  // namespace

std::string noteLines(const std::vector<RunNote>& notes, std::string_view noun) {
  std::string lines;
  std::vector<bool> told(notes.size(), false);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    if (told[k]) continue;
    std::vector<const RunNote*> group;
    for (std::size_t i = k; i < notes.size(); ++i) {
      if (told[i] || notes[i].note.kind != notes[k].note.kind) continue;
      told[i] = true;
      group.push_back(&notes[i]);
    }
    const RunNote& first = *group.front();
    lines += "structnum: " + std::string(name(first.note.level)) + ": ";
    if (group.size() == 1) {
      lines +=
          (first.where.empty() ? "" : first.where + ": ") + first.note.message + first.hint + "\n";
      continue;
    }
    lines += summaryOf(group, noun) + ": ";
    for (std::size_t i = 0; i < group.size() && i < kNamedInSummary; ++i) {
      lines += (i > 0 ? ", " : "") + group[i]->where;
    }
    if (group.size() > kNamedInSummary) {
      lines += " and " + std::to_string(group.size() - kNamedInSummary) + " more";
    }
    if (first.note.kind == NoteKind::periodsBeyondRecord) {
      lines += "; their oscillators do not complete a cycle within them";
    }
    lines += first.hint + "\n";
  }
  return lines;
}

}  // namespace structnum::cli
