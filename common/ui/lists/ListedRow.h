// A row as a record list keeps it: the key of the record it stands for, the text of each
// column, made once when the row is made, and the value a column is ordered by when that
// is not its text (a date, an amount). Nothing else of the record stays in the list: a
// command on the row reads the record again by its key, and a sort compares what the row
// holds without reading the settings or the database.
#pragma once

#include "db/records/RecordBasics.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QDialog;

struct ListedRow {
  RecordId key = 0;

  // The text of `column`, empty for a column the row has none for.
  const QString& text(int column) const;
  void setText(int column, QString text);
  // `column` is ordered by `value` rather than by its text.
  void setOrderValue(int column, int64_t value);
  bool hasOrderValue(int column) const { return column >= 0 && column < 32 && (valued_ & (1u << column)) != 0; }
  int64_t orderValue(int column) const { return hasOrderValue(column) ? values_[size_t(column)] : 0; }

 private:
  std::vector<QString> texts_;   // by column
  std::vector<int64_t> values_;  // by column, where valued_ has the column's bit
  uint32_t valued_ = 0;
};

// The ListedRow a list's row stands for.
inline const ListedRow& AsListedRow(const void* row) { return *static_cast<const ListedRow*>(row); }

// The list model's text function over ListedRow rows.
QString ListedRowText(const void* row, int column);

// Two ListedRow rows in the order of the dialog's current sort: by the sort column's
// value where the rows have one, else by its texts as the lists compare texts, times the
// sort's direction; -1, 0 or 1.
int CompareListedRows(const void* first, const void* second, QDialog* dialog);

// 1 when the text of one of `columns` of the row contains `find`, upper-case and lower-
// case letters alike.
int ListedRowContains(const char16_t* find, const void* row, std::initializer_list<int> columns);

// RowTextContains (ListCellTexts.h) over the texts of the row's `nameColumn` and
// `descriptionColumn` (-1: none): the find of the lists of named items.
int ListedRowTextContains(const char16_t* find, const void* row, int nameColumn, int descriptionColumn = -1);

// The texts many rows of a fill show alike (Yes and No, a kind, a label, a number of
// days): each kept once, the rows that show it sharing it.
class SharedTexts {
 public:
  // The kept text equal to `text` (kept now when it is the first).
  QString operator()(QString text);

 private:
  struct Hash {
    size_t operator()(const QString& text) const { return qHash(text); }
  };
  std::unordered_set<QString, Hash> texts_;
};

// What a fill's rows show of the records they refer to (a name, a currency's symbol),
// each read once per fill: many rows name the same account, medication or supplier.
// Key 0 refers to nothing (an empty value).
template <class Value>
class ReadOncePerKey {
 public:
  explicit ReadOncePerKey(std::function<Value(RecordId)> read) : read_(std::move(read)) {}
  const Value& operator()(RecordId key) {
    auto [value, added] = values_.try_emplace(key);
    if (added && key != 0) value->second = read_(key);
    return value->second;
  }

 private:
  std::function<Value(RecordId)> read_;
  std::unordered_map<RecordId, Value> values_;
};
using NamesByKey = ReadOncePerKey<QString>;
