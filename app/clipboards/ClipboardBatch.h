// What the paged entry clipboards (milking, eggs) share apart from their controls: which
// page buttons may be used, and writing the filled rows one by one so that a failure
// keeps the rows not yet written, packed to the front, for another try.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The number of pages that may be opened (1 to `pageCount`): up to the highest page that
// holds a used row, plus the next page when that page's last row is used; page 1 always.
int OpenablePageCount(const std::vector<bool>& used, int rowsPerPage, int pageCount);

struct BatchWriteResult {
  int written = 0;     // rows written before the failure (or all of them)
  bool failed = false;  // a write failed; the rows still used were packed to the front
};

// Writes every row that `isUsed` in order with `write`, stopping at the first row whose
// write fails. A written row is handed to `written` (which empties it). After a failure
// the rows still used move to the front in their order, the rest become empty rows
// (`Row{}`), so the clipboard shows them from its first page.
template <class Row>
BatchWriteResult WriteRowsInOrder(std::vector<Row>& rows, const std::function<bool(const Row&)>& isUsed,
                                  const std::function<bool(Row&)>& write, const std::function<void(Row&)>& written) {
  BatchWriteResult result;
  for (Row& row : rows) {
    if (!isUsed(row)) continue;
    if (!write(row)) {
      result.failed = true;
      break;
    }
    ++result.written;
    written(row);
  }
  if (!result.failed) return result;
  std::vector<Row> packed;
  packed.reserve(rows.size());
  for (Row& row : rows)
    if (isUsed(row)) packed.push_back(std::move(row));
  packed.resize(rows.size());
  rows = std::move(packed);
  return result;
}
