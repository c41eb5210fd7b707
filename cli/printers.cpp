// The printers every command shares.
#include "printers.hpp"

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

}  // namespace structnum::cli
