/*
 * Keeps track of which reference rows a report uses and steps through its animals. ReportCaches
 * loads one sorted key list per reference table; the report then marks keys in them, and the lists
 * at its end ask which keys were marked. ReportAnimalWalk resolves its key list, reading every
 * animal's key when none was given, and reads one full record at a time. Loading and walking put
 * database failures into a shared ReportFailures and return 0. Load has to come before any
 * marking, since it starts each list anew, and First has to come before Next.
 */
#include "db/reports/ReportCaches.h"

#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "core/texts/NameOrder.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"

#include <algorithm>

namespace {

constexpr char16_t kModule[] = u"ACFMReports";

struct CacheTable {
  int tableId;
  const char16_t* keyColumn;
};

// Indexed by ReportCacheKind, so the order here must follow that enum: Breeds is 2 and finds the
// breeds table. A new kind needs its entry at the same position in both.
constexpr CacheTable kCacheTables[kReportCacheCount] = {
    {kTableCategories, u"AFID_CAT"},       {kTableSpecies, u"AFID_SPE"},       {kTableBreeds, u"AFID_BRE"},
    {kTableLists, u"AFID_LST"},            {kTableEventTypes, u"AFID_ETY"},    {kTableContacts, u"AFID_CON"},
    {kTableMedicalInventory, u"AFID_MIN"}, {kTableMedications, u"AFID_MED"},   {kTableLocations, u"AFID_LOC"},
    {kTableCurrency, u"AFID_CUR"},         {kTableFinCategories, u"AFID_FNC"}, {kTableFinAccounts, u"AFID_FNA"},
};

void TrimWalkedAnimal(AnimalRecord& animal) {
  TrimText(u'B', animal.NAME);
  TrimText(u'B', animal.USERREF);
}

}  // namespace

// The message is fetched before the failure is logged, so the text kept for the user is the one
// from the failed call.
void ReportFailures::Add(DbHandle database, int line) {
  char16_t message[kDbMessageCapacity] = {};
  fnODBCGetLastError(database, message, kDbMessageCapacity, nullptr);
  LogDbFailure(database, kModule, line);
  Add(FillPlaceholders(::Text(kTextDatabaseErrorSeeLogForMore), {QString::fromUtf16(message)}));
}

// Compares whole messages, so the same failure repeated for many rows is shown once, in the place
// where it first occurred.
void ReportFailures::Add(const QString& message) {
  if (!messages_.contains(message)) messages_ << message;
}

int ReportCacheTable(ReportCacheKind kind) { return kCacheTables[static_cast<size_t>(kind)].tableId; }
const char16_t* ReportCacheKeyColumn(ReportCacheKind kind) { return kCacheTables[static_cast<size_t>(kind)].keyColumn; }

// Runs two queries over the table: a count, which sizes the list and caps it, then a cursor that
// delivers the keys. Earlier entries are dropped first, along with their marks.
int ReportCache::Load(ReportFailures& failures, DbHandle database, int tableId, const char16_t* keyColumn, bool allUsed) {
  entries_.clear();
  const int16_t key = TableOrdinal(tableId, keyColumn);
  int32_t count = 0;
  {
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = key;
    const WhereCondition none[1] = {};
    if (!fnODBCProcessRecord(database, u"", tableId, kOpCount, TableList, bindings, none, 0, 0, 0, &count, nullptr)) {
      failures.Add(database, __LINE__);
      return 0;
    }
  }
  // An empty table is a success with no entries, which lets ReportCaches::Load carry on with the
  // next table.
  if (count <= 0) return 1;
  entries_.reserve(static_cast<size_t>(count));

  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = key;
  const WhereCondition none[1] = {};
  // The key column is the record's first member in every table.
  int32_t row[2] = {};
  QueryId query = 0;
  if (!fnODBCProcessRecord(database, u"", tableId, kOpSelectCursor, TableList, bindings, none, key, 0, 0, row,
                           &query)) {
    failures.Add(database, __LINE__);
    return 0;
  }
  int result = 1;
  bool first = true;
  for (;;) {
    int gotRow = 0;
    result = fnODBCGetQuery(database, query, bindings, &gotRow);
    if (!result) {
      if (first) failures.Add(database, __LINE__);
      break;
    }
    first = false;
    if (!gotRow) break;
    // Rows added between the count and the cursor are left out: the cache never holds
    // more than it counted.
    if (entries_.size() >= static_cast<size_t>(count)) continue;
    // Kept sorted and unique whatever the engine's order.
    if (!entries_.empty() && row[0] <= entries_.back().key) {
      // Reached when a key is not above the last one kept. With 3, 7, 9 stored, 5 goes in before
      // 7, while a second 7 is skipped. Find searches by halves and relies on this order.
      const auto at = std::lower_bound(entries_.begin(), entries_.end(), row[0],
                                       [](const ReportCacheEntry& e, RecordId k) { return e.key < k; });
      if (at != entries_.end() && at->key == row[0]) continue;
      entries_.insert(at, {row[0], allUsed ? 1 : 0});
      continue;
    }
    entries_.push_back({row[0], allUsed ? 1 : 0});
  }
  // Both ways out of the loop come through here, so the cursor is also ended after a failed fetch.
  fnODBCEndQuery(database, query);
  return result;
}

