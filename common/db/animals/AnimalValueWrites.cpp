/*
 * Stores the alternate names and identifiers of animals, where a value row is tied to its animals
 * by link rows. The public functions at the end forward to templates, which take their tables, key
 * fields and row functions from LinkedValueKind, so both kinds follow the same steps. A value is
 * inserted before its links, because a link carries the value's key. The writing templates work on
 * copies and hand the result back to the caller's records only once the database work has
 * succeeded.
 */
#include "db/animals/AnimalValueWrites.h"

#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

// What differs between the two kinds of value where they are written.
template <class Value>
struct LinkedValueKind;

// The templates below are instantiated for both kinds, so a member they use has to exist under the
// same name in both specializations.
template <>
struct LinkedValueKind<AltNameRecord> {
  using Link = NameXrefRecord;
  static constexpr const char16_t* kModule = u"ACFMName";
  static constexpr int kValueTable = kTableNames;
  static constexpr int kLinkTable = kTableNameXref;
  static constexpr const char16_t* kValueColumn = u"AFID_NMV";
  // Returned by reference because InsertLinkedValue assigns the new key through it.
  static RecordId& Key(AltNameRecord& v) { return v.AFID_NMV; }
  static RecordId Type(const AltNameRecord& v) { return v.AFID_NMT; }
  static RecordId& LinkKey(NameXrefRecord& l) { return l.AFID_NMX; }
  static void LinkTo(NameXrefRecord& l, RecordId value) { l.AFID_NMV = value; }
  static int Write(DbHandle db, AltNameRecord& v) { return WriteAltName(db, v, false); }
  static int WriteLink(DbHandle db, NameXrefRecord& l) { return WriteNameXref(db, l, false); }
  static int DeleteValue(DbHandle db, RecordId key) { return DeleteAltNameRow(db, key); }
  static int DeleteLink(DbHandle db, RecordId key) { return DeleteNameXrefRow(db, key); }
  static int HasOfType(DbHandle db, RecordId a, RecordId t, int* found) { return AnimalHasNameOfType(db, a, t, found); }
};

template <>
struct LinkedValueKind<IdentifierRecord> {
  using Link = IdXrefRecord;
  static constexpr const char16_t* kModule = u"ACFMID";
  static constexpr int kValueTable = kTableIds;
  static constexpr int kLinkTable = kTableIdXref;
  static constexpr const char16_t* kValueColumn = u"AFID_IDV";
  static RecordId& Key(IdentifierRecord& v) { return v.AFID_IDV; }
  static RecordId Type(const IdentifierRecord& v) { return v.AFID_IDT; }
  static RecordId& LinkKey(IdXrefRecord& l) { return l.AFID_IDX; }
  static void LinkTo(IdXrefRecord& l, RecordId value) { l.AFID_IDV = value; }
  static int Write(DbHandle db, IdentifierRecord& v) { return WriteIdentifier(db, v, false); }
  static int WriteLink(DbHandle db, IdXrefRecord& l) { return WriteIdXref(db, l, false); }
  static int DeleteValue(DbHandle db, RecordId key) { return DeleteIdentifierRow(db, key); }
  static int DeleteLink(DbHandle db, RecordId key) { return DeleteIdXrefRow(db, key); }
  static int HasOfType(DbHandle db, RecordId a, RecordId t, int* found) { return AnimalHasIdOfType(db, a, t, found); }
};

// A new link of `value` to `animal`, under a fresh key.
template <class Value>
typename LinkedValueKind<Value>::Link NewValueLink(DbHandle database, RecordId value, RecordId animal) {
  using K = LinkedValueKind<Value>;
  typename K::Link link{};
  // The key may come back as 0, which AddLinkedValue takes as a failure before it writes the link.
  K::LinkKey(link) = NewRecordId(database, K::kLinkTable, 1);
  K::LinkTo(link, value);
  link.AFID_ANI = animal;
  link.MODIFIED = kNewRow;
  GetNowTimestamp(link.TIMESTAMP);
  return link;
}

// The links of value `value`.
template <class Value>
int ReadValueLinks(DbHandle database, RecordId value, std::vector<typename LinkedValueKind<Value>::Link>* links) {
  using K = LinkedValueKind<Value>;
  auto row = std::make_unique<typename K::Link>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return ForEachRow(database, TableList, K::kLinkTable,
                    Conditions{Int32Condition(TableOrdinal(K::kLinkTable, K::kValueColumn), value)}, bindings,
                    row.get(), [&](const typename K::Link& each) { links->push_back(each); });
}

