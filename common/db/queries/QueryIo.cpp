#include "db/queries/QueryIo.h"

#include "db/schema/Schema.h"

#include "core/texts/TextUtil.h"

#include <string_view>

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

WhereCondition UpperTextCondition(int16_t ordinal, const char16_t* text) {
  WhereCondition condition{};
  condition.ordinal = ordinal;
  condition.flags = kWhereUpper | kWhereEqual;
  condition.valueKind = kValueText;
  condition.value.text = text;
  return condition;
}

WhereCondition ColumnTestCondition(int16_t ordinal, const ColumnTest* test) {
  WhereCondition condition{};
  condition.ordinal = ordinal;
  condition.flags = kWhereTest;
  condition.valueKind = kValueTest;
  condition.value.test = test;
  return condition;
}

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

// Calls `visit` with the record offset of each text column of a table that is named
// (`named`) or not.
template <class Visit>
void ForEachTextColumn(const TableDescriptor* list, int tableId, std::initializer_list<const char16_t*> names,
                       bool named, Visit visit) {
  const TableDescriptor* table = FindDescriptor(list, tableId);
  if (!table) return;
  const int columns = ColumnCount(*table);
  for (int i = 0; i < columns; ++i) {
    const ColumnDescriptor& column = table->columns[i];
    if (column.type != kColumnText && column.type != kColumnLongText) continue;
    bool listed = false;
    for (const char16_t* name : names) listed = listed || std::u16string_view(name) == column.name;
    if (listed == named) visit(column.recordOffset);
  }
}

void TrimAt(void* record, uint32_t offset) {
  TrimText(u'B', reinterpret_cast<char16_t*>(static_cast<char*>(record) + offset));
}

void TrimTexts(const TableDescriptor* list, int tableId, void* record, std::initializer_list<const char16_t*> names,
               bool named) {
  ForEachTextColumn(list, tableId, names, named, [record](uint32_t offset) { TrimAt(record, offset); });
}

}  // namespace

void TrimRecordTexts(const TableDescriptor* list, int tableId, void* record,
                     std::initializer_list<const char16_t*> untrimmed) {
  TrimTexts(list, tableId, record, untrimmed, false);
}

void TrimNamedTexts(const TableDescriptor* list, int tableId, void* record,
                    std::initializer_list<const char16_t*> names) {
  TrimTexts(list, tableId, record, names, true);
}

TextTrimmer::TextTrimmer(const TableDescriptor* list, int tableId, Which which,
                         std::initializer_list<const char16_t*> names) {
  ForEachTextColumn(list, tableId, names, which == kNamed, [this](uint32_t offset) { offsets_.push_back(offset); });
}

void TextTrimmer::operator()(void* record) const {
  for (uint32_t offset : offsets_) TrimAt(record, offset);
}
