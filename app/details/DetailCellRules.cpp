/*
 * Decides which editor a row of the second details list gets, and reads, writes, compares and
 * copies the record field behind such a row. DetailCellRule goes by the row's kind to a rule
 * function, which picks by field and answers a default CellRule for what has no editor. The field
 * functions find their columns through the table descriptors, so they work on raw record copies by
 * offset and type; an animal's gender and flags are compared and copied by hand. UpdatePendingBit
 * rests on that comparison and keeps one bit per changed field. Nothing is remembered between
 * calls.
 */
#include "details/DetailCellRules.h"
#include "details/DetailFields.h"

#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <cstring>

namespace {

// `limit` is a size with the closing zero, so TextRule(21) lets 20 characters in, unless the
// caller also sets digitsOnly.
CellRule TextRule(int limit) {
  CellRule rule;
  rule.editor = CellEditorKind::kText;
  rule.limit = limit;
  return rule;
}
// `dropWidth` is the least width of the open drop-down, not of the cell. Without `sorted` the
// entries keep the filler's order. `fillerArg` is handed on to the filler, so its meaning depends
// on which filler is named.
CellRule List(int dropWidth, bool sorted, CellFiller filler, int fillerArg = 0) {
  CellRule rule;
  rule.editor = CellEditorKind::kList;
  rule.dropWidth = dropWidth;
  rule.sorted = sorted;
  rule.filler = filler;
  rule.fillerArg = fillerArg;
  return rule;
}
// `limit` applies to the edit alone. The two widths are wishes: place shrinks them when the
// viewport is too narrow.
CellRule Pair(int limit, int editWidth, int comboWidth, bool sorted, CellFiller filler, int fillerArg = 0) {
  CellRule rule;
  rule.editor = CellEditorKind::kPair;
  rule.limit = limit;
  rule.editWidth = editWidth;
  rule.comboWidth = comboWidth;
  rule.sorted = sorted;
  rule.filler = filler;
  rule.fillerArg = fillerArg;
  return rule;
}
CellRule Of(CellEditorKind kind) {
  CellRule rule;
  rule.editor = kind;
  return rule;
}
// An empty limit leaves that side open. The limits are in stored form and are handed to the
// calendar when its button is used.
CellRule Date(const QString& earliest = {}, const QString& latest = {}) {
  CellRule rule = Of(CellEditorKind::kDate);
  rule.limit = 256;
  rule.earliest = earliest;
  rule.latest = latest;
  return rule;
}

QString Today() {
  char16_t today[16] = {};
  GetTodayStoredDate(today, 16);
  return Str(today);
}
// The first non-empty text of the list, or an empty one.
QString FirstSet(std::initializer_list<const char16_t*> texts) {
  // Null and empty texts are both passed over, so the order of the arguments is the order of
  // preference.
  for (const char16_t* text : texts)
    if (text && text[0]) return Str(text);
  return {};
}

CellRule AnimalRule(const ListNode& row, const DetailEditServices& services, DbHandle database) {
  const auto* animal = row.recordAs<AnimalRecord>();
  if (!animal) return {};
  switch (row.field) {
    case kAnimalBits.AFID_SPE:
      // Without the callback the species counts as fixed, the same as when the callback refuses.
      if (!services.canChangeSpecies || !services.canChangeSpecies(database, *animal)) return {};
      return List(125, true, CellFiller::kSpecies);
    case kAnimalBits.AFID_BRE: return List(250, true, CellFiller::kBreed);
    case kAnimalBits.NAME:
    case kAnimalBits.USERREF: return TextRule(256);
    case kAnimalBits.GENDER: return List(140, false, CellFiller::kGender);
    case kAnimalBits.AFID_MOTHER:
    case kAnimalBits.AFID_FATHER:
      // Parents that come from the breeding result the animal was born of are fixed.
      if (animal->AFID_BRX != 0) return {};
      return List(250, true, row.field == kAnimalBits.AFID_MOTHER ? CellFiller::kDam : CellFiller::kSire);
    case kAnimalBits.ANINOTE: return Of(CellEditorKind::kNote);
    case kAnimalBits.FLAGS: return List(80, false, CellFiller::kActive);
    default: return {};
  }
}

// The row's own event copy decides which fields are open, so a change to its medication opens or
// closes other fields the next time a rule is asked for.
CellRule EventRule(const ListNode& row) {
  const auto* event = row.recordAs<EventRecord>();
  if (!event) return {};
  const bool medication = EventHasMedication(*event);
  // Narrower than `medication`. With AFID_MIN 0 and a named medication both are true and LOT can
  // be typed; with a real inventory lot in AFID_MIN the dose and route stay open, but LOT,
  // AFID_FORM and AFID_SM are closed.
  const bool ownStock = medication && event->AFID_MIN == 0;  // not drawn from the inventory
  switch (row.field) {
    case kEventBits.DATE:
    case kEventBits.DATE2: return Date();
    case kEventBits.AFID_LOC: return List(250, true, CellFiller::kLocation);
    case kEventBits.REASON:
    case kEventBits.COMMENT: return TextRule(256);
    case kEventBits.AFID_MEDNAME: return Of(CellEditorKind::kPicker);
    case kEventBits.AFID_SM: return ownStock ? List(250, true, CellFiller::kContact, 8) : CellRule{};
    case kEventBits.AFID_ROUTE: return medication ? List(250, true, CellFiller::kListEntry, 1) : CellRule{};
    case kEventBits.AFID_DM: return medication ? List(250, true, CellFiller::kListEntry, 3) : CellRule{};
    case kEventBits.AFID_FORM: return ownStock ? List(250, true, CellFiller::kListEntry, 2) : CellRule{};
    case kEventBits.AFID_DL: return medication ? List(125, true, CellFiller::kListEntry, 4) : CellRule{};
    case kEventBits.DOSE: return medication ? Pair(11, 125, 125, true, CellFiller::kListEntry, 5) : CellRule{};
    case kEventBits.LOT: return ownStock ? TextRule(21) : CellRule{};
    case kEventBits.CPT: return medication ? TextRule(11) : CellRule{};
    case kEventBits.AFID_AB: return medication ? List(250, true, CellFiller::kContact, 16) : CellRule{};
    case kEventBits.NEXTPLANNED: return medication ? Date() : CellRule{};
    case kEventBits.SYMPTOMS:
    case kEventBits.DIAGNOSIS:
    case kEventBits.TREATMENT: return TextRule(1001);
    case kEventBits.FREQDUR: return medication ? TextRule(26) : CellRule{};
    case kEventBits.CPTTYPE: return medication ? List(140, false, CellFiller::kYesNo) : CellRule{};
    // Not tied to `medication`, so the choice is offered for an event that has none yet.
    // DetailFieldColumns maps this field to two columns.
    case kMedicalInventoryField: return List(140, false, CellFiller::kMedicalInventory);
    default: return {};
  }
}

CellRule BreedingRule(const ListNode& row, const DetailsEditState& state) {
  // Breeding fields open only while the first list's current row is itself a breeding. The values
  // in the record play no part.
  if (!state.CurrentDetails1Row || state.CurrentDetails1Row->kind != kRowBreeding) return {};
  switch (row.field) {
    case kBreedingBits.TYPE: return List(250, false, CellFiller::kBreedingType);
    case kBreedingBits.LOCATION: return List(250, true, CellFiller::kLocation);
    case kBreedingBits.DATE:
    case kBreedingBits.RMVDATE: return Date();
    case kBreedingBits.TIME:
    case kBreedingBits.RMVTIME: return Of(CellEditorKind::kTime);
    case kBreedingBits.FEE: return Pair(11, 100, 150, false, CellFiller::kFeeType);
    case kBreedingBits.BEHAVIOR: return TextRule(256);
    case kBreedingBits.COMMENTS: return Of(CellEditorKind::kNote);
    default: return {};
  }
}

// The heat texts of a result by number 1 to 5 (null outside).
const char16_t* Heat(const BreedingXrefRecord& r, int number) {
  // ResultRule reads the first character of the answer without a null test, so it must ask for
  // numbers 1 to 5 only.
  switch (number) {
    case 1: return r.HEAT1;
    case 2: return r.HEAT2;
    case 3: return r.HEAT3;
    case 4: return r.HEAT4;
    case 5: return r.HEAT5;
    default: return nullptr;
  }
}

CellRule ResultRule(const ListNode& row, const DetailsEditState& state) {
  const ListNode* current = state.CurrentDetails1Row;
  if (!current || current->kind != kRowBreedingResult) return {};
  const auto* block = row.recordAs<BreedingResultBlock>();
  // Only the rows of the animal that the result belongs to can be edited; a row with another key
  // gets no editor.
  if (!block || row.key != block->result.AFID_ANI) return {};
  const BreedingXrefRecord& r = block->result;
  const auto* breeding = row.secondRecordAs<BreedingRecord>();
  switch (row.field) {
    case kBreedingResultBits.DLVDATE:
      // The earliest delivery is the conception date, else the date the breeding ended, else the
      // date it began. Without a breeding record only the conception date is tried, and an empty
      // one sets no limit.
      return Date(breeding ? FirstSet({r.CONCPTNDATE, breeding->RMVDATE, breeding->DATE}) : Str(r.CONCPTNDATE));
    case kBreedingResultBits.DLVTIME:
    case kBreedingResultBits.CONCPTNTIME: return Of(CellEditorKind::kTime);
    case kBreedingResultBits.LOCATION: return List(250, true, CellFiller::kLocationWithEmpty);
    case kBreedingResultBits.STILLBORN: {
      CellRule rule = TextRule(2);
      // With digitsOnly the 2 means two digits, so 99 is the largest entry.
      rule.digitsOnly = true;
      return rule;
    }
    case kBreedingResultBits.COMMENTS: return Of(CellEditorKind::kNote);
    case kBreedingResultBits.TYPE: return List(250, false, CellFiller::kBreedingResultType);
    case kBreedingResultBits.CONCPTNDATE:
      // Conception lies between the breeding's start and its removal date; when there is no
      // removal date, the delivery date is the upper limit. Each missing date leaves its side
      // open.
      return Date(breeding ? Str(breeding->DATE) : QString(),
                  breeding && breeding->RMVDATE[0] ? Str(breeding->RMVDATE) : Str(r.DLVDATE));
    default: break;
  }
  // Finds which of the five heats the field is. The fields stand in heat order, so heat `number`
  // is at index number - 1.
  for (int number = 1; number <= 5; ++number) {
    if (row.field != kResultHeatFields[number - 1]) continue;
    // A heat waits for the one before it.
    if (number > 1 && Heat(r, number - 1)[0] == 0) return {};
    // A heat lies between its neighbours. For heat 3 with heat 2 set and heat 4 empty the range
    // runs from heat 2 to today. Heat 1 has no lower limit, and heat 5 has no following heat, so
    // it ends today.
    const QString after = number < 5 ? Str(Heat(r, number + 1)) : QString();
    return Date(number > 1 ? Str(Heat(r, number - 1)) : QString(), after.isEmpty() ? Today() : after);
  }
  return {};
}

CellRule CharacteristicRule(const ListNode& row) {
  switch (row.field) {
    case kCharacteristicBits.DATE: return Date();
    case kCharacteristicBits.COMMENT: return TextRule(256);
    case kCharacteristicBits.DIMENSION1:
    case kCharacteristicBits.DIMENSION2:
    case kCharacteristicBits.DIMENSION3:
    case kCharacteristicBits.DIMENSION4: {
      // The edit takes the whole part, up to 4 digits since digitsOnly is set, and the combo takes
      // the fraction.
      CellRule rule = Pair(4, 64, 64, false, CellFiller::kFraction);
      rule.digitsOnly = true;
      return rule;
    }
    case kCharacteristicBits.COLOR:
    case kCharacteristicBits.EYE:
    case kCharacteristicBits.COAT:
    case kCharacteristicBits.FIBER: return TextRule(26);
    default: return {};
  }
}

// Table 0 stands for a row kind without a record table. It gives null, as does a table that has no
// descriptor.
const ColumnDescriptor* Columns(int table) {
  const TableDescriptor* descriptor = table ? FindDescriptor(TableList, table) : nullptr;
  return descriptor ? descriptor->columns : nullptr;
}

bool IsValueColumn(const ColumnDescriptor& column, uint32_t bits) {
  // Key and change-mask columns are left out even when their bit matches, so a copy cannot
  // overwrite a record's identity. Any shared bit is enough, which lets one field cover two
  // columns.
  return (column.roleFlags & (kRolePrimaryKey | kRoleChangeMask)) == 0 && (column.changeBit & bits) != 0;
}

bool ColumnEquals(const ColumnDescriptor& column, const char* a, const char* b) {
  a += column.recordOffset;
  b += column.recordOffset;
  switch (column.type) {
    case kColumnText:
    case kColumnLongText:
    case kColumnTextBlank:
    case kColumnMemo: {
      const auto* x = reinterpret_cast<const char16_t*>(a);
      const auto* y = reinterpret_cast<const char16_t*>(b);
      // Text is compared up to its first zero, so leftovers behind the end do not count as a
      // change. Text that fills the column without a zero is compared over the column's whole
      // size.
      for (uint32_t i = 0; i < column.size; ++i) {
        if (x[i] != y[i]) return false;
        if (x[i] == 0) return true;
      }
      return true;
    }
    case kColumnInt16: return std::memcmp(a, b, sizeof(int16_t)) == 0;
    // Every type not named above is compared as four bytes.
    default: return std::memcmp(a, b, sizeof(int32_t)) == 0;
  }
}

void CopyColumn(const ColumnDescriptor& column, const char* from, char* to) {
  from += column.recordOffset;
  to += column.recordOffset;
  switch (column.type) {
    case kColumnText:
    case kColumnLongText:
    case kColumnTextBlank:
    // The size counts characters, not bytes, so a column of 256 copies 512 bytes. The whole buffer
    // is copied, including what stands behind the closing zero.
    case kColumnMemo: std::memcpy(to, from, column.size * sizeof(char16_t)); break;
    case kColumnInt16: std::memcpy(to, from, sizeof(int16_t)); break;
    default: std::memcpy(to, from, sizeof(int32_t)); break;
  }
}

}  // namespace

