// Consistent copies of an open SQLite database and its integrity check: what backups
// and restores need so that they never copy a database file while it is being written.
#include "Connection.h"
#include "Database.h"
#include "PlainFileVfs.h"
#include "SqliteApi.h"
#include "Utf16.h"

#include <string>

using namespace dblib;

namespace {

// Pages copied per step: small enough for a prompt Cancel, large enough to be quick.
constexpr int kPagesPerStep = 256;

bool HasSnapshotFunctions(const SqliteApi* api) {
  return api && api->backup_init && api->backup_step && api->backup_finish && api->backup_remaining &&
         api->backup_pagecount && api->open_v2 && api->close;
}

}  // namespace

int fnODBCSnapshotDatabase(DbHandle handle, const char16_t* destinationPath, ODBCSnapshotProgress progress,
                           void* context) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (rec->mode != 0) {
    SetError(rec, kDbErrUnsupportedDriver, u"Snapshots are made of SQLite databases only.");
    return 0;
  }
  if (!rec->isOpen || !rec->connection) return FailNotOpen(rec);
  const SqliteApi* api = Sqlite();
  if (!HasSnapshotFunctions(api)) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  // The copy is a plain file of its own, without the busy timeout or upper() of a
  // library connection: nothing but the page copy runs on it. Like every database of the
  // library it is opened as a plain file, never through a link at its name.
  sqlite3* target = nullptr;
  const std::string path = utf16::ToUtf8(destinationPath ? destinationPath : u"");
  const char* vfs = PlainFileVfsName(*api);
  if (!vfs) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  if (path.empty() ||
      api->open_v2(path.c_str(), &target, kSqliteOpenReadWrite | kSqliteOpenCreate | kSqliteOpenNoFollow, vfs) !=
          kSqliteOk) {
    if (target) SetSqliteError(rec, target, destinationPath);
    else SetError(rec, kDbErrGeneric, u"The snapshot file cannot be created.");
    api->close(target);
    return 0;
  }
  auto* source = static_cast<sqlite3*>(rec->connection);
  sqlite3_backup* copy = api->backup_init(target, "main", source, "main");
  if (!copy) {
    SetSqliteError(rec, target);
    api->close(target);
    return 0;
  }
  int rc = kSqliteOk;
  bool stopped = false;
  while (rc == kSqliteOk || rc == kSqliteBusy || rc == kSqliteLocked) {
    rc = api->backup_step(copy, kPagesPerStep);
    if (progress && rc != kSqliteDone) {
      const int total = api->backup_pagecount(copy);
      if (!progress(context, total - api->backup_remaining(copy), total)) {
        stopped = true;
        break;
      }
    }
  }
  api->backup_finish(copy);
  int result = 1;
  if (stopped) {
    SetError(rec, kDbErrGeneric, u"The snapshot was stopped.");
    result = 0;
  } else if (rc != kSqliteDone) {
    SetSqliteError(rec, target);
    result = 0;
  }
  if (api->close(target) != kSqliteOk && result) {
    SetError(rec, kDbErrGeneric, u"The snapshot file cannot be closed.");
    result = 0;
  }
  if (result && progress) progress(context, 1, 1);
  return result;
}

int fnODBCCheckDatabase(DbHandle handle) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (rec->mode != 0) {
    SetError(rec, kDbErrUnsupportedDriver, u"Only SQLite databases are checked.");
    return 0;
  }
  if (!rec->isOpen || !rec->connection) return FailNotOpen(rec);
  const SqliteApi* api = Sqlite();
  if (!api || !api->prepare_v2 || !api->step || !api->finalize || !api->column_text) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  auto* db = static_cast<sqlite3*>(rec->connection);
  sqlite3_stmt* statement = nullptr;
  if (api->prepare_v2(db, "PRAGMA integrity_check(1)", -1, &statement, nullptr) != kSqliteOk) {
    SetSqliteError(rec, db);
    return 0;
  }
  // A sound file answers one row "ok"; anything else names the first fault.
  const int rc = api->step(statement);
  if (rc != kSqliteRow) {
    SetSqliteError(rec, db);
    api->finalize(statement);
    return 0;
  }
  const auto* text = reinterpret_cast<const char*>(api->column_text(statement, 0));
  const std::string answer = text ? text : "";
  api->finalize(statement);
  if (answer != "ok") {
    SetError(rec, kDbErrGeneric, u"The database is damaged: " + utf16::FromUtf8(answer));
    return 0;
  }
  return 1;
}
