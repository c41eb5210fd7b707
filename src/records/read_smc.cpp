// The reader of USGS SMC records: 11 text lines, 48 integers, 50 reals, the comment lines, then
// the samples in cm/s2.
#include <cmath>

#include "records/record_reading.hpp"

namespace structnum::records {

Record readSmc(TextFile& file, const RecordOptions& options) {
  constexpr std::size_t kTextLines = 11, kIntegers = 48, kReals = 50;
  std::size_t lineNo = kTextLines;
  if (file.lines.size() <= lineNo)
    file.fail(file.lines.size(), "the file ends inside the SMC text header");
  std::vector<std::size_t> lineOfReal;  // the line of each real of the header
  auto block = [&](std::size_t wanted, const char* what) {
    std::vector<double> v;
    lineOfReal.clear();
    while (v.size() < wanted) {
      if (++lineNo > file.lines.size()) {
        file.fail(file.lines.size(), std::string("the file ends inside the SMC ") + what);
      }
      parseNumbers(file, lineNo, true, v);
      lineOfReal.resize(v.size(), lineNo);
    }
    if (v.size() > wanted) {
      file.fail(lineNo, std::string("the SMC ") + what + " holds more than " +
                            std::to_string(wanted) + " numbers");
    }
    return v;
  };
  const std::vector<double> integers = block(kIntegers, "integer header");
  const std::size_t integerEnd = lineNo;
  const std::vector<double> reals = block(kReals, "real header");
  const double nComments = integers[15];
  if (!(nComments >= 0.0) || nComments != std::floor(nComments) ||
      nComments > static_cast<double>(file.lineCount)) {
    file.fail(integerEnd, "the number of comment lines " + show(nComments) + " is not valid");
  }
  const std::size_t count = checkedCount(file, integerEnd, integers[16], "the sample count");
  checkBound(file, integerEnd, count, "the sample count", options);
  const double rate = reals[1];
  // 1.7e38 marks an unknown value in SMC headers.
  if (!(rate > 0.0) || rate >= 1.0e38) {
    file.fail(lineOfReal[1],
              "the sampling rate " + show(rate) + " per second must be given and positive");
  }
  const double step = 1.0 / rate;
  if (!std::isfinite(step)) {
    file.fail(lineOfReal[1], "the sampling rate " + show(rate) +
                                 " per second gives a time step that is not finite");
  }
  // The title: the first comment line that, like an AT2's second line, gives the event and the
  // station separated by commas.
  std::string title;
  if (lineNo + static_cast<std::size_t>(nComments) >= file.lines.size()) file.holdAll();
  for (std::size_t k = 0; k < static_cast<std::size_t>(nComments); ++k) {
    if (++lineNo > file.lines.size())
      file.fail(file.lines.size(), "the file ends inside the SMC comments");
    const std::string_view line = file.lines[lineNo - 1];
    if (line.empty() || line.front() != '|') {
      file.fail(lineNo, "comment line " + std::to_string(k + 1) + " of " + show(nComments) +
                            " does not start with '|'");
    }
    if (title.empty() && line.find(',') != std::string_view::npos) {
      title = std::string(trim(line.substr(1)));
    }
  }
  Record r;
  r.title = title;
  r.format = RecordFormat::smc;
  r.timeStep = step;
  r.unit = AccelerationUnit::centimetresPerSecondSquared;
  r.samples = readValues(file, lineNo + 1, count, integerEnd, "the sample count");
  return r;
}

}  // namespace structnum::records