// Either id is enough, the inventory lot or the medication name. Both 0 and kNoLotYet count as no
// medication.
bool EventHasMedication(const EventRecord& event) {
  return (event.AFID_MIN != 0 && event.AFID_MIN != kNoLotYet) ||
         (event.AFID_MEDNAME != 0 && event.AFID_MEDNAME != kNoLotYet);
}

CellRule DetailCellRule(const RecordListView*, const ListNode& row, const DetailsEditState& state,
                        const DetailEditServices& services, DbHandle database) {
  // Comes before the switch because the timestamp row is closed for each kind of record.
  if (row.field == kTimestampField) return {};
  switch (row.kind) {
    case kRowAnimal: return AnimalRule(row, services, database);
    case kRowEvent: return EventRule(row);
    case kRowEventLink: {
      const auto* link = row.recordAs<EventXrefRecord>();
      // A link row opens its picker only for AFID_CLP, and only when that id is already set.
      return row.field == kEventXrefBits.AFID_CLP && link && link->AFID_CLP != 0 ? Of(CellEditorKind::kPicker)
                                                                                 : CellRule{};
    }
    case kRowBreeding: return BreedingRule(row, state);
    case kRowBreedingResult: return ResultRule(row, state);
    case kRowIdentifier:
      return row.field == kIdentifierBits.IDVVALUE || row.field == kIdentifierBits.COMMENT ? TextRule(256) : CellRule{};
    case kRowAltName: return row.field == kAltNameBits.NMVVALUE ? TextRule(256) : CellRule{};
    case kRowCharacteristic: return CharacteristicRule(row);
    case kRowPedigree: return Of(CellEditorKind::kPicker);
    default: return {};
  }
}

