/*
 * Keeps the texts and order values of a list row by column, and answers the list's questions from
 * them: what to show, which row comes first, whether a search matches. The free functions take
 * untyped row pointers and cast them, so each row passed in must be a ListedRow.
 */
#include "ui/lists/ListedRow.h"

#include "core/texts/CaseFold.h"
#include "ui/lists/ListCellTexts.h"

#include <QDialog>

#include <string>
#include <string_view>

namespace {
// Outlives every call, so text can return a reference even for a column without a text.
const QString kNoText;
}  // namespace

const QString& ListedRow::text(int column) const {
  return column >= 0 && size_t(column) < texts_.size() ? texts_[size_t(column)] : kNoText;
}

void ListedRow::setText(int column, QString text) {
  if (column < 0) return;
  // Setting column 3 on an empty row makes four texts, the first three empty. Growth may move the
  // texts, ending references taken earlier.
  if (size_t(column) >= texts_.size()) texts_.resize(size_t(column) + 1);
  texts_[size_t(column)] = std::move(text);
}

void ListedRow::setOrderValue(int column, int64_t value) {
  // valued_ has 32 bits, one a column; shifting by 32 or more would be undefined.
  if (column < 0 || column >= 32) return;
  if (size_t(column) >= values_.size()) values_.resize(size_t(column) + 1);
  values_[size_t(column)] = value;
  valued_ |= 1u << column;
}

QString ListedRowText(const void* row, int column) { return static_cast<const ListedRow*>(row)->text(column); }

int CompareListedRows(const void* first, const void* second, QDialog* dialog) {
  if (!first) return -1;
  if (!second) return 1;
  const auto& a = *static_cast<const ListedRow*>(first);
  const auto& b = *static_cast<const ListedRow*>(second);
  const int column = SortColumn(dialog);
  // Both must have one: orderValue gives 0 for a missing value, which would pass for a real 0.
  if (a.hasOrderValue(column) && b.hasOrderValue(column)) {
    return CompareCellNumbers(a.orderValue(column), b.orderValue(column), dialog);
  }
  return CompareCellTexts(a.text(column), b.text(column), dialog);
}

int ListedRowContains(const char16_t* find, const void* row, std::initializer_list<int> columns) {
  if (!find || !row) return 0;
  // An empty search matches at position 0, so the first column gives 1.
  const std::u16string wanted = FoldCase(std::u16string_view(find));
  const auto& listed = *static_cast<const ListedRow*>(row);
  for (int column : columns) {
    const QString& text = listed.text(column);
    const std::u16string folded =
        FoldCase(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    if (folded.find(wanted) != std::u16string::npos) return 1;
  }
  return 0;
}

int ListedRowTextContains(const char16_t* find, const void* row, int nameColumn, int descriptionColumn) {
  if (!row) return 0;
  const auto& listed = *static_cast<const ListedRow*>(row);
  const auto chars = [](const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); };
  return RowTextContains(find, chars(listed.text(nameColumn)),
                         descriptionColumn >= 0 ? chars(listed.text(descriptionColumn)) : nullptr);
}

QString SharedTexts::operator()(QString text) {
  if (text.isEmpty()) return text;
  // An equal text already kept wins over the new one; the returned copy shares its characters.
  return *texts_.insert(std::move(text)).first;
}
