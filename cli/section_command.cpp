// `structnum section`: the twelve properties of a cross-section, by shape name or code, or by
// designation from a shape table. The arguments are turned into a typed request (the shape
// named, its dimensions counted and named, the table read), the properties computed with the
// C++ API and printed as a table, CSV or JSON.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "printers.hpp"
#include "structnum/sections.hpp"
#include "structnum/shape_table.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

// Computes and prints the twelve properties of one cross-section. The callback copies the parsed
// options into run(), which gets the dimensions either from the numbers typed or from a row of a
// shape table, then takes one of two routes: by shape name, or by numeric shape code. Both routes
// fill a list of dimension names parallel to the dimensions, and twelve values that share their
// index with kSectionPropertyInfo and tabulatedValues(). The text is built whole in memory as
// JSON, CSV or a table before anything is written, so input that is refused leaves no output.
struct SectionArgs {
  std::string shape;
  std::vector<std::string> dims;
  std::string format = "table";
  std::string unit = "mm";
  std::string out;
  bool force = false;
  std::string table;  // a shape table: SHAPE is a designation in it
  bool si = false;
  // Set from the option's count in the callback, because the text "mm" alone cannot tell a typed
  // unit from the default.
  bool unitGiven = false;
};

// The four dimensions of an I-shape of equal flanges.
constexpr const char* kEqualFlangeNames = "depth flange_width flange_thickness web_thickness";

// The label of a length raised to a power: "mm" with 1 stays "mm", with 4 it becomes "mm^4".
std::string unitPower(const std::string& unit, int power) {
  return power == 1 ? unit : unit + "^" + std::to_string(power);
}

// The shape a code stands for, as the text output names it ("rectangle", "circle" for a pipe of
// no wall), and the names of the positions of the routine's vector that the code reads: the
// shape's own dimensions where they are the vector, else (codes 7 and 9: diameter, two unused,
// wall thickness) the shape's first and last dimensions at the first and last positions and
// the positions between named unused_2, unused_3.
struct CodeShape {
  std::string name;  // empty for a code no shape has
  std::vector<std::string> dimensions;
};

CodeShape codeShape(int code, const std::vector<double>& dims) {
  // The further code 9 reads the vector as the code of the pipe and the circle does.
  const int own = std::ranges::count(shapes(), code, &ShapeInfo::code) > 0 ? code : 7;
  const ShapeInfo* widest = nullptr;
  for (const ShapeInfo& s : shapes()) {
    if (s.code == own && (widest == nullptr || s.dimensions.size() > widest->dimensions.size())) {
      widest = &s;
    }
  }
  CodeShape c;
  const std::size_t n = dims.size();
  if (widest == nullptr || widest->dimensions.empty() || n == 0) {
    for (std::size_t k = 0; k < n; ++k)
      c.dimensions.push_back("dims(" + std::to_string(k + 1) + ")");
    return c;
  }
  c.name = std::string(widest->name);
  const auto& names = widest->dimensions;
  if (names.size() == n) {
    for (const DimensionInfo& d : names) c.dimensions.emplace_back(d.name);
    return c;
  }
  for (std::size_t k = 0; k < n; ++k) {
    c.dimensions.push_back(k == 0       ? std::string(names.front().name)
                           : k + 1 == n ? std::string(names.back().name)
                                        : "unused_" + std::to_string(k + 1));
  }
  // A pipe of no wall is the circle.
  for (const ShapeInfo& s : shapes()) {
    if (s.shape == Shape::circle && s.code == own && dims.back() == 0.0) c.name = s.name;
  }
  return c;
}

// The table's value of each of the twelve properties, where it gives one.
std::array<std::optional<double>, 12> tabulatedValues(const TabulatedShape& s) {
  // The order must stay that of kSectionPropertyInfo, since the writers index both with the same
  // k. The two empty entries hold places 4 and 5 so that the moduli and radii after them keep
  // theirs.
  return {s.area,     s.torsionConstant, s.inertiaX, s.inertiaY, std::nullopt, std::nullopt,
          s.modulusX, s.modulusY,        s.plasticX, s.plasticY, s.gyrationX,  s.gyrationY};
}

