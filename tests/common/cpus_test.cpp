// The processors a run may use: the affinity mask, and the CPU quota of the
// control groups read from fixture trees laid out as /proc/self/cgroup and
// /proc/self/mountinfo name them.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/cpus.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Both pointers refer to string literals in the case table. The path starts with a slash because
// it is appended to the scratch directory as plain text.
struct File {
  const char* path;  // below the fixture's root
  const char* text;
};

// In a mountinfo line the fourth field is the group that the mount shows as its root and the fifth
// is the mount point. With root / here, group /a/b is found at /sys/fs/cgroup/a/b.
const char* v2_mount = "30 20 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
// Version 1 has a mount per controller set. The cpu line carries the optional field shared:9
// before the dash and the others have none, so the file system type has to be located from the
// dash, not by a fixed field count.
const char* v1_mounts =
    "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
    "38 36 0:34 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";

}  // namespace

TEST(Cpus, QuotaOfTheControlGroups) {
  struct Case {
    const char* name;
    std::string cgroup, mountinfo;
    // In the case of the similar name, cutting /docker/abc off /docker/abcd/x as bare text would
    // leave d/x and lead to /sys/fs/cgroupd/x. The decoy file there would then give 1 instead of
    // 0.
    std::vector<File> files;
    // Quota over period, rounded up: 150000 / 100000 = 1.5 gives 2, and 20000 / 100000 = 0.2 gives
    // 1. 0 stands for no quota.
    int want;
  } cases[] = {
      {"v2 quota of two processors", "0::/a/b\n", v2_mount,
       {{"/sys/fs/cgroup/a/b/cpu.max", "200000 100000\n"}, {"/sys/fs/cgroup/a/cpu.max", "max 100000\n"}}, 2},
      {"v2 part of a processor rounds up", "0::/a\n", v2_mount,
       {{"/sys/fs/cgroup/a/cpu.max", "150000 100000\n"}}, 2},
      {"v2 below one processor is one", "0::/a\n", v2_mount, {{"/sys/fs/cgroup/a/cpu.max", "20000 100000\n"}}, 1},
      {"v2 a group above sets the lower quota", "0::/a/b\n", v2_mount,
       {{"/sys/fs/cgroup/a/b/cpu.max", "800000 100000\n"}, {"/sys/fs/cgroup/a/cpu.max", "300000 100000\n"}}, 3},
      {"v2 max everywhere: no quota", "0::/a\n", v2_mount,
       {{"/sys/fs/cgroup/a/cpu.max", "max 100000\n"}, {"/sys/fs/cgroup/cpu.max", "max 100000\n"}}, 0},
      {"v2 no cpu.max files (the root group)", "0::/\n", v2_mount, {}, 0},
      {"v2 a container: its group is the mount's root", "0::/docker/abc\n",
       "30 20 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/cpu.max", "400000 100000\n"}}, 4},
      {"v2 a group outside the mount", "0::/other\n",
       "30 20 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/cpu.max", "400000 100000\n"}}, 0},
      {"v2 a group whose name only begins like the mount's root", "0::/docker/abcd/x\n",
       "30 20 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/cpu.max", "400000 100000\n"}, {"/sys/fs/cgroupd/x/cpu.max", "100000 100000\n"}}, 0},
      {"v1 cfs quota", "4:memory:/m\n3:cpu,cpuacct:/x\n", v1_mounts,
       {{"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_quota_us", "400000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_period_us", "100000\n"}}, 4},
      {"v1 quota -1: none", "3:cpu,cpuacct:/x\n", v1_mounts,
       {{"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_period_us", "100000\n"}}, 0},
      {"v1 a controller other than cpu is not read", "4:memory:/x\n", v1_mounts,
       {{"/sys/fs/cgroup/memory/x/cpu.cfs_quota_us", "100000\n"},
        {"/sys/fs/cgroup/memory/x/cpu.cfs_period_us", "100000\n"}}, 0},
      {"both hierarchies: the lower quota", "3:cpu,cpuacct:/x\n0::/y\n",
       std::string(v1_mounts) + "50 36 0:40 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_quota_us", "300000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_period_us", "100000\n"},
        {"/sys/fs/cgroup/unified/y/cpu.max", "200000 100000\n"}}, 2},
      {"unreadable numbers: no quota", "0::/a\n", v2_mount, {{"/sys/fs/cgroup/a/cpu.max", "lots 100000\n"}}, 0},
      {"no cgroup mounted", "0::/a\n", "", {{"/sys/fs/cgroup/a/cpu.max", "100000 100000\n"}}, 0},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since cases expecting 0 for absent files must not meet those of an
    // earlier case.
    testkit::Scratch s;
    for (const File& f : c.files) {
      // Joined as strings: the path operator / would drop the scratch directory when its right
      // side is absolute.
      const fs::path p = s.dir + f.path;
      fs::create_directories(p.parent_path());
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the limit is read.
      std::ofstream(p) << f.text;
    }
    EXPECT_EQ(cgroup_cpu_limit(c.cgroup, c.mountinfo, s.dir), c.want) << c.name;
  }
}

// The affinity mask narrowed to one and to two processors: the count follows
// it (a quota can only lower it further, never below one).
TEST(Cpus, FollowTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  // Allowed processor numbers can have gaps, so the narrowed masks are built from this list, not
  // from 0 and 1.
  std::vector<int> own;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &saved)) own.push_back(c);
  ASSERT_FALSE(own.empty());
  EXPECT_LE(cpus_available(), static_cast<int>(own.size()));
  for (size_t n : {1u, 2u}) {
    // On a machine granting one processor, the second round is skipped.
    if (n > own.size()) continue;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (size_t k = 0; k < n; ++k) CPU_SET(own[k], &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    const int got = cpus_available();
    // A range, because under a quota of one processor the count stays 1 even with two in the mask.
    EXPECT_GE(got, 1);
    EXPECT_LE(got, static_cast<int>(n));
    if (n == 1) {
      EXPECT_EQ(got, 1);
    }
  }
  // The mask outlives the test, so it is put back for whatever runs later in this process.
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}
