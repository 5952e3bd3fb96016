// What a report lists of the reference tables: one cache per table of the keys its rows
// have and whether the report refers to them, and the walk over the report's animals.
//
// A report over every animal uses every entry from the start. A report over some
// animals starts with none used; writing their details marks what they refer to, and the
// reference lists at the end show only marked entries. A table that was empty when the
// caches were loaded has no cache, and its list shows whatever its query returns.
#pragma once

#include "db/records/AnimalRecords.h"
#include "TWACODBC.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The database failures of one report: each is logged where it happens and its message
// kept once, for the caller to show when the report is done.
class ReportFailures {
 public:
  // Logs the last failure of `database` with the report's module and `line`.
  void Add(DbHandle database, int line);
  // A failure the database did not see.
  void Add(const QString& message);
  bool Any() const { return !messages_.isEmpty(); }
  // The messages, one a line, each once however often it happened.
  QString Text() const { return messages_.join(u'\n'); }

 private:
  QStringList messages_;
};

struct ReportCacheEntry {
  RecordId key;
  int32_t used;
};

class ReportCache {
 public:
  // Loads the keys of `tableId`'s rows (column `keyColumn`), each used when `allUsed`.
  // Returns 1, or 0 after a database failure, which is kept in `failures`.
  [[nodiscard]] int Load(ReportFailures& failures, DbHandle database, int tableId, const char16_t* keyColumn,
                         bool allUsed);
  void Clear() { entries_.clear(); }

  // Whether the table had rows when the cache was loaded.
  bool Exists() const { return !entries_.empty(); }
  // Marks the key used; a key that is not cached (a dangling reference) is ignored.
  void Mark(RecordId key);
  bool IsUsed(RecordId key) const;
  bool AnyUsed() const;
  // Whether the reference list shows the row of `key`: every row without a cache, else
  // only used ones.
  bool Shows(RecordId key) const { return !Exists() || IsUsed(key); }
  // Whether the reference list is left out altogether: a cache with nothing used.
  bool SectionEmpty() const { return Exists() && !AnyUsed(); }
  const std::vector<ReportCacheEntry>& entries() const { return entries_; }

 private:
  const ReportCacheEntry* Find(RecordId key) const;
  std::vector<ReportCacheEntry> entries_;  // by key, ascending, no duplicates
};

// The twelve caches, in the order they are loaded.
enum class ReportCacheKind : int {
  Categories,
  Species,
  Breeds,
  ListEntries,
  EventTypes,
  Contacts,
  MedInventory,
  Medications,
  Locations,
  Currencies,
  FinCategories,
  FinAccounts,
};
inline constexpr int kReportCacheCount = 12;

class ReportCaches {
 public:
  // Loads every cache in order, stopping at the first failure (kept in `failures`); 1
  // when all loaded.
  [[nodiscard]] int Load(ReportFailures& failures, DbHandle database, bool allUsed);
  void Clear();
  ReportCache& operator[](ReportCacheKind kind) { return caches_[static_cast<size_t>(kind)]; }
  const ReportCache& operator[](ReportCacheKind kind) const { return caches_[static_cast<size_t>(kind)]; }

 private:
  std::array<ReportCache, kReportCacheCount> caches_;
};

// The table and key column of a cache.
int ReportCacheTable(ReportCacheKind kind);
const char16_t* ReportCacheKeyColumn(ReportCacheKind kind);

// One walk over the report's animals: the listed keys in their order up to the first 0,
// or, when the list is empty or starts with 0, every animal by name (in the order of the
// program's lists), animals of the same name by key.
class ReportAnimalWalk {
 public:
  ReportAnimalWalk(ReportFailures& failures, DbHandle database, std::vector<RecordId> keys);
  ~ReportAnimalWalk();
  ReportAnimalWalk(const ReportAnimalWalk&) = delete;
  ReportAnimalWalk& operator=(const ReportAnimalWalk&) = delete;

  // Each returns 1, or 0 after a failure (kept; a listed animal that no longer
  // exists is a failure too). The animal is valid while HasRow().
  [[nodiscard]] int First();
  [[nodiscard]] int Next();
  void End();
  bool HasRow() const { return hasRow_; }
  const AnimalRecord& Animal() const { return *animal_; }
  bool EveryAnimal() const { return everyAnimal_; }

 private:
  int ReadListed(RecordId key);
  int ReadEveryKey();

  ReportFailures& failures_;
  DbHandle database_;
  std::vector<RecordId> keys_;  // every animal's, by name, when everyAnimal_
  bool everyAnimal_ = false;
  size_t position_ = 0;
  bool hasRow_ = false;
  std::unique_ptr<AnimalRecord> animal_;
};