// Answers 0 for link and pedigree rows. The functions built on it then find no columns: a
// comparison says equal and a copy does nothing.
int DetailRecordTable(int rowKind) {
  switch (rowKind) {
    case kRowAnimal: return kTableAnimals;
    case kRowEvent: return kTableEvents;
    case kRowBreeding: return kTableBreeding;
    case kRowBreedingResult: return kTableBreedingXref;
    case kRowIdentifier: return kTableIds;
    case kRowAltName: return kTableNames;
    case kRowCharacteristic: return kTableCharacteristics;
    default: return 0;
  }
}

uint32_t DetailFieldColumns(int rowKind, int32_t field) {
  const auto bits = uint32_t(field);
  // The dose with its units, the fee with its type.
  if (rowKind == kRowEvent && field == kEventBits.DOSE) return kEventBits.DOSE | kEventBits.AFID_UNITS;
  // This field stands for two columns, so a change in either the lot or the medication name makes
  // it differ, and a copy moves both together.
  if (rowKind == kRowEvent && field == kMedicalInventoryField) return kEventBits.AFID_MIN | kEventBits.AFID_MEDNAME;
  if (rowKind == kRowBreeding && field == kBreedingBits.FEE) return kBreedingBits.FEE | kBreedingBits.FEETYPE;
  return bits;
}