// What `structnum section` is to compute: the shape and its dimensions, checked and named, and
// how to print them.
struct SectionRequest {
  std::optional<TabulatedShape> tabulated;  // from --table
  std::string table;                        // the table's file
  std::optional<Shape> shape;               // by name (or the table's); none for a code
  int code = 0;
  bool equalFlanges = false;       // an I-shape by its four dimensions
  std::string given;               // SHAPE as given (the code's text for a code)
  std::string title;               // the shape as the text output names it
  std::vector<double> dims;        // in the order of the shape, or of the routine's vector
  std::vector<std::string> names;  // of each dimension
  OutputFormat format = OutputFormat::table;
  std::string unit, out;
  bool force = false;
};

// Throws: InputError naming the shape, the dimension or the option at fault.
SectionRequest parseSectionRequest(SectionArgs a) {
  SectionRequest r;
  if (!a.table.empty()) {
    if (!a.dims.empty()) {
      throw InputError("section: with --table give the DESIGNATION alone; " +
                       std::to_string(a.dims.size()) + " more value" +
                       (a.dims.size() == 1 ? " is" : "s are") + " given");
    }
    const ShapeTable table = ShapeTable::read(a.table);
    try {
      r.tabulated = table.lookup(a.shape, a.si ? TableUnits::si : TableUnits::us);
    } catch (const std::invalid_argument& e) {
      throw InputError(std::string("section: ") + e.what());
    }
    if (!a.unitGiven) a.unit = a.si ? "mm" : "in";
    a.shape = std::string(shapeInfo(r.tabulated->shape).name);
  } else if (a.si) {
    throw InputError("section: --si chooses the SI columns of a --table");
  }
  for (std::size_t k = 0; k < a.dims.size(); ++k) {
    const auto v = parseNumber(a.dims[k]);
    if (!v)
      throw InputError("section: dimension " + std::to_string(k + 1) + " '" + a.dims[k] +
                       "' is not a number");
    r.dims.push_back(*v);
  }
  if (r.tabulated) r.dims = r.tabulated->dimensions;
  r.given = a.shape;
  r.table = a.table;
  r.format = outputFormat(a.format, a.out, OutputFormat::table);
  r.unit = a.unit;
  r.out = a.out;
  r.force = a.force;
  // The shape by name, or by code with the dimension vector as the C routine reads it.
  r.shape = shapeFromName(a.shape);
  if (r.shape) {
    const ShapeInfo& entry = shapeInfo(*r.shape);
    r.code = entry.code;
    r.title = std::string(entry.name);
    r.equalFlanges = *r.shape == Shape::ishape && r.dims.size() == 4;
    if (r.dims.size() != entry.dimensions.size() && !r.equalFlanges) {
      std::string list;
      for (const DimensionInfo& d : entry.dimensions)
        list += (list.empty() ? "" : " ") + std::string(d.name);
      const std::string alternative =
          *r.shape == Shape::ishape
              ? std::string(", or 4 for equal flanges (") + kEqualFlangeNames + ")"
              : "";
      throw InputError("section: " + std::string(entry.name) + " takes " +
                       std::to_string(entry.dimensions.size()) + " dimensions (" + list + ")" +
                       alternative + "; " + std::to_string(r.dims.size()) +
                       (r.dims.size() == 1 ? " is" : " are") + " given");
    }
    if (r.equalFlanges) {
      r.names = {"depth", "flange_width", "flange_thickness", "web_thickness"};
    } else {
      for (const DimensionInfo& d : entry.dimensions) r.names.emplace_back(d.name);
    }
    return r;
  }
  const auto c = parseNumber(a.shape);
  std::string known;
  for (const ShapeInfo& s : shapes()) known += (known.empty() ? "" : ", ") + std::string(s.name);
  // A whole number in the range of a shape code (tested in double before any conversion).
  if (!c || !(*c >= -1000.0 && *c <= 1000.0) || *c != std::floor(*c)) {
    throw InputError("section: '" + a.shape + "' is not a shape; use one of " + known +
                     ", or a shape code");
  }
  r.code = static_cast<int>(*c);
  const int needed = dimensionCount(r.code);
  if (needed > 0 && r.dims.size() != static_cast<std::size_t>(needed)) {
    throw InputError("section: shape code " + a.shape + " takes " + std::to_string(needed) +
                     " dimensions; " + std::to_string(r.dims.size()) + " are given");
  }
  const CodeShape named = codeShape(r.code, r.dims);
  r.names = named.dimensions;
  r.title =
      named.name.empty() ? "shape code " + a.shape : named.name + " (shape code " + a.shape + ")";
  return r;
}

