// Creating databases and tables from the descriptors: one table per descriptor with a
// primary key on the key column and one index per indexed column.
#include "TWACODBCIndexes.h"

#include "Database.h"
#include "Odbc.h"
#include "OdbcApi.h"
#include "SqlText.h"
#include "SqliteApi.h"
#include "StatementBuilder.h"

#include <string>

namespace dblib {
namespace {

std::u16string_view FirstSqlNameOf(const TableDescriptor& t) {
  return std::u16string_view(t.sqlName, BoundedLength(t.sqlName, std::size(t.sqlName)));
}

std::u16string_view NameOf(const ColumnDescriptor& c) {
  return std::u16string_view(c.name, BoundedLength(c.name, std::size(c.name)));
}

// A name as the dialect writes it in these statements: PostgreSQL keeps the letter case
// of the descriptors only in double quotes, and its tables live in the owner's schema.
std::u16string Quoted(std::u16string_view name, int dialect) {
  // Only PostgreSQL gets the quotes; for the other dialects the name is copied as it stands, so
  // their statements carry it bare.
  if (dialect != kDatabasePostgres) return std::u16string(name);
  return u"\"" + std::u16string(name) + u"\"";
}

// The owner and the table name are quoted separately, which keeps the dot outside the quotes:
// owner app and table Items give "app"."Items" on PostgreSQL. The other dialects, and a PostgreSQL
// table without an owner, get the table name alone.
std::u16string TableName(const TableDescriptor& t, int dialect) {
  std::u16string name = Quoted(FirstSqlNameOf(t), dialect);
  const std::u16string_view owner(t.owner, BoundedLength(t.owner, std::size(t.owner)));
  if (dialect == kDatabasePostgres && !owner.empty()) name = Quoted(owner, dialect) + u"." + name;
  return name;
}

// The AppendSql calls give no answer that is looked at while a statement is built, so a lost piece
// shows only in sqlOverflow. Testing it here, before the run, keeps a cut statement from reaching
// the database, where it could still be valid SQL with another meaning.
int RunBuilt(ConnectionRecord* rec, bool acceptNoData = false) {
  if (rec->sqlOverflow) {
    SetError(rec, kDbErrGeneric, u"Out of memory building the statement; it was not run.");
    return 0;
  }
  return ExecuteStatement(rec, SqlText(rec), acceptNoData);
}

// SQLite keeps index names unique in the whole database and PostgreSQL in the schema, so there the
// table name is part of it: Ix_Items_Code for column Code of Items, against Ix_Code elsewhere.
// fnODBCEnsureIndex relies on getting the very same name as the table's creation did.
std::u16string IndexName(const TableDescriptor& t, const ColumnDescriptor& c, int dialect) {
  std::u16string index = u"Ix_";
  if (dialect == kDatabaseSqlite || dialect == kDatabasePostgres) index += std::u16string(FirstSqlNameOf(t)) + u"_";
  return index + std::u16string(NameOf(c));
}

// Builds and runs one statement at a time in the record's single SQL buffer: first the table, then
// its indexes. It stops at the first failure with that error left in the record, and undoes
// nothing itself: a table made before a failed index stays unless a surrounding transaction is
// rolled back.
int CreateTableAndIndexes(ConnectionRecord* rec, const TableDescriptor& t) {
  ClearError(rec);
  const int dialect = rec->databaseType;
  const bool sqlite = dialect == kDatabaseSqlite;
  const bool pg = dialect == kDatabasePostgres;
  ClearSql(rec);
  AppendSql(rec, u"CREATE TABLE ");
  AppendSql(rec, TableName(t, dialect));
  AppendSql(rec, u" (");
  // The columns end at the first empty name or at the end of the array, so a descriptor that uses
  // every place needs no closing entry.
  for (size_t i = 0; i < std::size(t.columns) && t.columns[i].name[0]; ++i) {
    const ColumnDescriptor& c = t.columns[i];
    if (i > 0) AppendSql(rec, u", ");
    AppendSql(rec, Quoted(NameOf(c), dialect));
    AppendSql(rec, u" ");
    const std::u16string word = ColumnTypeWord(c, dialect);
    // The separating space is already written, so the first character of the type word is dropped.
    // The test for an empty word is needed because substr(1) on an empty view throws.
    AppendSql(rec, word.empty() ? std::u16string_view() : std::u16string_view(word).substr(1));
    // PostgreSQL names a primary-key constraint like an index, once per schema.
    if (c.roleFlags == kRolePrimaryKey) AppendSql(rec, pg ? u" PRIMARY KEY" : u" CONSTRAINT PrimaryKey PRIMARY KEY");
  }
  AppendSql(rec, u")");
  if (!RunBuilt(rec)) return 0;
  for (size_t i = 0; i < std::size(t.columns) && t.columns[i].name[0]; ++i) {
    const ColumnDescriptor& c = t.columns[i];
    // The flags are compared as a whole, not bit by bit. The primary key column is passed over
    // here, its constraint having brought an index of its own.
    if (c.roleFlags != kRoleIndexed) continue;
    ClearSql(rec);
    AppendSql(rec, u"CREATE INDEX ");
    AppendSql(rec, Quoted(IndexName(t, c, dialect), dialect));
    AppendSql(rec, u" ON ");
    AppendSql(rec, TableName(t, dialect));
    AppendSql(rec, u" (");
    AppendSql(rec, Quoted(NameOf(c), dialect));
    // WITH DISALLOW NULL is Access syntax and makes the index refuse rows without a value in this
    // column. The SQLite and PostgreSQL indexes accept nulls.
    AppendSql(rec, sqlite ? u");" : pg ? u")" : u") WITH DISALLOW NULL;");
    if (!RunBuilt(rec)) return 0;
  }
  return 1;
}

// The installer's report of a failed database creation.
void FormatInstallerError(ConnectionRecord* rec, std::u16string_view firstAttribute) {
  std::u16string text = u"Command='" + std::u16string(firstAttribute) + u"'";
  // The ODBC installer numbers its error records from 1 and keeps at most eight; the loop ends
  // earlier at the first number that has none.
  for (WORD n = 1; n <= 8; ++n) {
    DWORD code = 0;
    char16_t message[512] = {};
    WORD length = 0;
    if (!SQL_SUCCEEDED(Odbc().SQLInstallerErrorW(n, &code, reinterpret_cast<SQLWCHAR*>(message), 511, &length))) break;
    const std::u16string piece = u"; RC=" + IntText(static_cast<uint32_t>(code)) + u", MSG=" +
                                 std::u16string(message, BoundedLength(message, 512));
    // A piece that does not fit is left out whole, not cut, and a shorter later one may still be
    // added. The strict comparison leaves room for the closing zero.
    if (text.size() + piece.size() < kDbMessageCapacity) text += piece;
  }
  // A failure is never left without an error code.
  SetError(rec, kDbErrGeneric, text);
}

int CreateOdbcDatabase(ConnectionRecord* rec, const TableDescriptor* tables, const char16_t* path) {
  if (rec->mode == 0 || !rec->connection) {
    SetError(rec, kDbErrGeneric, u"This handle was not made for ODBC.");
    return 0;
  }
  // The handle has one connection, which is needed below for the new database, so whatever is open
  // on it must go first.
  CloseDatabaseOf(rec);
  const std::u16string first = u"CREATE_DB=\"" + std::u16string(path) + u"\"";
  std::u16string attributes = first;
  // The installer takes a list of zero-terminated strings closed by one more zero:
  // CREATE_DB="path", 0, DRIVERID=25, 0, 0. The zeros are pushed one by one because appending a
  // literal stops at its first zero.
  attributes.push_back(0);
  attributes += u"DRIVERID=25";
  attributes.push_back(0);
  attributes.push_back(0);
  std::u16string_view driver;
  // The driver names are tried in the order of the list, which an empty name closes, until the
  // installer accepts one. The copy supplies the closing zero that a string view does not promise.
  for (const std::u16string_view* name = kAccessDrivers; !name->empty(); ++name) {
    const std::u16string n(*name);
    if (Odbc().SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, reinterpret_cast<const SQLWCHAR*>(n.c_str()),
                                    reinterpret_cast<const SQLWCHAR*>(attributes.c_str()))) {
      driver = *name;
      break;
    }
  }
  if (driver.empty()) {
    FormatInstallerError(rec, first);
    return 0;
  }
  // Connects with just the driver that created the file; the empty second entry closes this list
  // as it does kAccessDrivers.
  const std::u16string_view single[] = {driver, u""};
  if (!ConnectWithDrivers(rec, single, u";DBQ=" + std::u16string(path) + u";DRIVERID=25")) return 0;
  int result = 1;
  for (const TableDescriptor* t = tables; result && t->id != kDescriptorListEnd; ++t) {
    result = CreateTableAndIndexes(rec, *t);
  }
  // The outcome is set aside before disconnecting and put back after it, so the caller reads the
  // error of the failed table and not one left by the disconnecting. After a success this puts
  // back code 0.
  const int32_t error = rec->lastError;
  std::u16string message(rec->message);
  OdbcDisconnect(rec);
  SetError(rec, error, message);
  return result;
}

}  // namespace
}  // namespace dblib