// Appends to `animals` without clearing it, one entry per link, and leaves it as it was if the
// read fails. A value without links is a success that adds nothing.
template <class Value>
DbResult ReadValueAnimals(DbHandle database, RecordId value, std::vector<RecordId>* animals) {
  std::vector<typename LinkedValueKind<Value>::Link> links;
  if (!ReadValueLinks<Value>(database, value, &links)) return DbFailure(database, LinkedValueKind<Value>::kModule, __LINE__);
  for (const auto& link : links) animals->push_back(link.AFID_ANI);
  return DbSuccess();
}

// Overwrites the key, MODIFIED and TIMESTAMP of the record it is given, even when the write then
// fails, which is why callers pass a copy.
template <class Value>
int InsertLinkedValue(DbHandle database, Value& value) {
  using K = LinkedValueKind<Value>;
  K::Key(value) = NewRecordId(database, K::kValueTable, 1);
  value.MODIFIED = kNewRow;
  GetNowTimestamp(value.TIMESTAMP);
  // Key 0 means that no key was obtained, so the row is not written.
  return K::Key(value) != 0 && K::Write(database, value);
}

// The timestamp bit is added here because TIMESTAMP is set here; `changes` needs to name only the
// columns the caller edited.
template <class Value>
int WriteLinkedValueChanges(DbHandle database, Value& value, int32_t changes) {
  value.MODIFIED = changes | kChangedTimestamp;
  GetNowTimestamp(value.TIMESTAMP);
  return LinkedValueKind<Value>::Write(database, value);
}

template <class Value>
DbResult AddLinkedValue(DbHandle database, Value& value, RecordId animal) {
  using K = LinkedValueKind<Value>;
  // After a failure the caller's record still has its old key, not that of a row that was never
  // committed.
  auto written = std::make_unique<Value>(value);
  DbTransaction transaction(database);
  bool ok = transaction.IsOpen() && InsertLinkedValue(database, *written);
  if (ok) {
    // Value and link share one transaction, so a failed link does not leave behind a value that
    // belongs to no animal.
    auto link = NewValueLink<Value>(database, K::Key(*written), animal);
    ok = K::LinkKey(link) != 0 && K::WriteLink(database, link) && transaction.Commit();
  }
  if (!ok) return DbFailure(database, K::kModule, __LINE__);
  value = *written;
  return DbSuccess();
}

// A single row write, so no transaction is opened here. With `changes` 0 it still writes the new
// timestamp, whereas SaveLinkedValue skips the write.
template <class Value>
DbResult WriteLinkedValue(DbHandle database, Value& value, int32_t changes) {
  auto written = std::make_unique<Value>(value);
  if (!WriteLinkedValueChanges(database, *written, changes)) return DbFailure(database, LinkedValueKind<Value>::kModule, __LINE__);
  value = *written;
  return DbSuccess();
}

// Deletes the link first and counts afterwards, so the count covers only the other animals, and
// the value row goes with its last link. For a value linked to animals 4 and 9, removing 4 leaves
// a count of 1 and the value stays; removing 9 then leaves 0 and the value is deleted.
template <class Value>
DbResult RemoveLinkedValue(DbHandle database, RecordId value, RecordId animal) {
  using K = LinkedValueKind<Value>;
  const int16_t valueColumn = TableOrdinal(K::kLinkTable, K::kValueColumn);
  DbTransaction transaction(database);
  int32_t remaining = 0;
  const bool removed =
      transaction.IsOpen() &&
      DeleteRows(database, K::kLinkTable,
                 {Int32Condition(valueColumn, value), Int32Condition(TableOrdinal(K::kLinkTable, u"AFID_ANI"), animal)}) &&
      CountRows(database, K::kLinkTable, {Int32Condition(valueColumn, value)}, &remaining) &&
      (remaining != 0 || K::DeleteValue(database, value)) && transaction.Commit();
  if (!removed) return DbFailure(database, K::kModule, __LINE__);
  return DbSuccess();
}