const void* DetailBlockRecord(int rowKind, const RecordBlock* block) {
  if (!block) return nullptr;
  auto* any = const_cast<RecordBlock*>(block);
  // The cast checks that the block really holds the type the row's kind promises. On a mismatch
  // the answer is null, where a plain cast would read another record's bytes.
  switch (rowKind) {
    case kRowAnimal:
    // A pedigree row carries an animal record, although DetailRecordTable gives it no table.
    case kRowPedigree: {
      auto* typed = dynamic_cast<TypedRecordBlock<AnimalRecord>*>(any);
      return typed ? &typed->value : nullptr;
    }
    case kRowEvent: {
      auto* typed = dynamic_cast<TypedRecordBlock<EventRecord>*>(any);
      return typed ? &typed->value : nullptr;
    }
    case kRowBreeding: {
      auto* typed = dynamic_cast<TypedRecordBlock<BreedingRecord>*>(any);
      return typed ? &typed->value : nullptr;
    }
    case kRowBreedingResult: {
      auto* typed = dynamic_cast<TypedRecordBlock<BreedingResultBlock>*>(any);
      // Answers the result inside the block, not the block, because the column offsets count from
      // the start of the result record.
      return typed ? &typed->value.result : nullptr;
    }
    case kRowIdentifier: {
      auto* typed = dynamic_cast<TypedRecordBlock<IdentifierRecord>*>(any);
      return typed ? &typed->value : nullptr;
    }
    case kRowAltName: {
      auto* typed = dynamic_cast<TypedRecordBlock<AltNameRecord>*>(any);
      return typed ? &typed->value : nullptr;
    }
    case kRowCharacteristic: {
      auto* typed = dynamic_cast<TypedRecordBlock<CharacteristicRecord>*>(any);
      return typed ? &typed->value : nullptr;
    }
    default: return nullptr;
  }
}

