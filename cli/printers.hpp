// How every command of the tool prints its results: the one output format type, CSV tables built
// cell by cell (the wide layout, a column per value, and the long one, one value a row, alike),
// JSON documents and figures, each as the bytes the outputs receive.
#ifndef STRUCTNUM_CLI_PRINTERS_HPP
#define STRUCTNUM_CLI_PRINTERS_HPP

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/figures.hpp"
#include "structnum/notes.hpp"

namespace structnum::cli {

// What --format chooses: the aligned text table (section, combine, angles), CSV or JSON.
enum class OutputFormat { table, csv, json };

// The format --format names ("table", "csv" or "json"); where it names none, json for an --out
// ending in .json, else `fallback`.
OutputFormat outputFormat(const std::string& format,
                          const std::string& out,
                          OutputFormat fallback = OutputFormat::csv);

// A CSV table: the header line of its column names, then rows of cells, each row ended by
// endRow(). Results are written as number() writes them (10 significant digits), values the user
// gave as shortest() does, texts quoted where CSV needs it.
class CsvTable {
 public:
  explicit CsvTable(const std::vector<std::string>& columns);

  CsvTable& text(const std::string& cell);  // a text, quoted where it holds , " or a line break
  CsvTable& number(double v);               // a result: "0.3761079900", "1e-06"
  CsvTable& given(double v);                // a value as given: the shortest text reading back v
  CsvTable& blank();                        // an empty cell
  void endRow();

  std::size_t rows() const { return rows_; }  // the rows ended, less the header
  const std::string& text() const { return text_; }

 private:
  CsvTable& cell(const std::string& text);

  std::string text_;
  bool rowStarted_ = false;
  std::size_t rows_ = 0;
};

using Json = nlohmann::ordered_json;

// A JSON document as the tool writes it: indented by two spaces, a line break at its end.
std::string jsonDocument(const Json& document);

// A figure as its SVG document (the library's renderer).
std::string svgDocument(const Figure& figure);

// A record's event and station, for a figure's title: the file's title line where it has one
// (AT2, SMC), else what its header tells, "M6.2 event of 2018/01/24 19:51:00 JST, station
// AOM005, E-W" (without the component where `component` is false); empty where it tells nothing.
std::string eventAndStation(const Record& record, bool component = true);

// A note the library gave for one record (or pair) of a run: where it arose, what the tool adds
// to its line, and for periods longer than the record the longest of them and the duration.
struct RunNote {
  std::string where;  // "a.AT2", "a.AT2 and b.AT2"; empty: the run's one record or pair
  Note note;
  std::string hint;                            // " (--pad-shorter keeps them)"
  double longestPeriod = 0.0, duration = 0.0;  // NoteKind::periodsBeyondRecord
};

// The lines of standard error for the notes of a run, each "structnum: warning: ..." with its
// line break, a kind in the order it first arose. A kind told of one record (or pair) is its own
// line, after where it arose; a kind told of several is one line that counts them, gives the
// extremes that matter (the longest period, the shortest record) and names the first few:
// "structnum: warning: 144 records are shorter than some of their periods (the longest 20 s, the
// shortest record 9.99 s): a.AT2, b.AT2, ... and 139 more; ...". `noun` is "record" or "pair".
std::string noteLines(const std::vector<RunNote>& notes, std::string_view noun);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_PRINTERS_HPP
