// A look into a farm file with SQLite itself, on a connection of its own beside the
// library's, to see what was really stored (or to store what the library would not).
#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

struct SqliteResult {
  QStringList rows;  // each row its columns' texts joined by '|' (NULL as "<null>")
  QString error;     // empty when the file opened and the statement ran
};

// The rows of `sql` run on the file at `path`, opened read-only.
inline SqliteResult SqliteRows(const QString& path, const char* sql) {
  SqliteResult result;
  sqlite3* file = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(file, sql, -1, &statement, nullptr) != SQLITE_OK) {
    result.error = QString::fromUtf8(sqlite3_errmsg(file));
  } else {
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      QStringList columns;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = sqlite3_column_text(statement, i);
        columns << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("<null>"));
      }
      result.rows << columns.join(u'|');
    }
    if (step != SQLITE_DONE) result.error = QString::fromUtf8(sqlite3_errmsg(file));
  }
  sqlite3_finalize(statement);
  sqlite3_close(file);
  return result;
}

// Runs `sql` on the file at `path`; the error, or "" when it ran.
inline QString SqliteExec(const QString& path, const char* sql) {
  sqlite3* file = nullptr;
  char* message = nullptr;
  QString error;
  if (sqlite3_open(path.toUtf8().constData(), &file) != SQLITE_OK)
    error = QString::fromUtf8(sqlite3_errmsg(file));
  else if (sqlite3_exec(file, sql, nullptr, nullptr, &message) != SQLITE_OK)
    error = QString::fromUtf8(message ? message : sqlite3_errmsg(file));
  sqlite3_free(message);
  sqlite3_close(file);
  return error;
}
