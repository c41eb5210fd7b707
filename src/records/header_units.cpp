// The acceleration unit a text header states: "acc (g)", "a [cm/s^2]", "in units of gal".
#include <cctype>
#include <cstring>

#include "records/record_reading.hpp"

namespace structnum::records {

// The unit a word of a header names: "cm/s2", "cm/s^2", "cm/s**2", "cm/s/s", "cm/s²", each also
// with "sec" for "s", "gal" and "gals", the same in m; "g" only where `stated`, since a lone
// letter g is also a name or a label. Case is ignored; a full stop after the word is dropped.
std::optional<AccelerationUnit> unitOfWord(std::string_view word, bool stated) {
  std::string u = upper(word);
  if (!u.empty() && u.back() == '.') u.pop_back();
  for (std::size_t at; (at = u.find("SEC")) != std::string::npos;) u.replace(at, 3, "S");
  for (std::size_t at; (at = u.find("\xC2\xB2")) != std::string::npos;) u.replace(at, 2, "2");
  if (u == "GALS") return AccelerationUnit::centimetresPerSecondSquared;
  if (u == "G" && !stated) return std::nullopt;
  return parseAccelerationUnit(u);
}

bool isWordBreak(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || std::strchr(",;:=()[]{}\"'", c) != nullptr;
}

// The unit the header lines state, if any. Units are read from whole words only. A word in
// brackets ("acc (g)", "a [cm/s^2]") or after "units", "units of", "units are", "unit is" or "in"
// states the unit; elsewhere a word such as "gal" or "cm/s2" only mentions it, and a stated unit
// wins over units mentioned. Two different units stated (or, with none stated, mentioned) make
// the header ambiguous: an error that asks for the unit, unless `given` overrides it anyway.
std::optional<AccelerationUnit> unitOfHeader(const TextFile& file,
                                             const std::vector<HeaderLine>& lines,
                                             bool given) {
  struct Found {
    AccelerationUnit unit;
    std::size_t lineNo;
  };
  std::optional<Found> stated, mentioned;
  // Two different units, where the unit given settles it: the header states none clearly.
  bool statedUnclear = false, mentionedUnclear = false;
  auto note = [&](std::optional<Found>& found, AccelerationUnit unit, std::size_t lineNo) {
    if (!found) {
      found = Found{unit, lineNo};
    } else if (found->unit != unit && given) {
      (&found == &stated ? statedUnclear : mentionedUnclear) = true;
    } else if (found->unit != unit) {
      file.fail(lineNo, RecordErrorKind::unitUnclear,
                "the header states the unit " + std::string(name(unit)) + " here and " +
                    std::string(name(found->unit)) + " on line " + std::to_string(found->lineNo) +
                    "; give the unit of the record (--units)");
    }
  };
  for (const HeaderLine& line : lines) {
    const std::string_view s = line.text;
    std::string before, beforeThat;  // the two words before, in upper case
    std::size_t i = 0;
    while (i < s.size()) {
      if (isWordBreak(s[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < s.size() && !isWordBreak(s[end])) ++end;
      const std::string_view word = s.substr(i, end - i);
      std::size_t open = i, close = end;
      while (open > 0 && s[open - 1] == ' ') --open;
      while (close < s.size() && s[close] == ' ') ++close;
      const bool bracketed =
          open > 0 && close < s.size() &&
          ((s[open - 1] == '(' && s[close] == ')') || (s[open - 1] == '[' && s[close] == ']') ||
           (s[open - 1] == '{' && s[close] == '}'));
      const bool afterUnits = before == "UNITS" || before == "UNIT" || before == "IN" ||
                              ((before == "OF" || before == "ARE" || before == "IS") &&
                               (beforeThat == "UNITS" || beforeThat == "UNIT"));
      const bool isStated = bracketed || afterUnits;
      if (const auto unit = unitOfWord(word, isStated)) {
        note(isStated ? stated : mentioned, *unit, line.lineNo);
      }
      beforeThat = std::move(before);
      before = upper(word);
      i = end;
    }
  }
  if (stated) return statedUnclear ? std::nullopt : std::optional(stated->unit);
  if (mentioned && !mentionedUnclear) return mentioned->unit;
  return std::nullopt;
}

}  // namespace structnum::records
