/*
 * Finds the highest page with a used row by scanning the pages backwards.
 */
#include "clipboards/ClipboardBatch.h"

#include <algorithm>

int OpenablePageCount(const std::vector<bool>& used, int rowsPerPage, int pageCount) {
  int highest = -1;
  for (int page = pageCount - 1; page >= 0 && highest < 0; --page)
    for (int row = 0; row < rowsPerPage; ++row) {
      const size_t index = size_t(page * rowsPerPage + row);
      if (index < used.size() && used[index]) {
        highest = page;
        break;
      }
    }
  if (highest < 0) return 1;
  const size_t lastOfPage = size_t(highest * rowsPerPage + rowsPerPage - 1);
  // With 6 rows per page and rows 0 to 5 used, `highest` is 0 and the count is 2, then capped by
  // `pageCount`.
  const int count = highest + 1 + (lastOfPage < used.size() && used[lastOfPage] ? 1 : 0);
  return std::min(count, pageCount);
}
