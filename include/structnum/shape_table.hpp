// Rolled steel shapes by designation from a published shape table: the CSV table of the US steel
// shapes database (version 15.0 and its like: a header row naming the columns, the columns in US
// units first and the same names again in SI units, an en dash for a value the shape does not
// have). The library does not ship the table; the caller names the file. A row is mapped to the
// library's own shapes (sections.hpp) and its properties are those of the plate formulas:
//   W, M, S, HP      ishape of equal flanges: d, bf, tf, tw
//   C, MC            channel: d, bf, tf, tw
//   WT, MT, ST       tee: d, bf, tf, tw
//   L                angle: b (the vertical leg, the long one of an unequal angle), d, t
//   2L               double-angle: d (the legs back to back), 2 b + gap, t, gap, the gap the one
//                    the designation states (2L4X4X1/2X3/8: 3/8; none stated: 0)
//   HSS (rectangular) box: Ht, B, tdes
//   HSS (round), PIPE pipe: OD, tdes
// The plate formulas have sharp corners and no fillets, so they differ from the table's own
// values, which include the root fillets of rolled shapes and the rounded corners of tubes. For
// the version 15.0 table, as a median over the shapes of a family: W area -1.1 %, Ix -1.0 %,
// J -11 %; WT, L and 2L within 1 % (J -5 to -8 %); round HSS and pipes within 0.5 %; rectangular
// HSS area +2.6 %, Ix +5.6 %; C and MC, whose flanges slope (tf is their mean), 12 to 28 % high
// about the weak axis. The table's values are kept beside the shape (TabulatedShape) to compare.
#ifndef STRUCTNUM_SHAPE_TABLE_HPP
#define STRUCTNUM_SHAPE_TABLE_HPP

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/sections.hpp"

namespace structnum {

// The columns a lookup reads: US (in, in^2, in^4, ...) or SI (mm, mm^2, mm^4, ...).
enum class TableUnits { us, si };

// One shape of the table in the chosen units.
struct TabulatedShape {
  std::string type;         // the table's Type: "W", "HSS", "2L", ...
  std::string designation;  // the label in the units' system: "W14X90" (US), "W360X134" (SI)
  std::string usLabel, siLabel;
  TableUnits units = TableUnits::us;
  Shape shape = Shape::ishape;     // the library's shape it is mapped to
  std::vector<double> dimensions;  // in the order of shapeInfo(shape).dimensions, in or mm
  // The table's own values where it gives them, in the units' length L (in or mm; the table's SI
  // columns in 10^3 and 10^6 mm^n are scaled to mm^n): area L^2, second moments and torsion
  // constant L^4, elastic and plastic moduli L^3, radii of gyration L.
  std::optional<double> area, inertiaX, inertiaY, torsionConstant, modulusX, modulusY, plasticX,
      plasticY, gyrationX, gyrationY;
};

// A shape table read whole: every row's labels and the values of the columns a lookup reads.
class ShapeTable {
 public:
  // Reads the table at `path`. The header must name Type and AISC_Manual_Label and the columns
  // of the dimensions and tabulated values (A d bf tw tf OD t tdes Ht B b Ix Iy J Sx Sy Zx Zy rx
  // ry), each in both halves; every row has the header's number of fields (a row of empty fields
  // is passed over); each of those values is a number or the en dash; the labels are unique.
  // Throws: RecordError naming the file and the line at fault.
  static ShapeTable read(const std::filesystem::path& path);

  ShapeTable(ShapeTable&&) noexcept;
  ShapeTable& operator=(ShapeTable&&) noexcept;
  ~ShapeTable();

  const std::filesystem::path& path() const noexcept;
  std::size_t size() const noexcept;  // the shapes (rows) of the table
  // The US labels in the table's order.
  std::vector<std::string> designations() const;

  // The shape of `designation`, its US or its SI label (case and surrounding blanks ignored),
  // with the dimensions and values of `units`; nothing when no row has that label.
  // Throws: std::invalid_argument when the row's type is not one of those mapped above, it lacks
  // a dimension its shape needs, or a 2L designation's gap cannot be read.
  std::optional<TabulatedShape> find(std::string_view designation, TableUnits units) const;
  // As find; Throws: std::invalid_argument also when no row has that label.
  TabulatedShape lookup(std::string_view designation, TableUnits units) const;

 private:
  struct Rows;
  explicit ShapeTable(std::unique_ptr<Rows> rows);
  std::unique_ptr<Rows> rows_;
};

// The plate formulas' properties of the shape from its dimensions, in its units' length.
// Throws: std::invalid_argument as sectionProperties(Shape, dims) when the dimensions do not
// make a section of the shape.
SectionProperties sectionProperties(const TabulatedShape& shape);

// "us" or "si" (case ignored); nothing for any other text.
std::optional<TableUnits> tableUnitsFromName(std::string_view name) noexcept;

}  // namespace structnum

#endif  // STRUCTNUM_SHAPE_TABLE_HPP
