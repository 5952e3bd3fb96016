/*
 * Builds the conditions of a query, runs counts and deletes through fnODBCProcessRecord, and trims
 * the texts of records. Callers look up a column with TableOrdinal, make conditions from the
 * ordinals and pass them on as one Conditions list. The trimming is table-driven: the descriptor
 * tells which columns are text and where they lie in the record.
 */
#include "db/QueryIo.h"

#include "db/Schema.h"

#include "core/TextUtil.h"

#include <string_view>

// `valueKind` picks the member of `value` that is filled, so it must suit the column. A key above
// the int32_t range arrives here as a negative number and gets its old value back in the uint32_t
// cast.
WhereCondition IntCondition(int16_t ordinal, int16_t valueKind, int32_t value, uint16_t flags) {
  WhereCondition condition{};
  condition.ordinal = ordinal;
  condition.flags = flags;
  condition.valueKind = valueKind;
  switch (valueKind) {
    case kValueInt16: condition.value.int16 = static_cast<int16_t>(value); break;
    case kValueUInt16: condition.value.uint16 = static_cast<uint16_t>(value); break;
    case kValueUInt32: condition.value.uint32 = static_cast<uint32_t>(value); break;
    default: condition.value.int32 = value; break;
  }
  return condition;
}

// Only the pointer is stored: `text` must stay valid until the query has run.
WhereCondition UpperTextCondition(int16_t ordinal, const char16_t* text) {
  WhereCondition condition{};
  condition.ordinal = ordinal;
  condition.flags = kWhereUpper | kWhereEqual;
  condition.valueKind = kValueText;
  condition.value.text = text;
  return condition;
}

// Compares two columns with each other, so the value is an ordinal and not data.
WhereCondition JoinCondition(int16_t ordinal, int16_t otherOrdinal) {
  WhereCondition condition{};
  condition.ordinal = ordinal;
  condition.flags = kWhereJoin | kWhereEqual;
  condition.valueKind = kValueColumn;
  condition.value.column = otherOrdinal;
  return condition;
}

Conditions::Conditions(std::initializer_list<WhereCondition> conditions) {
  size_t i = 0;
  for (const WhereCondition& c : conditions)
    if (i + 1 < items_.size()) items_[i++] = c;
}

int16_t TableOrdinal(int tableId, const char16_t* column) { return ColumnOrdinal(TableList, tableId, column); }

int CountRows(DbHandle database, int tableId, const Conditions& conditions, int32_t* count) {
  *count = 0;
  ColumnBinding bindings[2] = {};
  // One column is enough for a count; the second binding stays zero.
  bindings[0].ordinal = 1;
  return fnODBCProcessRecord(database, u"", tableId, kOpCount, TableList, bindings, conditions.data(), 0, 0, 0, count,
                             nullptr);
}

int DeleteRows(DbHandle database, int tableId, const Conditions& conditions) {
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return fnODBCProcessRecord(database, u"", tableId, kOpDelete, TableList, bindings, conditions.data(), 0, 0, 0,
                             nullptr, nullptr);
}

namespace {

// With `named` set, only the columns in `names` are trimmed; without it, all text columns except
// those. `record` must be the struct that the descriptor of `tableId` describes, because the texts
// are reached by offset. An unknown table leaves the record untouched.
void TrimTexts(const TableDescriptor* list, int tableId, void* record, std::initializer_list<const char16_t*> names,
               bool named) {
  const TableDescriptor* table = FindDescriptor(list, tableId);
  if (!table) return;
  // Counted once: this runs for every row of a long list.
  const int columns = ColumnCount(*table);
  for (int i = 0; i < columns; ++i) {
    const ColumnDescriptor& column = table->columns[i];
    // Other column types must be passed over: their bytes would be taken for characters and
    // altered.
    if (column.type != kColumnText && column.type != kColumnLongText) continue;
    bool listed = false;
    for (const char16_t* name : names) listed = listed || std::u16string_view(name) == column.name;
    // For a column in the list, `listed` is true: it is skipped when `named` is false and trimmed
    // when it is true.
    if (listed != named) continue;
    // recordOffset is added to a char pointer, so it counts bytes and not char16_t units.
    TrimText(u'B', reinterpret_cast<char16_t*>(static_cast<char*>(record) + column.recordOffset));
  }
}

}  // namespace

// An empty `untrimmed` list trims every text column of the table.
void TrimRecordTexts(const TableDescriptor* list, int tableId, void* record,
                     std::initializer_list<const char16_t*> untrimmed) {
  TrimTexts(list, tableId, record, untrimmed, false);
}

// A name that matches no text column of the table is passed over without notice.
void TrimNamedTexts(const TableDescriptor* list, int tableId, void* record,
                    std::initializer_list<const char16_t*> names) {
  TrimTexts(list, tableId, record, names, true);
}
