#include "common/cpus.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string read_text(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> v;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) v.push_back(item);
  return v;
}

bool has_item(const std::string& list, const std::string& item) {
  const auto items = split(list, ',');
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Whole processors for a quota and period in the same unit: 0 when there is
// no quota (or the numbers make none).
int processors(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<int>(std::max(1LL, (quota + period - 1) / period));
}

int v2_limit(const std::string& dir) {
  std::istringstream in(read_text(dir + "/cpu.max"));
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max") return 0;
  try {
    return processors(std::stoll(quota), period);
  } catch (...) {
    return 0;
  }
}

int v1_limit(const std::string& dir) {
  long long quota = 0, period = 0;
  std::istringstream q(read_text(dir + "/cpu.cfs_quota_us")), p(read_text(dir + "/cpu.cfs_period_us"));
  if (!(q >> quota) || !(p >> period)) return 0;
  return processors(quota, period);
}

// best becomes the lower of itself and a limit n, a 0 in either being none.
void lower_to(int& best, int n) {
  if (n > 0) best = best > 0 ? std::min(best, n) : n;
}

// A mount of a cgroup hierarchy: the group it shows at its mount point.
struct Mount {
  std::string root, point;
};

// The lowest limit of the group at path and the groups above it, as far as
// the mount shows them (0 when none).
template <typename Limit>
int lowest_up(const std::string& root, const Mount& m, const std::string& path, Limit limit) {
  std::string rel = path;
  if (m.root != "/") {
    // The group lies outside the mount, a name that only begins like the
    // mount's root (/a/bc under /a/b) included.
    if (rel.compare(0, m.root.size(), m.root) != 0 || (rel.size() > m.root.size() && rel[m.root.size()] != '/'))
      return 0;
    rel = rel.substr(m.root.size());
  }
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  int best = 0;
  for (;;) {
    lower_to(best, limit(root + m.point + rel));
    if (rel.empty()) break;
    rel.erase(rel.rfind('/'));
  }
  return best;
}

}  // namespace

int cgroup_cpu_limit(const std::string& cgroup, const std::string& mountinfo, const std::string& root) {
  // Mounts: "id parent dev root point options [tags] - type source superoptions".
  std::vector<Mount> v2, v1;
  for (const std::string& line : split(mountinfo, '\n')) {
    std::istringstream in(line);
    std::string id, parent, dev, mroot, point, word;
    if (!(in >> id >> parent >> dev >> mroot >> point)) continue;
    while (in >> word && word != "-") {
    }
    std::string type, source, super;
    if (!(in >> type >> source >> super)) continue;
    if (type == "cgroup2") v2.push_back({mroot, point});
    else if (type == "cgroup" && has_item(super, "cpu")) v1.push_back({mroot, point});
  }
  int best = 0;
  // Groups: "hierarchy:controllers:path"; v2 has hierarchy 0 and no controllers.
  for (const std::string& line : split(cgroup, '\n')) {
    const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string hier = line.substr(0, a), ctl = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
    if (hier == "0" && ctl.empty()) {
      for (const Mount& m : v2) lower_to(best, lowest_up(root, m, path, v2_limit));
    } else if (has_item(ctl, "cpu")) {
      for (const Mount& m : v1) lower_to(best, lowest_up(root, m, path, v1_limit));
    }
  }
  return best;
}

int cpus_available() {
  int n = 0;
  // The mask may be larger than the default set on machines of many processors.
  for (int size = CPU_SETSIZE; size <= (1 << 16) && n == 0; size *= 4) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) break;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    if (sched_getaffinity(0, bytes, set) == 0) n = CPU_COUNT_S(bytes, set);
    CPU_FREE(set);
  }
  if (n <= 0) n = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  const int quota = cgroup_cpu_limit(read_text("/proc/self/cgroup"), read_text("/proc/self/mountinfo"), "");
  if (quota > 0) n = std::min(n, quota);
  return std::max(n, 1);
}
