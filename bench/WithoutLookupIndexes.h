// The yardstick of what the lookup indexes save: a farm as a program that adds none of
// them leaves it.
#pragma once

#include "db/schema/RowLookupIndexes.h"
#include "db/schema/Schema.h"

#include <QString>

#include <sqlite3.h>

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
