/*
 * Turns text from options and files into numbers and refuses the rest with an InputError that
 * names the option or the file. parseList and readFirstColumn both cut text with split and pass
 * tokens to parseNumber, so a number is spelled alike in both places. looksLikeList judges the
 * characters alone, which lets a caller choose between the two before opening a file. Nothing is
 * remembered between calls.
 */
#include "common.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#if defined(_WIN32)
#include <io.h>
#define STRUCTNUM_ISATTY _isatty
#define STRUCTNUM_FILENO _fileno
#else
#include <unistd.h>
#define STRUCTNUM_ISATTY isatty
#define STRUCTNUM_FILENO fileno
#endif

namespace structnum::cli {

namespace {

bool isSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of separators counts as one, so "0.5, 1" gives two tokens and none is empty. The
    // tokens are views into the caller's text and must not outlive it.
    if (isSeparator(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !isSeparator(text[j])) ++j;
    tokens.push_back(text.substr(i, j - i));
    i = j;
  }
  return tokens;
}

}  // namespace

std::optional<double> parseNumber(std::string_view token) {
  // from_chars accepts no leading plus, so "+0.5" is read from its second character.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  // from_chars stops quietly at the first character it cannot use, so the end is compared too:
  // "0.5s" is refused. It also reads "inf" and "nan", which isfinite turns away.
  if (ec != std::errc{} || ptr != token.data() + token.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::vector<double> parseList(std::string_view text, std::string_view option) {
  std::vector<double> values;
  for (const std::string_view token : split(text)) {
    const auto v = parseNumber(token);
    if (!v) {
      throw InputError(std::string(option) + ": '" + std::string(token) + "' is not a number");
    }
    values.push_back(*v);
  }
  if (values.empty()) throw InputError(std::string(option) + ": no values are given");
  return values;
}

bool looksLikeList(std::string_view text) {
  for (const char c : text) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',' || c == ' ' ||
          c == '+' || c == '-' || c == 'e' || c == 'E' || c == ';' || c == '\t')) {
      return false;
    }
  }
  return !text.empty();
}

std::vector<double> readFirstColumn(const std::filesystem::path& path, std::string_view what) {
  std::ifstream in(path);
  if (!in) {
    throw InputError(path.string() + ": cannot be opened: " + std::strerror(errno));
  }
  std::vector<double> values;
  std::string line;
  std::size_t lineNo = 0;
  bool headerAllowed = true;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A byte-order mark some editors put before the first line is no part of its text.
    if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const std::vector<std::string_view> cells = split(line);
    if (cells.empty() || cells.front().front() == '#') continue;
    const auto v = parseNumber(cells.front());
    if (!v) {
      if (headerAllowed) {
        headerAllowed = false;
        continue;
      }
      throw InputError(path.string() + ":" + std::to_string(lineNo) + ": '" +
                       std::string(cells.front()) + "' is not a " + std::string(what));
    }
    // Once a number has been read, a later line of text is an error and no longer a header.
    headerAllowed = false;
    if (!(*v > 0.0)) {
      throw InputError(path.string() + ":" + std::to_string(lineNo) + ": " + std::string(what) +
                       " " + std::string(cells.front()) + " must be positive");
    }
    values.push_back(*v);
  }
  if (in.bad()) throw InputError(path.string() + ": cannot be read: " + std::strerror(errno));
  if (values.empty()) throw InputError(path.string() + ": holds no " + std::string(what) + "s");
  return values;
}

bool stderrIsTerminal() { return STRUCTNUM_ISATTY(STRUCTNUM_FILENO(stderr)) != 0; }

}  // namespace structnum::cli