// The pointer leads into entries_ and is good only until the next Load or Clear.
const ReportCacheEntry* ReportCache::Find(RecordId key) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const ReportCacheEntry& e, RecordId k) { return e.key < k; });
  return at != entries_.end() && at->key == key ? &*at : nullptr;
}

void ReportCache::Mark(RecordId key) {
  // The cast only takes off the const that Find adds: Mark is not const, so the entry belongs to a
  // list it may change.
  if (const ReportCacheEntry* entry = Find(key)) const_cast<ReportCacheEntry*>(entry)->used = 1;
}

bool ReportCache::IsUsed(RecordId key) const {
  const ReportCacheEntry* entry = Find(key);
  return entry && entry->used;
}

bool ReportCache::AnyUsed() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const ReportCacheEntry& e) { return e.used != 0; });
}

// Caches loaded before a failure keep their entries; the ones after it stay empty from the Clear
// above.
int ReportCaches::Load(ReportFailures& failures, DbHandle database, bool allUsed) {
  Clear();
  for (size_t i = 0; i < caches_.size(); ++i) {
    if (!caches_[i].Load(failures, database, kCacheTables[i].tableId, kCacheTables[i].keyColumn, allUsed)) return 0;
  }
  return 1;
}

void ReportCaches::Clear() {
  for (ReportCache& cache : caches_) cache.Clear();
}

// Keys 5, 9, 0, 12 give a walk over 5 and 9; a list that starts with 0 gives a walk over every
// animal. Only a reference to the failures is held, so that object must outlive the walk.
ReportAnimalWalk::ReportAnimalWalk(ReportFailures& failures, DbHandle database, std::vector<RecordId> keys)
    : failures_(failures), database_(database), animal_(std::make_unique<AnimalRecord>()) {
  const auto end = std::find(keys.begin(), keys.end(), 0);
  keys_.assign(keys.begin(), end);
  everyAnimal_ = keys_.empty();
}

ReportAnimalWalk::~ReportAnimalWalk() { End(); }

// Used for both kinds of walk. hasRow_ goes false first and true only at the end, so after any
// failure HasRow() does not offer a half-read animal.
int ReportAnimalWalk::ReadListed(RecordId key) {
  hasRow_ = false;
  if (!ReadRecordInto(database_, key, *animal_, ReadAnimal)) {
    failures_.Add(database_, __LINE__);
    return 0;
  }
  // A listed animal that was deleted ends the walk as a failure: the report would
  // otherwise leave it out without a word.
  if (animal_->AFID_ANI == 0) {
    failures_.Add(QStringLiteral("The animal with the key %1 no longer exists.").arg(key));
    return 0;
  }
  TrimWalkedAnimal(*animal_);
  hasRow_ = true;
  return 1;
}

// Every animal's key, by name as the lists order names, animals of the same name by key.
int ReportAnimalWalk::ReadEveryKey() {
  const int t = kTableAnimals;
  auto row = std::make_unique<AnimalRecord>();
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = TableOrdinal(t, u"AFID_ANI");
  bindings[1].ordinal = TableOrdinal(t, u"NAME");
  std::vector<std::pair<RecordId, QString>> animals;
  const int ok = ForEachRow(
      database_, TableList, t, Conditions{}, bindings, row.get(),
      [&](AnimalRecord& animal) {
        TrimText(u'B', animal.NAME);
        animals.emplace_back(animal.AFID_ANI, QString::fromUtf16(animal.NAME));
        // The same row buffer serves every animal, so the name is emptied to keep it from carrying
        // over into the next one.
        animal.NAME[0] = 0;
      },
      kOpSelectCursor, TableOrdinal(t, u"AFID_ANI"));
  if (!ok) {
    failures_.Add(database_, __LINE__);
    return 0;
  }
  // The cursor delivers by key and the sort sees only the name, so key order among equal names
  // rests on the sort leaving equal items in place.
  SortByName(animals, [](const std::pair<RecordId, QString>& animal) -> const QString& { return animal.second; });
  keys_.clear();
  keys_.reserve(animals.size());
  for (const auto& animal : animals) keys_.push_back(animal.first);
  return 1;
}

// Can be called again to start over; a walk over every animal then reads the keys afresh. A return
// of 1 with no animals at all is a success, so callers must ask HasRow().
int ReportAnimalWalk::First() {
  position_ = 0;
  hasRow_ = false;
  ClearRecord(*animal_);
  if (everyAnimal_ && !ReadEveryKey()) return 0;
  if (keys_.empty()) return 1;
  if (!ReadListed(keys_[0])) return 0;
  position_ = 1;
  return 1;
}

// position_ is the index of the next key. With keys 5 and 9, First reads 5, Next reads 9, and the
// following Next returns 1 with HasRow() false: the end is not a failure.
int ReportAnimalWalk::Next() {
  ClearRecord(*animal_);
  if (position_ >= keys_.size()) {
    hasRow_ = false;
    return 1;
  }
  return ReadListed(keys_[position_++]);
}

void ReportAnimalWalk::End() { hasRow_ = false; }
