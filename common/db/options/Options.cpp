/*
 * Keeps option rows by key, and every select, update and insert of one row is narrowed to
 * record.OPTKEY. WriteOption first looks the key up and lets that answer choose between update and
 * insert, while ReadOptionNumbers walks the whole table with two columns. Whether a row exists is
 * judged by its key: the receiving record starts zeroed, so a key still 0 afterwards means that no
 * row came back.
 */
#include "db/options/Options.h"

#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

namespace {

// OptionRecord column ordinals.
enum : int16_t { kOptKey = 1, kModified = 2, kTextValueColumn = 3, kLongValue = 4 };

WhereCondition KeyCondition(int32_t optionKey) { return UInt32Condition(kOptKey, optionKey); }

// Selects the row of `optionKey` into `row` (left as given when there is none).
int SelectOption(DbHandle database, int32_t optionKey, OptionRecord& row) {
  ColumnBinding bindings[5] = {};
  const WhereCondition conditions[2] = {KeyCondition(optionKey), WhereCondition{}};
  return fnODBCProcessRecord(database, u"", kTableOptions, kOpSelect, TableList, bindings, conditions, 0, 0, 0,
                             &row, nullptr);
}

}  // namespace

int ReadOption(DbHandle database, OptionRecord& record, int* found) {
  OptionRecord row{};
  const int result = SelectOption(database, record.OPTKEY, row);
  // A select can succeed without finding a row, so the result alone does not prove that the option
  // exists.
  const bool exists = result && row.OPTKEY != 0;
  if (exists) record = row;
  if (found) *found = exists ? 1 : 0;
  return result;
}

int ReadOptionNumbers(DbHandle database, std::unordered_map<int32_t, int32_t>* numbers) {
  // Emptied before the read, so after a failure no number from an earlier call remains.
  numbers->clear();
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = kOptKey;
  bindings[1].ordinal = kLongValue;
  OptionRecord row{};
  return ForEachRow(database, TableList, kTableOptions, Conditions{}, bindings, &row,
                    [&](const OptionRecord& option) { numbers->emplace(option.OPTKEY, option.LONGVALUE); });
}

int WriteOption(DbHandle database, OptionRecord& record) {
  OptionRecord stored{};
  // A failed select must end here: its zeroed record would look like a missing row, and the insert
  // below could add a second row for the key.
  if (!SelectOption(database, record.OPTKEY, stored)) return 0;
  if (stored.OPTKEY != 0) {
    record.MODIFIED = 1;
    ColumnBinding bindings[4] = {};
    bindings[0].ordinal = kModified;
    bindings[1].ordinal = kTextValueColumn;
    bindings[2].ordinal = kLongValue;
    const WhereCondition conditions[2] = {KeyCondition(record.OPTKEY), WhereCondition{}};
    return fnODBCProcessRecord(database, u"", kTableOptions, kOpUpdate, TableList, bindings, conditions, 0, 0, 0,
                               &record, nullptr);
  }
  record.MODIFIED = kNewRow;
  ColumnBinding bindings[5] = {};
  bindings[0].ordinal = kOptKey;
  bindings[1].ordinal = kModified;
  bindings[2].ordinal = kTextValueColumn;
  bindings[3].ordinal = kLongValue;
  return fnODBCProcessRecord(database, u"", kTableOptions, kOpInsert, TableList, bindings, nullptr, 0, 0, 0, &record,
                             nullptr);
}
