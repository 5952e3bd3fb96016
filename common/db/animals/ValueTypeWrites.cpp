/*
 * Saves and lists name types and identifier types through one set of templates, with ValueTypeKind
 * supplying the table, key and database calls of each record. A save first looks the name up, and
 * the key found there decides between refusing, updating, renaming and inserting. The work is done
 * on a separate stored record, so the caller's record changes only at the end of a successful
 * save. The public overloads merely pick the record type.
 */
#include "db/animals/ValueTypeWrites.h"

#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/schema/SchemaTables.h"

#include <memory>

namespace {

constexpr int kValueTypeNameCapacity = 51;

// Left undefined, so a record type without a specialization fails to compile. A new kind of type
// needs only its own specialization and the public overloads.
template <class Record>
struct ValueTypeKind;

template <>
struct ValueTypeKind<NameTypeRecord> {
  static constexpr int kTable = kTableNameTypes;
  static constexpr const TableDescriptor& kDescriptor = schema_tables::kNameTypes;
  static constexpr const char16_t* kModule = u"ACFMNameType";
  static RecordId& Key(NameTypeRecord& r) { return r.AFID_NMT; }
  static int Find(DbHandle db, const char16_t* name, NameTypeRecord* r) { return FindNameTypeByName(db, name, r); }
  static int Read(DbHandle db, RecordId key, NameTypeRecord** slot) { return ReadNameType(db, key, slot); }
  static int Write(DbHandle db, NameTypeRecord& r) { return WriteNameType(db, r); }
};

template <>
struct ValueTypeKind<IdTypeRecord> {
  static constexpr int kTable = kTableIdTypes;
  static constexpr const TableDescriptor& kDescriptor = schema_tables::kIdTypes;
  static constexpr const char16_t* kModule = u"ACFMIDType";
  static RecordId& Key(IdTypeRecord& r) { return r.AFID_IDT; }
  static int Find(DbHandle db, const char16_t* name, IdTypeRecord* r) { return FindIdTypeByName(db, name, r); }
  static int Read(DbHandle db, RecordId key, IdTypeRecord** slot) { return ReadIdType(db, key, slot); }
  static int Write(DbHandle db, IdTypeRecord& r) { return WriteIdType(db, r); }
};

// Changes the stored row to `name` and `flags` and writes it; nothing is written when
// both are as stored.
template <class Record>
int UpdateStoredValueType(DbHandle database, Record& stored, const char16_t* name, int32_t flags) {
  // The new values go into a copy so that ChangedColumns can compare it with the row as stored.
  // The timestamp is set after the comparison, otherwise it could count as a change itself.
  Record edited = stored;
  CopyToField(edited.NAME, name);
  edited.FLAGS = flags;
  const int32_t changes = ChangedColumns(ValueTypeKind<Record>::kDescriptor, edited, stored);
  // 1 is the success value the caller tests for; the stored timestamp stays as it was.
  if (changes == 0) return 1;
  stored = edited;
  stored.MODIFIED = changes | kChangedTimestamp;
  GetNowTimestamp(stored.TIMESTAMP);
  return ValueTypeKind<Record>::Write(database, stored);
}

// Example for a record with key 5: if the name is found under key 7, the answer is nameTaken;
// under key 5, that row is updated; if it is not found, row 5 is read and renamed. A record with
// key 0 whose name is not found is inserted.
template <class Record>
TypeSaveResult SaveValueTypeOf(DbHandle database, Record& record, const char16_t* name, int32_t flags) {
  using K = ValueTypeKind<Record>;
  const auto failed = [&] { return TypeSaveResult{DbLastFailure(database)}; };
  auto stored = std::make_unique<Record>();
  if (!K::Find(database, name, stored.get())) return failed();
  const RecordId key = K::Key(record);
  // A new record has key 0, so a stored type of that name always counts as another type here.
  if (K::Key(*stored) != 0 && K::Key(*stored) != key) return TypeSaveResult{DbSuccess(), true};
  if (K::Key(*stored) == 0 && key != 0) {
    // A rename to a name no type has yet.
    Record* slot = stored.get();
    if (!K::Read(database, key, &slot)) return failed();
    // The lookup by name found nothing and neither did the read by key, so the type no longer
    // exists. Without this test the code below would insert it again under a new key.
    if (K::Key(*stored) == 0) return TypeSaveResult{DbSuccess(), false, true};
    // Trimmed before UpdateStoredValueType compares the stored name with the new one.
    TrimText(u'B', stored->NAME);
    TrimText(u'B', stored->TIMESTAMP);
  }
  if (K::Key(*stored) != 0) {
    if (!UpdateStoredValueType(database, *stored, name, flags)) return failed();
  } else {
    *stored = Record{};
    // The fresh key goes into `stored` first; the caller's record gets it only once the row is
    // written.
    K::Key(*stored) = NewRecordId(database, K::kTable, 1);
    stored->MODIFIED = kNewRow;
    stored->FLAGS = flags;
    CopyToField(stored->NAME, name);
    GetNowTimestamp(stored->TIMESTAMP);
    if (!K::Write(database, *stored)) return failed();
  }
  K::Key(record) = K::Key(*stored);
  CopyToField(record.NAME, name);
  record.FLAGS = flags;
  return {};
}

template <class Record>
DbResult ReadValueTypesOf(DbHandle database, const std::function<void(const Record&)>& take) {
  // The row buffer is freed on return, so `take` must copy what it wants to keep. Types may
  // already have been handed over when a failure is answered.
  auto row = std::make_unique<Record>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  if (!ForEachRow(database, TableList, ValueTypeKind<Record>::kTable, Conditions{}, bindings, row.get(),
                  [&](const Record& type) { take(type); }))
    return DbFailure(database, ValueTypeKind<Record>::kModule, __LINE__);
  return DbSuccess();
}

}  // namespace

TypeSaveResult SaveValueType(DbHandle database, NameTypeRecord& record, const char16_t* name, int32_t flags) {
  return SaveValueTypeOf(database, record, name, flags);
}
TypeSaveResult SaveValueType(DbHandle database, IdTypeRecord& record, const char16_t* name, int32_t flags) {
  return SaveValueTypeOf(database, record, name, flags);
}
DbResult ReadValueTypes(DbHandle database, const std::function<void(const NameTypeRecord&)>& take) {
  return ReadValueTypesOf(database, take);
}
DbResult ReadValueTypes(DbHandle database, const std::function<void(const IdTypeRecord&)>& take) {
  return ReadValueTypesOf(database, take);
}
