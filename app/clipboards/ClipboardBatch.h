// What the paged clipboards (animals, milking, eggs) share apart from their controls:
// which page buttons may be used, and writing the filled rows one by one so that a
// failure keeps the rows not yet written, packed to the front, for another try.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// The number of pages that may be opened (1 to `pageCount`): up to the highest page that
// holds a used row, plus the next page when that page's last row is used; page 1 always.
int OpenablePageCount(const std::vector<bool>& used, int rowsPerPage, int pageCount);

struct BatchWriteResult {
  int written = 0;     // rows written before the failure (or all of them)
  bool failed = false;  // a write failed; the rows still used were packed to the front
};

// Whether each row `isUsed`, in row order (what OpenablePageCount reads).
template <class Rows, class IsUsed>
std::vector<bool> UsedRowFlags(const Rows& rows, const IsUsed& isUsed) {
  std::vector<bool> used;
  used.reserve(rows.size());
  for (const auto& row : rows) used.push_back(isUsed(row));
  return used;
}

// Moves the rows that `isUsed` to the front, keeping their order; every other row
// becomes an empty row (`Row{}`).
template <class Rows, class IsUsed>
void PackUsedRows(Rows& rows, const IsUsed& isUsed) {
  using Row = typename Rows::value_type;
  size_t next = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!isUsed(rows[r])) continue;
    if (r != next) rows[next] = std::move(rows[r]);
    ++next;
  }
  for (size_t r = next; r < rows.size(); ++r) rows[r] = Row{};
}

// Writes every row that `isUsed` in order with `write`, stopping at the first row whose
// write fails. A written row is handed to `written` (which empties it). After a failure
// the rows still used move to the front in their order, the rest become empty rows
// (`Row{}`), so the clipboard shows them from its first page. `rows` is any container
// of `Row` with indexing (a vector, an array).
template <class Row, class Rows>
BatchWriteResult WriteRowsInOrder(Rows& rows, const std::function<bool(const Row&)>& isUsed,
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
  if (result.failed) PackUsedRows(rows, isUsed);
  return result;
}
