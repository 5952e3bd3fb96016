// The farm one run of a benchmark works on: a fresh copy of the farm it made, opened as
// the program opens a farm, or without the lookup indexes (BENCH_WITHOUT_LOOKUP_INDEXES
// set): the yardstick of what they save.
#pragma once

#include "db/rows/KeyCounters.h"
#include "db/schema/RowLookupIndexes.h"
#include "db/schema/Schema.h"

#include "TWACODBC.h"

#include <QString>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Drops every lookup index of the farm database at `path` (closed); false when one could
// not be dropped.
inline bool DropLookupIndexes(const QString& path) {
  sqlite3* raw = nullptr;
  bool ok = sqlite3_open(path.toUtf8().constData(), &raw) == SQLITE_OK;
  for (const LookupIndex& index : LookupIndexes()) {
    const QString name = QStringLiteral("Ix_%1_%2")
                             .arg(QString::fromUtf16(FindDescriptor(TableList, index.tableId)->sqlName),
                                  QString::fromUtf16(index.column));
    ok = ok && sqlite3_exec(raw, ("DROP INDEX IF EXISTS " + name.toStdString()).c_str(), nullptr, nullptr, nullptr) ==
                   SQLITE_OK;
  }
  sqlite3_close(raw);
  return ok;
}

// Copies the farm database `farm` to `copy` (replacing it) and opens the copy, its key
// counters loaded; 0 when that failed.
inline DbHandle OpenRunCopy(const QString& farm, const QString& copy) {
  std::filesystem::remove(copy.toStdString());
  std::filesystem::copy_file(farm.toStdString(), copy.toStdString());
  const bool without = std::getenv("BENCH_WITHOUT_LOOKUP_INDEXES") != nullptr;
  if (without && !DropLookupIndexes(copy)) return 0;
  DbHandle db = 0;
  const std::u16string path = copy.toStdU16String();
  if (fnODBCGetHandle(&db, 0) != 1) return 0;
  if (fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"bench", __LINE__) != 1) {
    fnODBCReleaseHandle(db);
    return 0;
  }
  LoadKeyCounters(db);
  if (!without && !AddLookupIndexes(db)) {  // as the program's open does
    fnODBCCloseDatabase(db, u"bench", __LINE__);
    fnODBCReleaseHandle(db);
    return 0;
  }
  return db;
}
