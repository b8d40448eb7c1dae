// A small Tucson ring-width reader for the chronology tests and benchmark:
// each series becomes its ratios to its own mean, laid out year-aligned, with
// the year table (first and last years, totals row) the per-year routines read.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/matrix.h"

namespace rwl {

struct Series {
  std::string id;
  int first = 0;
  std::vector<float> v;
};

// Parse "(a8,i4,10i6)" lines; a line whose year field is not a number is a
// header; 999 and -9999 end a series.
inline std::vector<Series> read(const std::string& path) {
  std::ifstream in(path);
  std::vector<Series> out;
  std::map<std::string, size_t> open;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 12) continue;
    const std::string id = line.substr(0, 8), yf = line.substr(8, 4);
    char* end = nullptr;
    const long year = std::strtol(yf.c_str(), &end, 10);
    if (end == yf.c_str() || yf.find_first_not_of(" -0123456789") != std::string::npos) continue;
    auto it = open.find(id);
    if (it == open.end()) {
      out.push_back({id, static_cast<int>(year), {}});
      it = open.emplace(id, out.size() - 1).first;
    }
    Series& s = out[it->second];
    for (size_t p = 12; p + 6 <= line.size() + 5 && p < line.size(); p += 6) {
      const long v = std::strtol(line.substr(p, 6).c_str(), nullptr, 10);
      if (v == 999 || v == -9999) {
        open.erase(it);
        break;
      }
      s.v.push_back(static_cast<float>(v));
    }
  }
  return out;
}

// Ratios to each series' mean into x (year-aligned; other cells rmiss) and
// iyrtab; returns the number of years of the set.
inline int indices(const std::vector<Series>& ser, Matrix<float>& x, Matrix<int>& iyrtab) {
  int fy0 = 1 << 30, ly0 = -(1 << 30);
  for (const auto& s : ser) {
    fy0 = std::min(fy0, s.first);
    ly0 = std::max(ly0, s.first + static_cast<int>(s.v.size()) - 1);
  }
  const int nspan = ly0 - fy0 + 1;
  for (size_t i = 0; i < ser.size(); ++i) {
    const auto& s = ser[i];
    const int c = static_cast<int>(i) + 1;
    double m = 0;
    for (float v : s.v) m += v;
    m /= static_cast<double>(s.v.size());
    for (int r = 1; r <= nspan; ++r) x(r, c) = rmiss;
    for (size_t k = 0; k < s.v.size(); ++k)
      x(s.first - fy0 + 1 + static_cast<int>(k), c) = static_cast<float>(s.v[k] / m);
    iyrtab(c, 1) = s.first;
    iyrtab(c, 2) = s.first + static_cast<int>(s.v.size()) - 1;
    iyrtab(c, 3) = static_cast<int>(s.v.size());
  }
  const int n = static_cast<int>(ser.size());
  iyrtab(n + 1, 1) = fy0;
  iyrtab(n + 1, 2) = ly0;
  iyrtab(n + 1, 3) = nspan;
  return nspan;
}

}  // namespace rwl