// The pointer leads into the row's own block, so writing through it changes the row's copy
// directly.
void* DetailRowRecord(const ListNode& row) { return const_cast<void*>(DetailBlockRecord(row.kind, row.record.get())); }

bool DetailFieldEquals(int rowKind, int32_t field, const void* edited, const void* stored) {
  // With a record missing there is nothing to compare, and the field counts as unchanged.
  if (!edited || !stored) return true;
  if (rowKind == kRowAnimal && (field == kAnimalBits.GENDER || field == kAnimalBits.FLAGS)) {
    const auto* a = static_cast<const AnimalRecord*>(edited);
    const auto* b = static_cast<const AnimalRecord*>(stored);
    // FLAGS holds several bits, and two fields share it: the FLAGS field looks at the active bit
    // alone, while GENDER looks at the gender and the fixed bit. Records that differ only in the
    // active bit are therefore equal for GENDER.
    if (field == kAnimalBits.FLAGS) return (a->FLAGS & kAnimalActive) == (b->FLAGS & kAnimalActive);
    return a->GENDER == b->GENDER && (a->FLAGS & kAnimalFixed) == (b->FLAGS & kAnimalFixed);
  }
  const ColumnDescriptor* columns = Columns(DetailRecordTable(rowKind));
  if (!columns) return true;
  const uint32_t bits = DetailFieldColumns(rowKind, field);
  // The column array ends at the first empty name or at its last slot, whichever comes first.
  for (int i = 0; i < kDescriptorColumnSlots && columns[i].name[0]; ++i) {
    if (IsValueColumn(columns[i], bits) &&
        !ColumnEquals(columns[i], static_cast<const char*>(edited), static_cast<const char*>(stored)))
      return false;
  }
  return true;
}

