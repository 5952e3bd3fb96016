// The median of a benchmark's per-iteration figures, which a noisy shared machine moves
// less than their mean, and the spread around it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

inline double Median(std::vector<double> figures) {
  if (figures.empty()) return 0;
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

struct Spread {
  double median = 0;
  double min = 0;
  double max = 0;
};

inline Spread SpreadOf(const std::vector<double>& figures) {
  if (figures.empty()) return {};
  const auto [lowest, highest] = std::minmax_element(figures.begin(), figures.end());
  return {Median(figures), *lowest, *highest};
}

// "name: 1.23 (min 1.10, max 1.40)", the way every ratio is reported.
inline void PrintSpread(const char* name, const std::vector<double>& figures, const char* unit = "",
                        double scale = 1) {
  const Spread s = SpreadOf(figures);
  std::printf("%s: median %.3g%s (min %.3g, max %.3g) over %zu rounds\n", name, s.median * scale, unit,
              s.min * scale, s.max * scale, figures.size());
}
