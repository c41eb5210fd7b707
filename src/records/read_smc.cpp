// The reader of USGS SMC records: 11 text lines, the first naming the type of the data, 48
// integers, 50 reals, the comment lines, then the samples in cm/s2.
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "records/record_reading.hpp"

namespace structnum::records {

namespace {

// The types of data the first line of an SMC file names by its code: 0 unknown, 1 uncorrected
// and 2 corrected accelerogram, 3 velocity, 4 displacement, 5 response spectra, 6 Fourier
// amplitude spectra. Only the accelerograms (and files that do not say) are read; a file of
// another type is refused, named as its first line names it.
void checkDataType(const TextFile& file) {
  const std::string_view line = trim(file.lines[0]);
  int code = 0;
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), code);
  const std::string text = upper(line);
  const bool named = text.find("VELOCITY") != std::string::npos ||
                     text.find("DISPLACEMENT") != std::string::npos ||
                     text.find("SPECTR") != std::string::npos;
  const bool coded = ec == std::errc{} && (ptr == line.data() + line.size() || *ptr == ' ') &&
                     (code < 0 || code > 2);
  if (named || coded) {
    file.fail(1, RecordErrorKind::notAcceleration,
              "the SMC data type is '" + std::string(line) +
                  "', not an accelerogram (0 unknown, 1 uncorrected or 2 corrected): only "
                  "acceleration records are read",
              std::string(line));
  }
}

}  // namespace

Record readSmc(TextFile& file, const RecordOptions& options) {
  constexpr std::size_t kTextLines = 11, kIntegers = 48, kReals = 50;
  std::size_t lineNo = kTextLines;
  if (file.lines.size() <= lineNo)
    file.fail(file.lines.size(), "the file ends inside the SMC text header");
  checkDataType(file);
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
