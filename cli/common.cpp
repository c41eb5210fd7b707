#include "common.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#define STRUCTNUM_ISATTY _isatty
#define STRUCTNUM_FILENO _fileno
#define STRUCTNUM_GETPID _getpid
#else
#include <unistd.h>
#define STRUCTNUM_ISATTY isatty
#define STRUCTNUM_FILENO fileno
#define STRUCTNUM_GETPID getpid
#endif

namespace structnum::cli {

namespace {

bool isSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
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
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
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

OutputFiles::~OutputFiles() {
  for (const Pending& p : pending_) {
    std::error_code ec;
    std::filesystem::remove(p.temporary, ec);
  }
}

void OutputFiles::add(const std::filesystem::path& path, const std::string& contents) {
  Pending p{path, path};
  p.temporary += ".tmp-" + std::to_string(STRUCTNUM_GETPID());
  pending_.push_back(p);
  std::ofstream out(p.temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    throw InputError(path.string() + ": cannot be written: " + std::strerror(errno));
  }
  out << contents;
  out.close();
  if (!out) throw std::runtime_error(path.string() + ": writing failed: " + std::strerror(errno));
}

void OutputFiles::commit() {
  for (const Pending& p : pending_) {
    std::error_code ec;
    std::filesystem::rename(p.temporary, p.target, ec);
    if (ec)
      throw std::runtime_error(p.target.string() +
                               ": cannot be renamed into place: " + ec.message());
  }
  pending_.clear();
}

void writeOutput(const std::string& path, const std::string& text) {
  if (path.empty() || path == "-") {
    std::cout << text;
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("writing to standard output failed");
    return;
  }
  OutputFiles files;
  files.add(path, text);
  files.commit();
}

bool stderrIsTerminal() { return STRUCTNUM_ISATTY(STRUCTNUM_FILENO(stderr)) != 0; }

}  // namespace structnum::cli