using namespace dblib;

int fnODBCCreateDatabase(DbHandle handle, int databaseType, const TableDescriptor* tables, const char16_t* path) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (!path) path = u"";
  // Set before any table is made, because CreateTableAndIndexes takes its dialect from the record.
  rec->databaseType = databaseType;
  if (!tables) {
    SetError(rec, kDbErrGeneric, u"No table list was given.");
    return 0;
  }
  if (databaseType != kDatabaseSqlite) return CreateOdbcDatabase(rec, tables, path);
  if (rec->mode != 0) {
    SetError(rec, kDbErrGeneric, u"This handle was made for ODBC.");
    return 0;
  }
  // The handle's previous database is closed, not left behind unreachable.
  CloseDatabaseOf(rec);
  if (!LoadSqliteLibrary(nullptr)) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  sqlite3* db = OpenSqliteFile(rec, path);
  if (!db) return 0;
  // CloseDatabaseOf closes the connection only when isOpen is set, so both fields must be filled
  // before the tables are tried.
  rec->connection = db;
  rec->isOpen = true;
  int result = 1;
  for (const TableDescriptor* t = tables; result && t->id != kDescriptorListEnd; ++t) {
    result = CreateTableAndIndexes(rec, *t);
  }
  const int32_t error = rec->lastError;
  std::u16string message(rec->message);
  // The database is closed on success too: the caller has to open it again before using it. The
  // error is kept across the closing as in CreateOdbcDatabase.
  CloseDatabaseOf(rec);
  SetError(rec, error, message);
  return result;
}