// Throws: InputError for dimensions the API refuses (a shape code that names no shape, a wall
// thicker than the radius, ...).
SectionProperties propertiesOf(const SectionRequest& r) {
  try {
    if (r.equalFlanges) {
      const std::vector<double>& d = r.dims;
      return sectionProperties(IShape{d[0], d[1], d[2], d[3], d[1], d[2]});
    }
    return r.shape ? sectionProperties(*r.shape, r.dims) : sectionProperties(r.code, r.dims);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("section: ") + e.what());
  }
}

std::string jsonText(const SectionRequest& r, const std::array<double, 12>& values) {
  Json j;
  if (r.tabulated) {
    j["designation"] = r.tabulated->designation;
    j["table"] = r.table;
    j["table_type"] = r.tabulated->type;
  }
  j["shape"] = r.shape ? std::string(shapeInfo(*r.shape).name) : "code " + r.given;
  j["code"] = r.code;
  j["unit"] = r.unit;
  Json d;
  for (std::size_t k = 0; k < r.dims.size(); ++k) d[r.names[k]] = r.dims[k];
  j["dimensions"] = d;
  Json props, units;
  for (std::size_t k = 0; k < 12; ++k) {
    props[std::string(kSectionPropertyInfo[k].name)] = values[k];
    units[std::string(kSectionPropertyInfo[k].name)] =
        unitPower(r.unit, kSectionPropertyInfo[k].lengthPower);
  }
  j["properties"] = props;
  j["units"] = units;
  if (r.tabulated) {
    // The table's own values beside the plate formulas' (null where it gives none).
    Json t;
    const auto given = tabulatedValues(*r.tabulated);
    for (std::size_t k = 0; k < 12; ++k) {
      t[std::string(kSectionPropertyInfo[k].name)] = given[k] ? Json(*given[k]) : Json(nullptr);
    }
    j["tabulated"] = t;
  }
  return jsonDocument(j);
}

// From a table, its own value beside each (empty where it gives none).
std::string csvText(const SectionRequest& r, const std::array<double, 12>& values) {
  CsvTable csv(r.tabulated ? std::vector<std::string>{"property", "value", "unit", "tabulated"}
                           : std::vector<std::string>{"property", "value", "unit"});
  for (std::size_t k = 0; k < 12; ++k) {
    csv.text(std::string(kSectionPropertyInfo[k].name)).number(values[k]);
    csv.text(unitPower(r.unit, kSectionPropertyInfo[k].lengthPower));
    if (r.tabulated) {
      const auto given = tabulatedValues(*r.tabulated)[k];
      if (given) {
        csv.number(*given);
      } else {
        csv.blank();
      }
    }
    csv.endRow();
  }
  return csv.text();
}

std::string tableText(const SectionRequest& r, const std::array<double, 12>& values) {
  std::string out = (r.tabulated ? r.tabulated->designation + ", " : std::string()) + r.title + ":";
  for (std::size_t k = 0; k < r.dims.size(); ++k) {
    out += " " + r.names[k] + " " + number(r.dims[k]);
  }
  out += " (" + r.unit + ")\n";
  char line[160];
  for (std::size_t k = 0; k < 12; ++k) {
    std::snprintf(line, sizeof line, "  %-17s %16s %-6s %s\n",
                  std::string(kSectionPropertyInfo[k].name).c_str(), number(values[k]).c_str(),
                  unitPower(r.unit, kSectionPropertyInfo[k].lengthPower).c_str(),
                  std::string(kSectionPropertyInfo[k].description).c_str());
    out += line;
    if (r.tabulated) {
      if (const auto given = tabulatedValues(*r.tabulated)[k]) {
        out.pop_back();
        out += " (table " + number(*given) + ")\n";
      }
    }
  }
  return out;
}