void CopyDetailField(int rowKind, int32_t field, const void* from, void* to) {
  if (!from || !to) return;
  if (rowKind == kRowAnimal && (field == kAnimalBits.GENDER || field == kAnimalBits.FLAGS)) {
    const auto* a = static_cast<const AnimalRecord*>(from);
    auto* b = static_cast<AnimalRecord*>(to);
    const int32_t flagMask = field == kAnimalBits.FLAGS ? kAnimalActive : kAnimalFixed;
    // Replaces the masked bit and keeps the target's other bits. With a mask of 4, say, target 3
    // and source 12 give (3 & ~4) | (12 & 4) = 7. Copying the whole number would carry over
    // changes to another field.
    b->FLAGS = (b->FLAGS & ~flagMask) | (a->FLAGS & flagMask);
    if (field == kAnimalBits.GENDER) b->GENDER = a->GENDER;
    return;
  }
  const ColumnDescriptor* columns = Columns(DetailRecordTable(rowKind));
  if (!columns) return;
  const uint32_t bits = DetailFieldColumns(rowKind, field);
  for (int i = 0; i < kDescriptorColumnSlots && columns[i].name[0]; ++i) {
    if (IsValueColumn(columns[i], bits)) CopyColumn(columns[i], static_cast<const char*>(from), static_cast<char*>(to));
  }
}

// Gives the record that a row's edited copy is compared with. Null means there is none, and
// UpdatePendingBit then leaves the pending bits as they are.
RecordBlockPtr StoredRecordForRow(DbHandle database, const ListNode& row, const ListNode* details1Row) {
  switch (row.kind) {
    case kRowAnimal:
    case kRowBreeding:
    // These kinds have their full record in the first list, so its block is handed out instead of
    // a fresh read. Writing to it would change the first list's row.
    case kRowBreedingResult: return details1Row ? details1Row->record : nullptr;
    case kRowEvent: {
      // The first list holds only the link between animal and event; the event itself is read by
      // the key in that link. Identifiers and names work the same way.
      const auto* link = details1Row ? details1Row->recordAs<EventXrefRecord>() : nullptr;
      auto block = MakeEmptyRecordBlock<EventRecord>();
      EventRecord* slot = &block->value;
      // `slot` points into the block, so the read fills the block itself. A key still 0 afterwards
      // means no record was found, even if the read reported success.
      if (!link || !ReadEvent(database, link->AFID_EVT, &slot) || block->value.AFID_EVT == 0) return nullptr;
      return block;
    }
    case kRowIdentifier: {
      const auto* link = details1Row ? details1Row->recordAs<IdXrefRecord>() : nullptr;
      auto block = MakeEmptyRecordBlock<IdentifierRecord>();
      IdentifierRecord* slot = &block->value;
      if (!link || !ReadIdentifier(database, link->AFID_IDV, &slot) || block->value.AFID_IDV == 0) return nullptr;
      return block;
    }
    case kRowAltName: {
      const auto* link = details1Row ? details1Row->recordAs<NameXrefRecord>() : nullptr;
      auto block = MakeEmptyRecordBlock<AltNameRecord>();
      AltNameRecord* slot = &block->value;
      if (!link || !ReadAltName(database, link->AFID_NMV, &slot) || block->value.AFID_NMV == 0) return nullptr;
      return block;
    }
    case kRowCharacteristic: {
      auto block = MakeEmptyRecordBlock<CharacteristicRecord>();
      CharacteristicRecord* slot = &block->value;
      // There is no link record here: the first list's row key is the key of the characteristic.
      if (!details1Row || !ReadCharacteristic(database, details1Row->recordKey(), &slot) ||
          block->value.AFID_CHR == 0)
        return nullptr;
      return block;
    }
    default: return nullptr;
  }
}

