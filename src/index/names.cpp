// The index room (src/index): the record index in SQLite and the selection from it, on the public
// API. This file: the component a file's name gives, and the grouping of files into recordings.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "structnum/record_index.hpp"

namespace structnum {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// An extension EW, NS or UD, with an optional sensor digit.
bool isDirectionExtension(const std::string& ext) {
  if (ext.size() != 2 && ext.size() != 3) return false;
  const std::string d = ext.substr(0, 2);
  return (d == "EW" || d == "NS" || d == "UD") && (ext.size() == 2 || isDigit(ext[2]));
}

// A channel code of an accelerometer or seismometer: a band letter, an instrument letter N, L, G or
// H, and E, N, Z, 1, 2 or 3 (HNE, BHN, HN1).
bool isChannelCode(const std::string& field) {
  if (field.size() != 3 || !isAlpha(field[0])) return false;
  if (std::string_view("NLGH").find(field[1]) == std::string_view::npos) return false;
  return std::string_view("ENZ123").find(field[2]) != std::string_view::npos;
}

// A final extension that names a format rather than a component: at most four letters and
// digits, a letter among them.
bool isFormatExtension(std::string_view ext) {
  if (ext.empty() || ext.size() > 4) return false;
  bool letter = false;
  for (const char c : ext) {
    if (!isAlpha(c) && !isDigit(c)) return false;
    letter = letter || isAlpha(c);
  }
  return letter;
}

constexpr std::array<std::string_view, 12> kDirectionWords = {"NS", "EW", "UD", "UP", "H1", "H2",
                                                              "N",  "E",  "Z",  "V",  "X",  "Y"};

}  // namespace

ComponentName componentOfName(std::string_view fileName) {
  const std::string name(fileName);
  const std::string up = upper(name);
  // An extension EW, NS, UD (K-NET, KiK-net).
  const std::size_t lastDot = up.rfind('.');
  if (lastDot != std::string::npos && lastDot > 0) {
    const std::string ext = up.substr(lastDot + 1);
    if (isDirectionExtension(ext)) {
      return {name.substr(0, lastDot + 1) + "*" + name.substr(lastDot + 3),
              name.substr(lastDot + 1, 2)};
    }
  }
  // The last dot-separated field but the extension that is a channel code.
  std::size_t end = up.size();
  while (end > 0) {
    const std::size_t dot = up.rfind('.', end - 1);
    const std::size_t begin = dot == std::string::npos ? 0 : dot + 1;
    if (begin > 0 && end < up.size() && isChannelCode(up.substr(begin, end - begin))) {
      return {name.substr(0, end - 1) + "*" + name.substr(end), name.substr(begin, 3)};
    }
    if (dot == std::string::npos) break;
    end = dot;
  }
  // A direction word or an azimuth at the end of the name less its format extensions.
  std::size_t baseEnd = up.size();
  for (int k = 0; k < 2; ++k) {
    const std::size_t dot = up.rfind('.', baseEnd == 0 ? 0 : baseEnd - 1);
    if (dot == std::string::npos || dot == 0) break;
    if (!isFormatExtension(std::string_view(up).substr(dot + 1, baseEnd - dot - 1))) break;
    baseEnd = dot;
  }
  const std::string_view base = std::string_view(up).substr(0, baseEnd);
  const auto replaced = [&](std::size_t from, std::size_t length) {
    return ComponentName{name.substr(0, from) + "*" + name.substr(from + length),
                         name.substr(from, length)};
  };
  for (const std::string_view word : kDirectionWords) {
    if (base.size() > word.size() + 1 && base.ends_with(word)) {
      const char before = base[base.size() - word.size() - 1];
      if (before == '_' || before == '-' || before == '.') {
        return replaced(base.size() - word.size(), word.size());
      }
    }
  }
  std::size_t digits = 0;
  while (digits < base.size() && isDigit(base[base.size() - 1 - digits])) ++digits;
  if (digits > 0 && digits < base.size()) {
    const std::size_t length = std::min<std::size_t>(digits, 3);
    return replaced(base.size() - length, length);
  }
  return {name, ""};
}

bool isVerticalComponent(std::string_view component) {
  std::string u = upper(component);
  while (!u.empty() && (isDigit(u.back()) || u.back() == ' ')) {
    if (u.size() == 3 && isChannelCode(u)) break;  // HN1, HN2, HN3
    u.pop_back();
  }
  if (u == "UD" || u == "UP" || u == "Z" || u == "V" || u == "U-D" || u == "UPDN" || u == "VERT" ||
      u == "VERTICAL" || u == "DOWN") {
    return true;
  }
  if (u.size() == 3 && isChannelCode(u) && u[2] == 'Z') return true;
  return u.find("VERTICAL") != std::string::npos || u.starts_with("UP") || u.ends_with(" UP");
}

std::vector<RecordFileGroup> groupRecordFiles(std::span<const std::filesystem::path> files) {
  std::map<std::string, RecordFileGroup> byStem;
  for (const std::filesystem::path& file : files) {
    const ComponentName c = componentOfName(file.filename().string());
    std::string key = (file.parent_path() / c.stem).generic_string();
    // A file without a component is a recording alone, under its own name.
    if (c.component.empty()) key = file.generic_string();
    RecordFileGroup& group = byStem[key];
    group.stem = key;
    group.files.push_back(file);
  }
  std::vector<RecordFileGroup> groups;
  groups.reserve(byStem.size());
  for (auto& [key, group] : byStem) {
    std::sort(group.files.begin(), group.files.end());
    groups.push_back(std::move(group));
  }
  std::sort(groups.begin(), groups.end(), [](const RecordFileGroup& a, const RecordFileGroup& b) {
    return a.files.front() < b.files.front();
  });
  return groups;
}

}  // namespace structnum