void run(const SectionRequest& r) {
  const std::array<double, 12> values = propertiesOf(r).values();
  const std::string out = r.format == OutputFormat::json  ? jsonText(r, values)
                          : r.format == OutputFormat::csv ? csvText(r, values)
                                                          : tableText(r, values);
  writeOutput(r.out, out, r.force);
  if (isFile(r.out)) {
    sayWritten(r.out, r.format == OutputFormat::json  ? "12 properties as JSON"
                      : r.format == OutputFormat::csv ? rowCount(out, 1)
                                                      : "12 properties");
  }
}

}  // namespace

void addSectionCommand(CLI::App& app) {
  auto a = std::make_shared<SectionArgs>();
  CLI::App* cmd = app.add_subcommand(
      "section", "The twelve properties of a frame cross-section from its shape and dimensions.");
  // The shapes that share a code (pipe and circle, told apart by a zero wall thickness) are the
  // ones that the further codes of the table name too (9, besides their 7).
  std::string shapesHelp;
  for (const ShapeInfo& s : shapes()) {
    std::string codes = std::to_string(s.code);
    if (std::ranges::count(shapes(), s.code, &ShapeInfo::code) > 1) {
      for (const int c : shapeCodes()) {
        if (std::ranges::count(shapes(), c, &ShapeInfo::code) == 0) {
          codes += " or " + std::to_string(c);
        }
      }
    }
    shapesHelp += "\n  " + std::string(s.name) + " (code " + codes +
                  (s.shape == Shape::circle ? ", wall thickness 0" : "") + "):";
    for (const DimensionInfo& d : s.dimensions) shapesHelp += " " + std::string(d.name);
  }
  cmd->add_option("SHAPE", a->shape, "Shape name, or shape code " + listOfCodes("-", ", ", ", "))
      ->required();
  cmd->add_option("DIMS", a->dims, "Dimensions in the order of the shape (see below)");
  cmd->add_option("--table", a->table,
                  "A shape table (the CSV of the US steel shapes database, v15.0): SHAPE is then "
                  "a designation in it, such as W14X90, HSS6X6X1/2, Pipe6STD, 2L4X4X1/2X3/8, "
                  "and no DIMS are given");
  cmd->add_flag("--si", a->si, "With --table: the table's SI columns (mm), not its US ones (in)");
  cmd->add_option("--format", a->format, "Output: table, csv or json")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->capture_default_str();
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_flag("--force", a->force, "Replace an output file that is read-only");
  const CLI::Option* unit =
      cmd->add_option("--unit", a->unit,
                      "Length unit of the dimensions, for the labels only (with --table: in, or "
                      "mm with --si)")
          ->capture_default_str();
  cmd->footer("Shapes and their dimensions:" + shapesHelp +
              "\n  ishape also takes 4 dimensions for equal flanges: depth flange_width "
              "flange_thickness web_thickness.\nBy code the dimensions are the vector of the C "
              "routine CPROPS (codes 7 and 9: diameter, two unused, wall thickness).\nExample:\n"
              "  structnum section ishape 400 200 16 10 200 16\n"
              "From a table the plate formulas take the table's dimensions (W, M, S, HP as "
              "ishape; C, MC channel; WT, MT, ST tee; L angle; 2L double-angle with the gap "
              "its designation states; HSS box or pipe and PIPE pipe with the design wall "
              "tdes). Their corners are sharp and they have no fillets, so they differ from "
              "the table's own values, which the output gives beside them: W about 1 % low, "
              "rectangular HSS a few % high, C and MC weak-axis values 12-28 % high.\n"
              "  structnum section --table aisc-shapes-database-v15.0.csv W14X90");
  cmd->callback([a, unit] {
    a->unitGiven = unit->count() > 0;
    refuseOutputsOverInputs({{"--out", a->out}}, {a->table});
    run(parseSectionRequest(*a));
  });
}

}  // namespace structnum::cli
