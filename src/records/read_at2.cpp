// The reader of PEER .AT2 records: a 4-line header (the title on line 2, the unit on line 3,
// NPTS= and DT= on line 4), then the values.
#include "records/record_reading.hpp"

namespace structnum::records {

Record readAt2(const TextFile& file, const RecordOptions& options) {
  if (file.lines.size() < 4) {
    file.fail(file.lines.size(), "the file ends inside the 4-line header of a PEER .AT2 record");
  }
  const auto npts = keywordValue(file, 4, "NPTS");
  if (!npts) file.fail(4, "the header line has no NPTS= count");
  const auto dt = keywordValue(file, 4, "DT");
  if (!dt) file.fail(4, "the header line has no DT= time step");
  if (!(*dt > 0.0)) file.fail(4, "DT= " + show(*dt) + " must be positive");
  const std::size_t count = checkedCount(file, 4, *npts, "NPTS=");
  checkBound(file, 4, count, "NPTS=", options);
  Record r;
  r.format = RecordFormat::at2;
  r.title = std::string(trim(file.lines[1]));
  r.timeStep = *dt;
  r.unit = unitOfHeader(file, {{3, file.lines[2]}}, options.unit.has_value());
  r.samples = readValues(file, 5, count, 4, "NPTS=");
  return r;
}

}  // namespace structnum::records
