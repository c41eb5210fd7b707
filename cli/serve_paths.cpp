#include "serve_paths.hpp"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>
#include <vector>

namespace structnum::cli {

namespace fs = std::filesystem;

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One segment percent-decoded, or nothing for a bad escape or one that decodes to NUL or '/'.
std::optional<std::string> decoded(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      out += segment[i];
      continue;
    }
    if (i + 2 >= segment.size()) return std::nullopt;
    const int high = hexDigit(segment[i + 1]), low = hexDigit(segment[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0' || c == '/') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> requestedPath(std::string_view target) {
  const std::size_t end = target.find_first_of("?#");
  if (end != std::string_view::npos) target = target.substr(0, end);
  if (target.empty() || target.front() != '/') return std::nullopt;
  target.remove_prefix(1);
  std::string relative;
  while (true) {
    const std::size_t slash = target.find('/');
    const std::string_view raw = target.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    if (raw.empty() && last) {
      // "/" or "/dir/": the folder's index.
      relative += "index.html";
      break;
    }
    const std::optional<std::string> segment = decoded(raw);
    if (!segment || segment->empty() || segment->front() == '.' ||
        segment->find('\\') != std::string::npos) {
      return std::nullopt;
    }
    relative += *segment;
    if (last) break;
    relative += '/';
    target.remove_prefix(slash + 1);
  }
  return relative;
}

std::optional<fs::path> servedFile(const fs::path& root, const std::string& relative) {
  fs::path file = root;
  std::error_code ec;
  for (const fs::path& part : fs::path(relative)) {
    if (part == ".." || part == "." || part.empty()) return std::nullopt;
    file /= part;
    if (fs::is_symlink(fs::symlink_status(file, ec))) return std::nullopt;
    if (ec) return std::nullopt;
  }
  if (!fs::is_regular_file(fs::symlink_status(file, ec)) || ec) return std::nullopt;
  // What the lexical steps above cannot see (a root that moved, a race) the canonical path does.
  const fs::path canonical = fs::canonical(file, ec);
  if (ec) return std::nullopt;
  const auto [r, f] = std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
  if (r != root.end()) return std::nullopt;
  return canonical;
}

std::string_view mediaType(const fs::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
  }};
  const std::string extension = file.extension().string();
  for (const auto& [ext, type] : kTypes) {
    if (extension == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace structnum::cli
