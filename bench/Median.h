// The median of a benchmark's per-iteration figures, which a noisy shared machine moves
// less than their mean.
#pragma once

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> figures) {
  if (figures.empty()) return 0;
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}
