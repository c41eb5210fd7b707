// The processors this process may run on: sched_getaffinity and the cgroup quotas on Linux,
// GetProcessAffinityMask on Windows, std::thread::hardware_concurrency() elsewhere.
#include "parallel/processors.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace structnum::detail {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole signed decimal integer, or none.
std::optional<std::int64_t> integer(std::string_view s) {
  s = trimmed(s);
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// quota / period rounded up, at least 1; none unless both are positive.
std::optional<unsigned> quotient(std::optional<std::int64_t> quota,
                                 std::optional<std::int64_t> period) {
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  const std::int64_t q = *quota / *period + (*quota % *period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::clamp<std::int64_t>(q, 1, 1 << 20));
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// A path of mountinfo with its octal escapes (\040 for a blank, ...) undone.
std::string unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool hasItem(std::string_view list, std::string_view item) {
  for (const std::string_view part : split(list, ',')) {
    if (part == item) return true;
  }
  return false;
}

// The directory of cgroup path `path` in a hierarchy whose mount shows `root` at `mountPoint`,
// and its parents up to the mount point.
void addDirectories(const std::string& mountPoint,
                    const std::string& root,
                    std::string_view path,
                    bool unified,
                    std::vector<CgroupDirectory>& out) {
  std::string rel;
  if (root == "/") {
    rel = std::string(path);
  } else if (path.substr(0, root.size()) == root &&
             (path.size() == root.size() || path[root.size()] == '/')) {
    rel = std::string(path.substr(root.size()));
  }
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  while (true) {
    out.push_back({mountPoint + rel, unified});
    if (rel.empty()) return;
    rel.erase(rel.rfind('/'));
  }
}

#if defined(__linux__)
// The whole text of a file of /proc or of a cgroup, or nothing when it cannot be read.
std::optional<std::string> fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
#endif

unsigned affinityProcessors() {
#if defined(__linux__)
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<unsigned>(size));
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<unsigned>(size));
    const int got = sched_getaffinity(0, bytes, set);
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got == 0) return static_cast<unsigned>(std::max(count, 1));
    if (errno != EINVAL) break;  // EINVAL: the kernel's mask is larger than this set
  }
#elif defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    unsigned count = 0;
    for (DWORD_PTR m = process; m != 0; m &= m - 1) ++count;
    return count;
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::optional<unsigned> processorsOfCpuMax(std::string_view text) {
  const std::vector<std::string_view> fields = split(trimmed(text), ' ');
  if (fields.size() != 2 || fields[0] == "max") return std::nullopt;
  return quotient(integer(fields[0]), integer(fields[1]));
}

std::optional<unsigned> processorsOfCfsQuota(std::string_view quota, std::string_view period) {
  return quotient(integer(quota), integer(period));
}

std::vector<CgroupDirectory> cpuCgroupDirectories(std::string_view mountinfo,
                                                  std::string_view cgroups) {
  // The process's cgroup in each hierarchy: "0::/path" (unified), "4:cpu,cpuacct:/path" (v1).
  std::optional<std::string_view> unifiedPath, cpuPath;
  for (const std::string_view line : split(cgroups, '\n')) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = trimmed(line.substr(second + 1));
    if (id == "0" && controllers.empty()) unifiedPath = path;
    if (hasItem(controllers, "cpu")) cpuPath = path;
  }
  std::vector<CgroupDirectory> dirs;
  for (const std::string_view line : split(mountinfo, '\n')) {
    // id parent major:minor root mount-point options [optional fields] - type source options
    const std::vector<std::string_view> f = split(trimmed(line), ' ');
    const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    if (f.size() < 5 || dash == f.end() || f.end() - dash < 4 || dash - f.begin() < 6) continue;
    const std::string_view type = dash[1], superOptions = dash[3];
    if (type == "cgroup2" && unifiedPath) {
      addDirectories(unescaped(f[4]), unescaped(f[3]), *unifiedPath, true, dirs);
    } else if (type == "cgroup" && cpuPath && hasItem(superOptions, "cpu")) {
      addDirectories(unescaped(f[4]), unescaped(f[3]), *cpuPath, false, dirs);
    }
  }
  return dirs;
}

unsigned processorsAvailable() noexcept {
  try {
    unsigned n = affinityProcessors();
#if defined(__linux__)
    const auto mountinfo = fileText("/proc/self/mountinfo");
    const auto cgroups = fileText("/proc/self/cgroup");
    if (mountinfo && cgroups) {
      for (const CgroupDirectory& d : cpuCgroupDirectories(*mountinfo, *cgroups)) {
        std::optional<unsigned> quota;
        if (d.unified) {
          if (const auto t = fileText(d.path + "/cpu.max")) quota = processorsOfCpuMax(*t);
        } else {
          const auto q = fileText(d.path + "/cpu.cfs_quota_us");
          const auto p = fileText(d.path + "/cpu.cfs_period_us");
          if (q && p) quota = processorsOfCfsQuota(*q, *p);
        }
        if (quota) n = std::min(n, *quota);
      }
    }
#endif
    return std::max(n, 1u);
  } catch (...) {
    return std::max(1u, std::thread::hardware_concurrency());
  }
}

std::optional<unsigned> threadsAddressSpaceAllows() noexcept {
#if defined(__linux__)
  try {
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return std::nullopt;
    // The first field of statm: the pages mapped now.
    const auto statm = fileText("/proc/self/statm");
    if (!statm) return std::nullopt;
    const std::optional<std::int64_t> pages = integer(split(trimmed(*statm), ' ').front());
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!pages || *pages < 0 || pageSize <= 0) return std::nullopt;
    const auto mapped = static_cast<std::uint64_t>(*pages) * static_cast<std::uint64_t>(pageSize);
    const auto limit = static_cast<std::uint64_t>(space.rlim_cur);
    if (limit <= mapped) return 0u;
    rlimit stack{};
    std::uint64_t stackBytes = std::uint64_t{8} << 20;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
      stackBytes = static_cast<std::uint64_t>(stack.rlim_cur);
    }
    const std::uint64_t arenaBytes = sizeof(void*) == 8 ? std::uint64_t{64} << 20 : 1u << 20;
    const std::uint64_t perThread = stackBytes + arenaBytes + (std::uint64_t{1} << 20);
    const std::uint64_t threads = (limit - mapped) / 2 / perThread;
    return static_cast<unsigned>(std::min<std::uint64_t>(threads, 1u << 20));
  } catch (...) {
    return std::nullopt;
  }
#else
  return std::nullopt;
#endif
}

unsigned threadsAllowed(unsigned wanted) noexcept {
  unsigned n = std::max(wanted, 1u);
  if (const std::optional<unsigned> room = threadsAddressSpaceAllows()) n = std::min(n, *room);
  return std::max(n, 1u);
}

}  // namespace structnum::detail
