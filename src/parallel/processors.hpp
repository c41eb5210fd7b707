// The processors this process may run on: its CPU affinity, bounded on Linux by the CPU quotas of
// its cgroups (v2 cpu.max, v1 cpu.cfs_quota_us over cpu.cfs_period_us) along the path from its own
// cgroup to the root of each hierarchy. The parsers of the kernel's files are apart from the
// reading so that they can be fed text.
#ifndef STRUCTNUM_PARALLEL_PROCESSORS_HPP
#define STRUCTNUM_PARALLEL_PROCESSORS_HPP

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace structnum::detail {

// The processors a cgroup v2 cpu.max allows: "max 100000" (no quota) gives none, "150000 100000"
// gives 2, the quota over the period rounded up (at least 1). Text of another form gives none.
std::optional<unsigned> processorsOfCpuMax(std::string_view text);

// The same for cgroup v1: the texts of cpu.cfs_quota_us (-1: no quota) and cpu.cfs_period_us.
std::optional<unsigned> processorsOfCfsQuota(std::string_view quota, std::string_view period);

// A directory whose quota bounds the process: of the unified hierarchy (cpu.max) or of a v1
// hierarchy with the cpu controller (cpu.cfs_quota_us, cpu.cfs_period_us).
struct CgroupDirectory {
  std::string path;
  bool unified = false;
  bool operator==(const CgroupDirectory&) const = default;
};

// From the texts of /proc/self/mountinfo and /proc/self/cgroup: for each mounted hierarchy that
// holds the process's CPU quota, its cgroup's directory and every parent up to the mount point,
// the process's own first. A cgroup path outside the mount's root (seen from another cgroup
// namespace) gives the mount point alone.
std::vector<CgroupDirectory> cpuCgroupDirectories(std::string_view mountinfo,
                                                  std::string_view cgroups);

// The processors of the CPU affinity (std::thread::hardware_concurrency() where it cannot be
// read), at most the smallest quota found: at least 1. Reads the kernel's files each call.
unsigned processorsAvailable() noexcept;

// The threads the address space leaves room for, from the soft limit on its size (RLIMIT_AS,
// `ulimit -v`) less what is mapped now: each thread takes its stack (RLIMIT_STACK, 8 MiB where
// unlimited) and may take a malloc arena of its own (64 MiB reserved on a 64-bit system), and
// half of the room is left for the work. Without a limit (or where it cannot be read) none.
std::optional<unsigned> threadsAddressSpaceAllows() noexcept;

// The threads of a loop asked to run on `wanted` of them: `wanted` (at least 1) bounded by
// threadsAddressSpaceAllows(), at least 1.
unsigned threadsAllowed(unsigned wanted) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_PARALLEL_PROCESSORS_HPP
