// The processors a process may run on: the parsers of the cgroup quota files and of the kernel's
// lists of mounts and cgroups, fed text as the kernel writes it, and on Linux the affinity that
// a thread narrows with sched_setaffinity (as taskset -c 0,1 narrows a process's).
#include "parallel/processors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

using structnum::detail::CgroupDirectory;
using structnum::detail::cpuCgroupDirectories;
using structnum::detail::processorsOfCfsQuota;
using structnum::detail::processorsOfCpuMax;

struct QuotaCase {
  const char* name;
  const char* text;  // cpu.max, or "quota period" of the v1 files
  std::optional<unsigned> processors;
};

void PrintTo(const QuotaCase& c, std::ostream* os) { *os << c.name; }

const QuotaCase kCpuMax[] = {
    {"NoQuota", "max 100000\n", std::nullopt},
    {"Whole", "200000 100000\n", 2u},
    {"FractionRoundsUp", "150000 100000\n", 2u},
    {"BelowOneIsOne", "5000 100000\n", 1u},
    {"OtherPeriod", "1000000 250000", 4u},
    {"ZeroPeriod", "100000 0", std::nullopt},
    {"OneField", "100000", std::nullopt},
    {"NotANumber", "lots 100000", std::nullopt},
    {"Empty", "", std::nullopt},
};

class CpuMax : public ::testing::TestWithParam<QuotaCase> {};

TEST_P(CpuMax, GivesTheQuotaOverThePeriodRoundedUp) {
  EXPECT_EQ(processorsOfCpuMax(GetParam().text), GetParam().processors);
}

INSTANTIATE_TEST_SUITE_P(Processors, CpuMax, ::testing::ValuesIn(kCpuMax), [](const auto& p) {
  return std::string(p.param.name);
});

TEST(CfsQuota, GivesTheQuotaOverThePeriodRoundedUp) {
  EXPECT_EQ(processorsOfCfsQuota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(processorsOfCfsQuota("300000\n", "100000\n"), 3u);
  EXPECT_EQ(processorsOfCfsQuota("250000\n", "100000\n"), 3u);
  EXPECT_EQ(processorsOfCfsQuota("50000", "100000"), 1u);
  EXPECT_EQ(processorsOfCfsQuota("100000", "0"), std::nullopt);
  EXPECT_EQ(processorsOfCfsQuota("100000", ""), std::nullopt);
  EXPECT_EQ(processorsOfCfsQuota("1e5", "100000"), std::nullopt);
}

struct MountCase {
  const char* name;
  const char* mountinfo;
  const char* cgroups;
  std::vector<CgroupDirectory> dirs;
};

void PrintTo(const MountCase& c, std::ostream* os) { *os << c.name; }

// A host with both hierarchies (v1 controllers and the unified one beside them), a container
// with the unified hierarchy alone, a v1 container that sees its own cgroup as the mount's root,
// a cgroup namespace's path outside the mount's root, and a mount point with a blank in it.
const MountCase kMounts[] = {
    {"HybridHost",
     "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
     "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
     "38 36 0:34 / /sys/fs/cgroup/cpuacct rw,relatime - cgroup cgroup rw,cpuacct\n"
     "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
     "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
     "4:memory:/jobs/a\n2:cpuacct:/\n1:cpu:/build/x\n0::/build/x\n",
     {{"/sys/fs/cgroup/cpu/build/x", false},
      {"/sys/fs/cgroup/cpu/build", false},
      {"/sys/fs/cgroup/cpu", false},
      {"/sys/fs/cgroup/unified/build/x", true},
      {"/sys/fs/cgroup/unified/build", true},
      {"/sys/fs/cgroup/unified", true}}},
    {"UnifiedContainer",
     "1197 1196 0:26 / /sys/fs/cgroup ro,nosuid,nodev,noexec,relatime shared:5 - cgroup2 "
     "cgroup2 rw,nsdelegate,memory_recursiveprot\n",
     "0::/user.slice/session-3.scope\n",
     {{"/sys/fs/cgroup/user.slice/session-3.scope", true},
      {"/sys/fs/cgroup/user.slice", true},
      {"/sys/fs/cgroup", true}}},
    {"V1ContainerRoot",
     "605 600 0:29 /docker/abc /sys/fs/cgroup/cpu,cpuacct ro,nosuid master:11 - cgroup cgroup "
     "rw,cpu,cpuacct\n",
     "12:cpu,cpuacct:/docker/abc\n",
     {{"/sys/fs/cgroup/cpu,cpuacct", false}}},
    {"PathOutsideTheRoot",
     "30 25 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
     "0::/other\n",
     {{"/sys/fs/cgroup", true}}},
    {"EscapedBlank",
     "30 25 0:26 / /mnt/cg\\040two rw - cgroup2 cgroup2 rw\n",
     "0::/a/\n",
     {{"/mnt/cg two/a", true}, {"/mnt/cg two", true}}},
    {"NoCpuController",
     "40 36 0:36 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
     "4:memory:/a\n0::/a\n",
     {}},
};

class CgroupDirectories : public ::testing::TestWithParam<MountCase> {};

TEST_P(CgroupDirectories, AreTheProcesssCgroupAndItsParents) {
  const MountCase& c = GetParam();
  const std::vector<CgroupDirectory> dirs = cpuCgroupDirectories(c.mountinfo, c.cgroups);
  ASSERT_EQ(dirs.size(), c.dirs.size());
  for (std::size_t k = 0; k < dirs.size(); ++k) {
    EXPECT_EQ(dirs[k].path, c.dirs[k].path) << k;
    EXPECT_EQ(dirs[k].unified, c.dirs[k].unified) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Processors,
                         CgroupDirectories,
                         ::testing::ValuesIn(kMounts),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ProcessorsAvailable, AreAtLeastOneAndTheDefaultJobs) {
  EXPECT_GE(structnum::detail::processorsAvailable(), 1u);
  EXPECT_GE(structnum::defaultJobs(), 1u);
}

#if defined(__linux__)
// The calling thread narrowed to (at most) two of its processors counts at most two.
TEST(ProcessorsAvailable, FollowTheAffinity) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const unsigned narrowed = structnum::detail::processorsAvailable();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_GE(narrowed, 1u);
  EXPECT_LE(narrowed, static_cast<unsigned>(taken));
  EXPECT_LE(structnum::detail::processorsAvailable(), static_cast<unsigned>(CPU_COUNT(&before)));
}
#endif

}  // namespace