void UpdatePendingBit(const ListNode& row, const void* stored, uint32_t* pending) {
  if (!pending || !stored) return;
  // Changes the bit of this one field and no other. With pending 6 and field 2, an equal value
  // gives 4, so typing the stored value again withdraws the change; a different value leaves 6.
  if (DetailFieldEquals(row.kind, row.field, DetailRowRecord(row), stored)) *pending &= ~uint32_t(row.field);
  else *pending |= uint32_t(row.field);
}

namespace {

const ColumnDescriptor* ColumnOfField(int rowKind, int32_t field) {
  const ColumnDescriptor* columns = Columns(DetailRecordTable(rowKind));
  if (!columns) return nullptr;
  for (int i = 0; i < kDescriptorColumnSlots && columns[i].name[0]; ++i) {
    // The bit must match exactly, unlike in IsValueColumn, so a field that covers two columns,
    // such as DOSE, leads to its own column and not to the units.
    if ((columns[i].roleFlags & (kRolePrimaryKey | kRoleChangeMask)) == 0 && columns[i].changeBit == uint32_t(field))
      return &columns[i];
  }
  return nullptr;
}

bool IsTextColumn(const ColumnDescriptor& column) {
  return column.type == kColumnText || column.type == kColumnLongText || column.type == kColumnTextBlank ||
         column.type == kColumnMemo;
}

}  // namespace

// The answer points into the record, so text written there lands in it directly, and `capacity` is
// the room in characters. When the answer is null `capacity` is left untouched, so callers set it
// beforehand.
char16_t* DetailTextColumn(int rowKind, int32_t field, void* record, int* capacity) {
  const ColumnDescriptor* column = record ? ColumnOfField(rowKind, field) : nullptr;
  if (!column || !IsTextColumn(*column)) return nullptr;
  if (capacity) *capacity = int(column->size);
  return reinterpret_cast<char16_t*>(static_cast<char*>(record) + column->recordOffset);
}

// On false `value` keeps what the caller put in, which is why callers start it at 0. A 16-bit
// column is widened with its sign, so a stored -1 reads as -1.
bool ReadDetailNumber(int rowKind, int32_t field, const void* record, int32_t* value) {
  const ColumnDescriptor* column = record ? ColumnOfField(rowKind, field) : nullptr;
  if (!column || IsTextColumn(*column)) return false;
  const char* at = static_cast<const char*>(record) + column->recordOffset;
  if (column->type == kColumnInt16) {
    int16_t small = 0;
    std::memcpy(&small, at, sizeof small);
    *value = small;
  } else {
    std::memcpy(value, at, sizeof(int32_t));
  }
  return true;
}

// A 16-bit column keeps only the low 16 bits: 70000 would be stored as 4464. Keeping the value
// within -32768 to 32767 is up to the caller. False means no number column was found and nothing
// was written.
bool WriteDetailNumber(int rowKind, int32_t field, void* record, int32_t value) {
  const ColumnDescriptor* column = record ? ColumnOfField(rowKind, field) : nullptr;
  if (!column || IsTextColumn(*column)) return false;
  char* at = static_cast<char*>(record) + column->recordOffset;
  if (column->type == kColumnInt16) {
    const auto small = static_cast<int16_t>(value);
    std::memcpy(at, &small, sizeof small);
  } else {
    std::memcpy(at, &value, sizeof(int32_t));
  }
  return true;
}
