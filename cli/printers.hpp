// How every command of the tool prints its results: the one output format type, CSV tables built
// cell by cell (the wide layout, a column per value, and the long one, one value a row, alike),
// JSON documents and figures, each as the bytes the outputs receive.
#ifndef STRUCTNUM_CLI_PRINTERS_HPP
#define STRUCTNUM_CLI_PRINTERS_HPP

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/figures.hpp"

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

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_PRINTERS_HPP
