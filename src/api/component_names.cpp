// Which records are the two horizontal components of one recording: the component a file's name
// gives, the vertical, the grouping of files and records into recordings and their pairs.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "structnum/pairs.hpp"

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

constexpr std::array<std::string_view, 13> kDirectionWords = {
    "NS", "EW", "UD", "UP", "DWN", "H1", "H2", "N", "E", "Z", "V", "X", "Y"};

bool isSeparator(char c) { return c == '_' || c == '-' || c == '.'; }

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
      if (isSeparator(base[base.size() - word.size() - 1])) {
        return replaced(base.size() - word.size(), word.size());
      }
    }
  }
  // A channel code after a separator ("STA_HNE"): its last letter is the component.
  if (base.size() > 4 && isSeparator(base[base.size() - 4]) &&
      isChannelCode(std::string(base.substr(base.size() - 3)))) {
    return {name.substr(0, base.size() - 1) + "*" + name.substr(base.size()),
            name.substr(base.size() - 3, 3)};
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
      u == "VERTICAL" || u == "DOWN" || u == "DWN") {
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

bool isVertical(const Record& record) {
  return isVerticalComponent(record.component.empty() ? componentOfName(record.name).component
                                                      : record.component);
}

std::string recordingConflict(const Record& first, const Record& second) {
  const auto differ = [](const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && a != b;
  };
  const auto both = [](const std::string& a, const std::string& b) {
    return " ('" + a + "', '" + b + "')";
  };
  if (differ(first.station, second.station)) {
    return "the stations differ" + both(first.station, second.station);
  }
  if (differ(first.eventTime, second.eventTime)) {
    return "the event times differ" + both(first.eventTime, second.eventTime);
  }
  if (differ(first.sensor, second.sensor)) {
    return "the sensors differ" + both(first.sensor, second.sensor);
  }
  return "";
}

namespace {

bool statesStationAndEvent(const Record& r) { return !r.station.empty() && !r.eventTime.empty(); }

// The recordings of `records` as a root for each record (a forest joined by the keys they share).
class Recordings {
 public:
  explicit Recordings(std::size_t n) : root_(n) { std::iota(root_.begin(), root_.end(), 0); }

  void join(const std::string& key, std::size_t k) {
    const auto [at, added] = first_.emplace(key, k);
    if (added) return;
    const std::size_t a = rootOf(at->second);
    const std::size_t b = rootOf(k);
    if (a != b) root_[std::max(a, b)] = std::min(a, b);
  }

  std::size_t rootOf(std::size_t k) {
    while (root_[k] != k) k = root_[k] = root_[root_[k]];
    return k;
  }

 private:
  std::vector<std::size_t> root_;
  std::map<std::string, std::size_t> first_;
};

}  // namespace

std::vector<RecordPairing> horizontalPairs(std::span<const Record> records,
                                           std::span<const std::filesystem::path> files) {
  if (!files.empty() && files.size() != records.size()) {
    throw std::invalid_argument("horizontalPairs: files: " + std::to_string(files.size()) +
                                " for " + std::to_string(records.size()) +
                                " records; give one for each record, or none");
  }
  Recordings recordings(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    const Record& r = records[k];
    const std::filesystem::path file = files.empty() ? std::filesystem::path(r.name) : files[k];
    if (r.channel > 0) {
      recordings.join("file\n" + file.generic_string(), k);
      continue;
    }
    if (statesStationAndEvent(r)) {
      recordings.join("headers\n" + r.station + "\n" + r.eventTime + "\n" + r.sensor, k);
    }
    const ComponentName c = componentOfName(file.filename().string());
    if (!c.component.empty()) {
      recordings.join("name\n" + (file.parent_path() / c.stem).generic_string(), k);
    }
  }
  std::map<std::size_t, std::vector<std::size_t>> horizontal;
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (!isVertical(records[k])) horizontal[recordings.rootOf(k)].push_back(k);
  }
  std::vector<RecordPairing> pairs;
  for (const auto& [root, members] : horizontal) {
    if (members.size() != 2) continue;
    const Record& a = records[members[0]];
    const Record& b = records[members[1]];
    if (!recordingConflict(a, b).empty()) continue;
    const bool byHeaders = statesStationAndEvent(a) && statesStationAndEvent(b);
    pairs.push_back({members[0], members[1], byHeaders ? PairedBy::headers : PairedBy::names});
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const RecordPairing& x, const RecordPairing& y) { return x.first < y.first; });
  return pairs;
}

}  // namespace structnum