int fnODBCCreateTable(DbHandle handle, const TableDescriptor* tables, int tableId) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  const TableDescriptor* table = FindTable(tables, tableId);
  // A table the descriptors do not list counts as nothing to do and answers 1, even when no
  // database is open, since that is tested afterwards.
  if (!table) return 1;
  if (!rec->isOpen) return FailNotOpen(rec);
  return CreateTableAndIndexes(rec, *table);
}

// May be called again for the same column: IF NOT EXISTS turns the repeat into a success. SQLite
// compares only the name there, so the name must come from IndexName. The column's role flags are
// not asked, so a column not marked as indexed gets an index too.
int fnODBCEnsureIndex(DbHandle handle, const TableDescriptor* tables, int tableId, int16_t ordinal) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  ClearError(rec);
  const TableDescriptor* table = FindTable(tables, tableId);
  if (!table) return 1;
  const ColumnDescriptor* column = nullptr;
  for (size_t i = 0; i < std::size(table->columns) && table->columns[i].name[0]; ++i)
    if (table->columns[i].ordinal == ordinal) column = &table->columns[i];
  if (!column) return 1;
  if (!rec->isOpen) return FailNotOpen(rec);
  if (rec->databaseType != kDatabaseSqlite) {
    SetError(rec, kDbErrGeneric, u"Only a SQLite database takes an index this way.");
    return 0;
  }
  ClearSql(rec);
  AppendSql(rec, u"CREATE INDEX IF NOT EXISTS ");
  AppendSql(rec, IndexName(*table, *column, kDatabaseSqlite));
  AppendSql(rec, u" ON ");
  AppendSql(rec, TableName(*table, kDatabaseSqlite));
  AppendSql(rec, u" (");
  AppendSql(rec, NameOf(*column));
  AppendSql(rec, u")");
  return RunBuilt(rec);
}

// Empties the table by dropping it and building it anew from the descriptor. Its indexes go with
// it and come back from the descriptor, while a column or index the descriptor does not know is
// lost.
int fnODBCEmptyTable(DbHandle handle, int databaseType, const TableDescriptor* table) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (!table) {
    SetError(rec, kDbErrGeneric, u"No table was given.");
    return 0;
  }
  rec->databaseType = databaseType;
  if (!rec->isOpen) return FailNotOpen(rec);
  const std::u16string name = TableName(*table, databaseType);
  if (rec->mode == 0) {
    ClearSql(rec);
    AppendSql(rec, u"DELETE FROM " + name);
    // On SQLite any failure ends the call, a missing table included; only the ODBC branch below
    // goes on without one.
    if (!RunBuilt(rec)) return 0;
    ClearSql(rec);
    AppendSql(rec, u"DROP TABLE " + name);
    if (!RunBuilt(rec)) return 0;
    return CreateTableAndIndexes(rec, *table);
  }
  const bool accessSyntax = databaseType == kDatabaseAccess || databaseType == kDatabaseFoxPro;
  ClearSql(rec);
  AppendSql(rec, (accessSyntax ? u"DELETE * FROM " : u"DELETE FROM ") + name);
  // A DELETE that meets no rows may answer "no data" in ODBC, so that is accepted here: an empty
  // table is no failure. A missing table skips the DROP and is simply created below; any other
  // error ends the call before something is dropped.
  if (RunBuilt(rec, true)) {
    ClearSql(rec);
    AppendSql(rec, u"DROP TABLE " + name);
    if (!RunBuilt(rec)) return 0;
  } else if (rec->lastError != kDbErrNoSuchTable) {
    return 0;
  }
  return CreateTableAndIndexes(rec, *table);
}