// Makes the value's links match `animals`. If the value has links to 4 and 7 and `animals` is 4
// and 9, the link to 4 is kept, the one to 7 is deleted and 9 gets a new one.
template <class Value>
ValueSaveResult SaveLinkedValue(DbHandle database, Value& value, int32_t changes, typename LinkedValueKind<Value>::Link& link,
                                RecordId& animal, const std::vector<RecordId>& animals) {
  using K = LinkedValueKind<Value>;
  using Link = typename K::Link;
  // Everything is built on copies: the caller's records change only after the commit,
  // so a failed save leaves a new value with key 0 and a second one inserts it again.
  auto written = std::make_unique<Value>(value);
  auto writtenLink = std::make_unique<Link>(link);
  RecordId writtenAnimal = animal;
  // The failure is read as the result is built, before the transaction's destructor runs. The
  // false tells it apart from a save stopped by a value of the same type.
  const auto failed = [&] { return ValueSaveResult{DbLastFailure(database), false}; };

  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return failed();
  // A new value is inserted whole, whatever `changes` says; an existing one is written only if
  // something changed.
  if (K::Key(*written) == 0) {
    if (!InsertLinkedValue(database, *written)) return failed();
  } else if (changes != 0 && !WriteLinkedValueChanges(database, *written, changes)) {
    return failed();
  }
  const RecordId valueKey = K::Key(*written);
  // Starts as the full choice and shrinks to the animals that still need a link.
  std::vector<RecordId> added = animals;
  // The animal the caller was working with is no longer chosen, so it goes back as 0 with a blank
  // link.
  if (std::find(animals.begin(), animals.end(), writtenAnimal) == animals.end()) {
    writtenAnimal = 0;
    *writtenLink = Link{};
  }
  std::vector<Link> links;
  // The links are collected before the loop, so none is deleted under the cursor that reads them.
  if (!ReadValueLinks<Value>(database, valueKey, &links)) return failed();
  for (Link& each : links) {
    const auto kept = std::find(added.begin(), added.end(), each.AFID_ANI);
    if (kept != added.end()) {
      // One entry is used up per link, so with an animal chosen once, a second link to it finds no
      // match and is deleted.
      added.erase(kept);
      if (each.AFID_ANI == writtenAnimal) *writtenLink = each;
    } else if (!K::DeleteLink(database, K::LinkKey(each))) {
      return failed();
    }
  }
  for (RecordId each : added) {
    int found = 0;
    // Asked before this animal's link is written, so that the link cannot be the one found.
    if (!K::HasOfType(database, each, K::Type(*written), &found)) return failed();
    // No database error, but the save stops without a commit and the caller's records stay as they
    // were; the true flag reports it.
    if (found) return ValueSaveResult{DbSuccess(), true};
    Link fresh = NewValueLink<Value>(database, valueKey, each);
    if (!K::WriteLink(database, fresh)) return failed();
    if (each == writtenAnimal) *writtenLink = fresh;
  }
  if (!transaction.Commit()) return failed();
  value = *written;
  link = *writtenLink;
  animal = writtenAnimal;
  return {};
}

}  // namespace

DbResult AddValueToAnimal(DbHandle database, AltNameRecord& value, RecordId animal) {
  return AddLinkedValue(database, value, animal);
}
DbResult AddValueToAnimal(DbHandle database, IdentifierRecord& value, RecordId animal) {
  return AddLinkedValue(database, value, animal);
}
DbResult WriteValueChanges(DbHandle database, AltNameRecord& value, int32_t changes) {
  return WriteLinkedValue(database, value, changes);
}
DbResult WriteValueChanges(DbHandle database, IdentifierRecord& value, int32_t changes) {
  return WriteLinkedValue(database, value, changes);
}
// Both arguments are plain keys from which the kind cannot be deduced, so it is named here and in
// the function's name.
DbResult RemoveAltNameFromAnimal(DbHandle database, RecordId value, RecordId animal) {
  return RemoveLinkedValue<AltNameRecord>(database, value, animal);
}
DbResult RemoveIdentifierFromAnimal(DbHandle database, RecordId value, RecordId animal) {
  return RemoveLinkedValue<IdentifierRecord>(database, value, animal);
}
DbResult ReadAnimalsWithAltName(DbHandle database, RecordId value, std::vector<RecordId>* animals) {
  return ReadValueAnimals<AltNameRecord>(database, value, animals);
}
DbResult ReadAnimalsWithIdentifier(DbHandle database, RecordId value, std::vector<RecordId>* animals) {
  return ReadValueAnimals<IdentifierRecord>(database, value, animals);
}
// The kind is deduced from `value` alone; `link` must then be that kind's Link type, or the call
// does not compile.
ValueSaveResult SaveValueWithAnimals(DbHandle database, AltNameRecord& value, int32_t changes, NameXrefRecord& link,
                                     RecordId& animal, const std::vector<RecordId>& animals) {
  return SaveLinkedValue(database, value, changes, link, animal, animals);
}
ValueSaveResult SaveValueWithAnimals(DbHandle database, IdentifierRecord& value, int32_t changes, IdXrefRecord& link,
                                     RecordId& animal, const std::vector<RecordId>& animals) {
  return SaveLinkedValue(database, value, changes, link, animal, animals);
}
