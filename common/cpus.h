// The processors a run may use: those of its affinity mask, fewer when the
// control group it runs in has a CPU quota.
#pragma once
#include <string>

// Processors of the process' affinity mask (sched_getaffinity), lowered to
// the CPU quota of its control group where one is set (cgroup_cpu_limit on
// this system's files); at least 1. Each call asks the system again.
int cpus_available();

// The CPU quota of the control groups the process is in, as whole processors
// (quota / period rounded up, at least 1), or 0 when no quota is set or none
// can be read. cgroup is the text of /proc/self/cgroup and mountinfo that of
// /proc/self/mountinfo; every file named there is read under the folder
// root ("" for the system's own). The quota is the lowest of the group's and
// of every group above it up to the mount: cgroup v2 cpu.max ("max" or
// quota and period), cgroup v1 cpu.cfs_quota_us (-1 when none) over
// cpu.cfs_period_us; where both hierarchies are mounted, the lower counts.
int cgroup_cpu_limit(const std::string& cgroup, const std::string& mountinfo, const std::string& root);
